// Reads arbitrary bytes as saved sound objects, JukeBoxes and playlists,
// on a real sound engine (OpenAL's null output) with one small music file
// in the game folder, then plays what was read for a few frames. A record
// must never name a file outside the resources folder, and nothing read may
// leave a source or a pointer behind that the engine has freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Internal_EngineSet.h"
#include "sound/Sound_SoundEngine.h"

namespace {

Core::Initializer g_core;

// Only the classes under test come out of the stream, and a sound only as
// a record of its own: the game-object part's mount references are raw
// pointers that would leave any object they make unowned, which is the
// game-object reader's business, not this target's.
class RecordFile : public Core::MemoryFile {
public:
  RecordFile(const std::uint8_t* data, std::uint32_t size) : Core::MemoryFile(data, size) {}
  bool MayCreate(const char* className) const override {
    if (std::strcmp(className, "Halvex::Sound") == 0) {
      const bool allowed = soundAllowed;
      soundAllowed = false;
      return allowed;
    }
    return std::strcmp(className, "Halvex::JukeBox") == 0 || std::strcmp(className, "Halvex::Playlist") == 0;
  }
  // Set before each top-level record.
  mutable bool soundAllowed = false;
};

std::string LittleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// A quarter second of 8 kHz mono 16-bit silence.
void WriteMusic(const std::filesystem::path& path) {
  const std::uint32_t bytes = 4000;
  std::string wav = "RIFF" + LittleEndian(36 + bytes, 4) + "WAVEfmt " + LittleEndian(16, 4) + LittleEndian(1, 2) +
                    LittleEndian(1, 2) + LittleEndian(8000, 4) + LittleEndian(16000, 4) + LittleEndian(2, 2) +
                    LittleEndian(16, 2) + "data" + LittleEndian(bytes, 4) + std::string(bytes, '\0');
  std::ofstream(path, std::ios::binary).write(wav.data(), static_cast<std::streamsize>(wav.size()));
}

Sound::SoundEngine* SharedEngine() {
  static Sound::SoundEngine* engine = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto* made = new Sound::SoundEngine();
    made->Initialize(-1, 30);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvex_fuzz_sound_records";
    std::filesystem::create_directories(folder / "Resources" / "Sounds");
    WriteMusic(folder / "Resources" / "Sounds" / "theme.wav");
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(folder.string()));
    Halvex::Internal::Engines().sound = made;
    return made;
  }();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  Sound::SoundEngine* engine = SharedEngine();
  std::vector<Core::SmartPtr<Core::Object>> read;
  {
    RecordFile file(data, static_cast<std::uint32_t>(size));
    for (int i = 0; i < 4 && !file.Failed(); ++i) {
      file.soundAllowed = true;
      read.emplace_back(file.ReadObject());
    }
  }
  for (auto& object : read) {
    if (auto* box = dynamic_cast<Halvex::JukeBox*>(object.Get())) {
      for (int frame = 0; frame < 4; ++frame) box->Update(0.1f);
      box->NextTrack();
      box->StopMusic();
      box->StopMusic();  // a second stop lets go of the track still fading
      if (box->GetCurrentSource() || box->GetFadingSource()) std::abort();
    } else if (auto* sound = dynamic_cast<Halvex::Sound*>(object.Get())) {
      sound->Play(true);
      sound->InternalUpdate(0.1f);
      sound->ReleaseResources();
    }
  }
  read.clear();
  // Playlists and sounds nested in the records are gone with their owners;
  // what the engine still holds goes as at a level switch.
  engine->StopAll();
  return 0;
}
