// Keeps an OpenGL renderer at most one frame ahead of the GPU.
//
// Nothing else bounds the frames a driver queues when presenting does not wait (offscreen, or
// without vertical sync): the work and the memory it holds pile up, over 1 MB a frame with
// Mesa's software rasteriser. After each present the previous frame's fence is waited for and a
// new one set; a driver without fences is finished instead. Other renderers need nothing.
#pragma once

#include <SDL.h>

#include <string>

namespace velmora {

class GpuFrameLimit {
 public:
  // For the renderer in use ("opengl", "opengles2" ...); a no-op for any other.
  explicit GpuFrameLimit(const std::string& rendererName);
  ~GpuFrameLimit();
  GpuFrameLimit(const GpuFrameLimit&) = delete;
  GpuFrameLimit& operator=(const GpuFrameLimit&) = delete;

  // Right after SDL_RenderPresent, with the renderer's context current.
  void afterPresent();

 private:
  using Sync = void*;
  Sync (*fenceSync_)(unsigned, unsigned) = nullptr;
  unsigned (*clientWaitSync_)(Sync, unsigned, unsigned long long) = nullptr;
  void (*deleteSync_)(Sync) = nullptr;
  void (*finish_)() = nullptr;
  Sync pending_ = nullptr;
  bool active_ = false;
};

}  // namespace velmora
