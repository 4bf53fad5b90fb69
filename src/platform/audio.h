// The audio back end that sound sources play through; the headless one only counts.
#pragma once

#include <string>

namespace velmora {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(const std::string& clip, bool loop, float volume, const void* source) = 0;
  virtual void stop(const void* source) = 0;
  virtual void setListenerVolume(float volume) = 0;
};

class SilentAudio final : public AudioBackend {
 public:
  void play(const std::string&, bool, float, const void*) override { ++plays; }
  void stop(const void*) override {}
  void setListenerVolume(float v) override { volume = v; }
  int plays = 0;
  float volume = 1;
};

}  // namespace velmora
