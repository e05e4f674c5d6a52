#pragma once
// Sound objects and the JukeBox on a real sound engine: OpenAL's loopback
// device, whose clock moves only when the test renders, with the engine's
// service pass run by the test (the update thread's period is too long to
// ever come round). Sound files are short WAVs written into a temporary
// game folder under "Resources/Sounds".

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Camera.h"
#include "sound/Sound_SoundEngine.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/sound/LoopbackDeviceSupport.h"
#include "tests/sound/SoundFixtureSupport.h"

namespace HalvexTest {

constexpr std::uint32_t kSoundRate = SoundTest::kLoopbackRate;

class SoundFixture : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SoundTest::UseNullAudio();
    sound = std::make_unique<Sound::SoundEngine>();
    ASSERT_TRUE(device.Available());
    sound->SetDeviceBackend(&device);
    ASSERT_TRUE(sound->Initialize(-1, 600000));
    sound->SetDistanceModel(2);
    Halvex::Internal::Engines().sound = sound.get();
    std::filesystem::create_directories(folder.Path("Resources/Sounds"));
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(folder.Path("")).substr(0, folder.Path("").size() - 1));
  }
  void TearDown() override {
    Halvex::Game::SetDirectoryForTesting(Core::String());
    // What the test still holds goes while the engine lives.
    for (auto& object : objects) object->ReleaseResources();
    objects.clear();
    layers.clear();
    Halvex::Internal::Engines().sound = nullptr;
    sound.reset();
    EngineFixture::TearDown();
  }

  // Mono 16-bit at the device rate: a sine of `frames` frames under
  // Resources/Sounds; answers the full path.
  std::string WriteSound(const std::string& name, std::uint32_t frames) {
    return folder.Write("Resources/Sounds/" + name, SoundTest::MakeMono16(kSoundRate, frames, [](std::uint32_t i) {
      return static_cast<std::int16_t>(i % 16 < 8 ? 12000 : -12000);
    }));
  }

  template <class T>
  T* Keep(T* object) {
    objects.emplace_back(object);
    return object;
  }

  Halvex::Layer* NewLayer(float z) {
    layers.emplace_back(new Halvex::Layer(z));
    return layers.back().Get();
  }

  void Run(std::uint32_t frames, std::uint32_t step = 200) { device.RenderWithPasses(*sound, frames, step); }

  SoundTest::TempFolder folder;
  SoundTest::LoopbackDevice device;
  std::unique_ptr<Sound::SoundEngine> sound;
  std::vector<Core::SmartPtr<Halvex::GameObject>> objects;
  std::vector<Core::SmartPtr<Halvex::Layer>> layers;
};

}  // namespace HalvexTest
