// One frame in flight for OpenGL renderers: a fence per frame, waited for one frame later.
#include "platform/sdl/gpu_frame_limit.h"

namespace velmora {

namespace {
constexpr unsigned kSyncGpuCommandsComplete = 0x9117;  // GL_SYNC_GPU_COMMANDS_COMPLETE
constexpr unsigned kSyncFlushCommandsBit = 0x1;        // GL_SYNC_FLUSH_COMMANDS_BIT
constexpr unsigned long long kWaitNanos = 1'000'000'000;  // a stuck driver must not hang the game
}  // namespace

GpuFrameLimit::GpuFrameLimit(const std::string& rendererName) {
  active_ = rendererName.rfind("opengl", 0) == 0;
  if (!active_) return;
  fenceSync_ = reinterpret_cast<Sync (*)(unsigned, unsigned)>(SDL_GL_GetProcAddress("glFenceSync"));
  clientWaitSync_ =
      reinterpret_cast<unsigned (*)(Sync, unsigned, unsigned long long)>(SDL_GL_GetProcAddress("glClientWaitSync"));
  deleteSync_ = reinterpret_cast<void (*)(Sync)>(SDL_GL_GetProcAddress("glDeleteSync"));
  finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  if (!(fenceSync_ && clientWaitSync_ && deleteSync_)) fenceSync_ = nullptr;
  active_ = fenceSync_ || finish_;
}

GpuFrameLimit::~GpuFrameLimit() {
  if (pending_ && deleteSync_) deleteSync_(pending_);
}

void GpuFrameLimit::afterPresent() {
  if (!active_) return;
  if (!fenceSync_) {
    finish_();
    return;
  }
  if (pending_) {
    clientWaitSync_(pending_, kSyncFlushCommandsBit, kWaitNanos);
    deleteSync_(pending_);
  }
  pending_ = fenceSync_(kSyncGpuCommandsComplete, 0);
}

}  // namespace velmora
