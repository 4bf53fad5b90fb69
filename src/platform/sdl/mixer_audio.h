// Sound through SDL2_mixer: the synthesised clips, one channel per playing source.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.h"

namespace velmora {

// Opens the audio device (loading SDL2_mixer) when open() is called or a sound is first due, and
// then starts synthesising the clips on a thread of their own; each clip reaches the mixer when
// it is first played. Without a device it stays silent: every call is a no-op
// and one line on standard error (once per process) says why.
class MixerAudio final : public AudioBackend {
 public:
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the device now, if it was not yet asked for (the window does after its first frame).
  void open();

  // Like a sound source, a source plays one clip at a time: play() restarts it.
  void play(const std::string& clip, bool loop, float volume, const void* source) override;
  void stop(const void* source) override;
  void setListenerVolume(float volume) override;

  // Silences every source (the window calls it when a scene ends, since sources do not stop
  // themselves when their objects go).
  void stopAll();

  // Opens the device if nothing has yet.
  bool hasDevice() const;
  // Whether a clip of that name plays as its own sound; loads it now if nothing has played it yet
  // (false for unknown names, which play the default blip, and for everything without a device).
  bool hasClip(std::string_view name) const;
  // Sources playing now (tests).
  int playingCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
