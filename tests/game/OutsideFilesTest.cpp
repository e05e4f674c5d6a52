// Every reader of a file from outside, on names that are not bounded
// regular files: each answers at once, refuses, and says which file and why
// on stderr. The saved games and replays are in tests/halvex/gl, the opener
// itself in tests/pal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "game/brenlow_Options.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_Skin.h"
#include "halvex/Halvex_Layer.h"
#include "pal/PAL_Picture.h"
#include "renderer/Renderer_Surface.h"
#include "sound/Sound_SoundData.h"
#include "sound/Sound_Vorbis.h"
#include "tests/common/HostileFileSupport.h"

namespace OutsideFilesTest {

struct Reader {
  const char* name;
  std::string ending;     // what the reader expects the name to end in
  std::uint64_t bound;    // ~0: the reader reads the start of a larger file
  std::string trimmed;    // the ending the reader adds itself, taken off the name given
  std::function<bool(const std::string&)> read;  // true: the reader took the file
};

std::vector<Reader> Readers() {
  const std::uint64_t noBound = ~std::uint64_t{0};
  return {
      {"options", ".txt", noBound, "", [](const std::string& path) { return Brenlow::ReadOptions(path).opened; }},
      {"picture", ".png", PAL::kMaxPictureFileBytes, "",
       [](const std::string& path) {
         PAL::DecodedPicture picture;
         return PAL::DecodePictureFile(path, PAL::PictureFormat::Png, PAL::PictureLimits{}, picture) ==
                PAL::PictureError::None;
       }},
      // A raw picture that does not load leaves the default pattern: only the
      // answer and the line are seen.
      {"raw picture", ".raw",
       Renderer::Surface::kRawHeaderSize + std::uint64_t{Renderer::Surface::kMaxRawSide} * Renderer::Surface::kMaxRawSide * 4,
       "",
       [](const std::string& path) {
         Renderer::Surface surface(path);
         return false;
       }},
      {"sound", ".wav", Sound::SoundData::kMaxSoundFileBytes, "",
       [](const std::string& path) { return Sound::SoundData().Open(path.c_str()) == Sound::kResultOk; }},
      {"Ogg sound", ".ogg", Sound::SoundData::kMaxSoundFileBytes, "",
       [](const std::string& path) {
         Sound::LoadVorbisFunctions();  // without a decoder no Ogg file is opened at all
         return Sound::SoundData().Open(path.c_str()) == Sound::kResultOk;
       }},
      {"skin", ".gui", GUI::kMaxSkinFileBytes, ".gui",
       [](const std::string& base) {
         std::vector<GUI::SkinRecord> frames;
         return GUI::LoadSkinFile(Core::ToCoreString(base), frames);
       }},
      {"font metrics", ".fbf", Engine::kMaxFontFileBytes, "",
       [](const std::string& path) {
         Core::DiskFile file(Core::ToCoreString(path), Core::DiskFile::kRead, Engine::kMaxFontFileBytes);
         return !file.HasError();
       }},
      {"collision map", ".txt", Collision2D::TileMap::kMaxFileBytes, "",
       [](const std::string& path) {
         auto map = std::make_unique<Collision2D::TileMap>();
         return map->ReadInformation(Core::ToCoreString(path));
       }},
      {"static collision file", ".txt", 16u << 20, "",
       [](const std::string& path) {
         Core::SmartPtr<Halvex::Layer> layer = new Halvex::Layer();
         return layer->ReadInformation_StaticCollision(Core::ToCoreString(path));
       }},
  };
}

TEST(OutsideFiles, EveryReaderRefusesNamesThatAreNotBoundedFilesAtOnce) {
  char pattern[] = "/tmp/halvex_readers_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  int index = 0;
  for (const Reader& reader : Readers()) {
    const std::string stem = "reader" + std::to_string(index++);
    const std::vector<HostileFiles::Case> cases = HostileFiles::Make(folder, stem, reader.bound, reader.ending);
    for (const HostileFiles::Case& c : cases) {
      std::string given = c.path;
      if (!reader.trimmed.empty()) given.erase(given.size() - reader.trimmed.size());
      bool took = true;
      ::testing::internal::CaptureStderr();
      const bool unblocked = HostileFiles::AnswersWithoutWaiting([&] { took = reader.read(given); }, cases[0].path);
      const std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_TRUE(unblocked) << reader.name << " waited on " << c.kind;
      EXPECT_FALSE(took) << reader.name << " took " << c.kind;
      EXPECT_NE(said.find(c.path), std::string::npos) << reader.name << " did not name " << c.kind << ": " << said;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The options file is six short lines: one enormous line costs no more
// than the few KiB read from its start.
TEST(OutsideFiles, AHugeOptionsFileIsReadOnlyFromItsStart) {
  char pattern[] = "/tmp/halvex_options_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/options.txt";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{100} << 20), 0);  // 100 MiB of zero bytes, one line
    ::close(fd);
  }
  const Brenlow::OptionsRead read = Brenlow::ReadOptions(path);
  EXPECT_TRUE(read.opened);
  EXPECT_FALSE(read.headerOk);
  EXPECT_LE(Brenlow::kOptionsReadLimit, 4096u);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
}

// The engine writes its paths with '\' ("<folder>\Resources\Skins\..."),
// and so may a saved game; a line that tells the player which file is
// missing shows it as this system writes paths, never half one way and
// half the other.
TEST(OutsideFiles, AMissingFileIsNamedAsThisSystemWritesPaths) {
  char pattern[] = "/tmp/halvex_shown_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  struct Report {
    const char* what;
    std::function<void(const Core::String&)> load;  // given the path without its ending
  };
  const Report reports[] = {
      {"raw picture", [](const Core::String& base) { Renderer::Surface surface(Core::ToStdString(base) + ".raw"); }},
      {"skin file",
       [](const Core::String& base) {
         std::vector<GUI::SkinRecord> frames;
         GUI::LoadSkinFile(base, frames);
       }},
      {"skin picture", [](const Core::String& base) { Core::SmartPtr<GUI::GuiImage> image = HVX_NEW GUI::GuiImage(base, 8, 8); }},
      {"font", [](const Core::String& base) { Engine::BitmapFont font(base); }},
  };
  for (const Report& report : reports) {
    ::testing::internal::CaptureStderr();
    report.load(Core::ToCoreString(folder + "\\Resources\\Missing\\Name"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(folder + "/Resources/Missing/Name"), std::string::npos) << report.what << ": " << said;
    EXPECT_EQ(said.find('\\'), std::string::npos) << report.what << ": " << said;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace OutsideFilesTest
