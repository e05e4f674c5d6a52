#pragma once
// The sound engine's device for tests: OpenAL's loopback device, whose
// clock moves only when the test renders, at a low rate of stereo floats.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <vector>

#include "sound/Sound_SoundEngine.h"

namespace SoundTest {

constexpr std::uint32_t kLoopbackRate = 8000;

class LoopbackDevice : public Sound::DeviceBackend {
public:
  LoopbackDevice() {
    open_ = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  }
  // Whether this OpenAL has the loopback device at all.
  bool Available() const { return open_ && render_; }
  ALCdevice* OpenDevice(const char*) override { return device_ = open_(nullptr); }
  const ALCint* ContextAttributes() override {
    static const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                        ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(kLoopbackRate), 0};
    return attributes;
  }
  // Interleaved stereo output of the next frames.
  std::vector<float> Render(std::uint32_t frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    render_(device_, out.data(), static_cast<ALCsizei>(frames));
    return out;
  }
  // Renders the frames in steps with a pass of the engine after each, as
  // its thread would.
  void RenderWithPasses(Sound::SoundEngine& engine, std::uint32_t frames, std::uint32_t step) {
    for (std::uint32_t done = 0; done < frames; done += step) {
      Render(step);
      engine.UpdatePass();
    }
  }

private:
  LPALCLOOPBACKOPENDEVICESOFT open_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  ALCdevice* device_ = nullptr;
};

}  // namespace SoundTest
