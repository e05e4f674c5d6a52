// The files the build generated into bin/Resources, checked against the
// manifest and read back through the readers the game itself uses.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "gui/Gui_Skin.h"
#include "renderer/Renderer_Picture.h"
#include "sound/Sound_Format.h"
#include "sound/Sound_WavReader.h"
#include "tools/resources/Tools_Generator.h"
#include "tools/resources/Tools_Manifest.h"
#include "tools/resources/Tools_StageWalls.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResources = HALVEX_RESOURCES_FOLDER;

// Parsed on the first call and shared by the tests after that. A load error is reported in the
// test that asked first. The object lives until the program ends, so pointers and references to
// its entries stay valid between tests.
const Tools::Manifest& TheManifest() {
  static const Tools::Manifest manifest = [] {
    Tools::Manifest m;
    std::string error;
    if (!Tools::LoadManifest(HALVEX_RESOURCE_MANIFEST, m, error)) ADD_FAILURE() << error;
    return m;
  }();
  return manifest;
}

// Keeps the manifest's order, whatever the order of the kinds. The pointers lead into the shared
// manifest, so the caller owns nothing.
std::vector<const Tools::ManifestEntry*> OfKind(std::initializer_list<const char*> kinds) {
  std::vector<const Tools::ManifestEntry*> out;
  for (const Tools::ManifestEntry& e : TheManifest().entries) {
    for (const char* k : kinds) {
      if (e.kind == k) out.push_back(&e);
    }
  }
  return out;
}

// A file that cannot be opened gives an empty vector, not an error, so callers notice it through a
// size, a parse or a comparison.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Decode(const fs::path& path, Renderer::RgbaImage& image) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return Renderer::DecodePictureMemory(PAL::PictureFormat::Png, bytes.data(), bytes.size(), image);
}

std::uint8_t AlphaAt(const Renderer::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  // Four bytes per pixel with alpha last: pixel (2, 1) of a picture 10 wide is byte (10 + 2) * 4 +
  // 3 = 51. The position is not checked, so x and y must lie inside the picture.
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

// Whether any pixel of the box (top-left origin, rows top first) is visible.
bool HasInk(const Renderer::RgbaImage& image, std::uint32_t left, std::uint32_t top, std::uint32_t width,
            std::uint32_t height) {
  // The box must lie inside the picture. An empty box has no ink.
  for (std::uint32_t y = top; y < top + height; ++y) {
    for (std::uint32_t x = left; x < left + width; ++x) {
      if (AlphaAt(image, x, y)) return true;
    }
  }
  return false;
}

// First and last row with ink of glyph k's cell, counted from the cell's top.
std::pair<int, int> InkRows(const Renderer::RgbaImage& font, std::uint32_t k, std::uint32_t cell) {
  // Both stay -1 when the cell is blank.
  std::pair<int, int> rows{-1, -1};
  for (std::uint32_t y = 0; y < cell; ++y) {
    // Font sheets hold ten glyphs per row and start at the top left, unlike the animation sheets.
    // Glyph 33, the "A", is in column 3 of row 3, so with 16-pixel cells its box starts at (48,
    // 48).
    if (HasInk(font, (k % 10) * cell, (k / 10) * cell + y, cell, 1)) {
      if (rows.first < 0) rows.first = static_cast<int>(y);
      rows.second = static_cast<int>(y);
    }
  }
  return rows;
}

TEST(GeneratedResources, EveryEntryExistsWithItsExactName) {
  ASSERT_EQ(TheManifest().entries.size(), 222u);
  // Absent stage files are collected instead of failing at once, and compared at the end with the
  // stages that have no walls. That works both ways: a file missing although its stage has walls
  // fails, and so does a file present without them.
  std::set<std::string> waiting;
  for (const Tools::ManifestEntry& e : TheManifest().entries) {
    if (e.kind == "collision-stage" && !fs::exists(kResources / e.path)) {
      waiting.insert(e.FileName());
      continue;
    }
    const fs::path path = kResources / e.path;
    ASSERT_TRUE(fs::is_regular_file(path)) << e.path;
    EXPECT_GT(fs::file_size(path), 0u) << e.path;
    // The folder lists the name byte for byte (no other spelling made it).
    bool listed = false;
    // Where the file system ignores case, the checks above would also accept another spelling, so
    // the name is looked up in the listing itself.
    for (const fs::directory_entry& d : fs::directory_iterator(path.parent_path())) {
      listed = listed || d.path().filename() == e.FileName();
    }
    EXPECT_TRUE(listed) << e.path;
  }
  // Only the play layers of stages whose data has no walls yet wait.
  Tools::StageDataGeometry stages;
  std::string error;
  ASSERT_TRUE(stages.Load(HALVEX_STAGES_FOLDER, TheManifest(), error)) << error;
  std::set<std::string> playLayers;
  // The first element spells out std::pair so that the list's type can be deduced; the braces
  // after it convert to that type. The names must match the manifest's, because they are compared
  // with the waiting set as text.
  for (const auto& [name, level] : {std::pair{"level1_layer1.txt", 1}, {"level2_layer1.txt", 2},
                                    {"level3_layer1.txt", 3}, {"level5_layer1.txt", 5}, {"level6_layer1.txt", 6},
                                    {"level7_layer1.txt", 7}, {"level9_layer1.txt", 9}, {"level10_layer1.txt", 10}}) {
    if (!stages.HasPlayLayer(level)) playLayers.insert(name);
  }
  EXPECT_FALSE(stages.HasPlayLayer(0));
  EXPECT_EQ(waiting, playLayers);
}

TEST(GeneratedResources, PicturesHaveTheManifestSizeAndFramesSitBottomRowFirst) {
  // Pictures that are meant to cover their whole frame.
  const std::set<std::string> opaque = {"WALL",  "WALLB", "WHITE", "BACKGROUND", "Animation0", "Animation1",
                                        "FALL",  "FALL1", "FALL2", "FALL3"};
  for (const Tools::ManifestEntry* e : OfKind({"picture", "particle", "cursor", "skin-picture", "font-picture"})) {
    Renderer::RgbaImage image;
    ASSERT_TRUE(Decode(kResources / e->path, image)) << e->path;
    EXPECT_EQ(image.width, e->width) << e->path;
    EXPECT_EQ(image.height, e->height) << e->path;
    // Skin and font pictures have no frame grid to check here; their layout is tested through
    // their own readers further down.
    if (e->kind == "skin-picture" || e->kind == "font-picture") continue;

    // The cell boxes below are computed from these numbers, so a grid that does not fill the
    // picture exactly ends the test before a pixel outside it could be read.
    ASSERT_EQ(e->frameWidth * e->cols, e->width) << e->path;
    ASSERT_EQ(e->frameHeight * e->rows, e->height) << e->path;
    // Cells past the last frame are the top-right ones, and stay empty.
    for (std::uint32_t cell = e->frames; cell < e->cols * e->rows; ++cell) {
      const std::uint32_t left = (cell % e->cols) * e->frameWidth;
      // Frames count from the bottom row up, while pixel rows count from the top. In a sheet of 3
      // by 2 cells, each 118 by 164, with 5 frames, frame 0 starts at row 164 and frame 3 at row
      // 0; the spare cell 5 is at (236, 0), the top right.
      const std::uint32_t top = (e->rows - 1 - cell / e->cols) * e->frameHeight;
      EXPECT_FALSE(HasInk(image, left, top, e->frameWidth, e->frameHeight)) << e->path << " cell " << cell;
    }
    for (std::uint32_t frame = 0; frame < e->frames; ++frame) {
      const std::uint32_t left = (frame % e->cols) * e->frameWidth;
      const std::uint32_t top = (e->rows - 1 - frame / e->cols) * e->frameHeight;
      EXPECT_TRUE(HasInk(image, left, top, e->frameWidth, e->frameHeight)) << e->path << " frame " << frame;
    }
    // The pixel sampled is the bottom-right one of the sheet. Pictures named in the opaque set are
    // excused, since they have ink there too.
    if (!opaque.count(e->Stem())) {
      EXPECT_EQ(AlphaAt(image, e->width - 1, e->height - 1), 0) << e->path << ": shapes leave the corners clear";
    }
  }
}

TEST(GeneratedResources, FontsLoadThroughTheEngineReader) {
  struct Expected {
    std::int32_t cell, advance, lineHeight;
    std::uint32_t side;
  };
  // Cell size, advance, line height and side of the square picture. Ten cells of 48 take 480
  // pixels, which fits the 512 of pausefont; ten of 16 take 160 of 256.
  const std::map<std::string, Expected> fonts = {{"MenuFont", {16, 11, 20, 256}},
                                                 {"DefaultFont", {16, 9, 18, 256}},
                                                 {"BallChosenFont", {16, 9, 20, 256}},
                                                 {"BallChosen2", {16, 10, 20, 256}},
                                                 {"pausefont", {48, 26, 60, 512}}};
  const auto metricsFiles = OfKind({"font-metrics"});
  ASSERT_EQ(metricsFiles.size(), fonts.size());
  for (const Tools::ManifestEntry* e : metricsFiles) {
    const std::string name = e->Stem();
    ASSERT_TRUE(fonts.count(name)) << name;
    const Expected want = fonts.at(name);
    const std::vector<std::uint8_t> bytes = ReadBytes(kResources / e->path);
    // The size depends on the font's name, two bytes for each character: "MenuFont" has 8, so 3316
    // bytes are expected.
    EXPECT_EQ(bytes.size(), 3300 + 2 * name.size()) << name;
    Engine::FontMetrics metrics;
    ASSERT_TRUE(Engine::ParseFontMetrics(bytes.data(), bytes.size(), metrics)) << name;
    EXPECT_EQ(metrics.CellSize(), want.cell) << name;
    EXPECT_EQ(metrics.CellSize(), static_cast<std::int32_t>(e->frameWidth)) << name;
    EXPECT_EQ(metrics.Baseline(), want.cell) << name;
    EXPECT_EQ(metrics.LineHeight(), want.lineHeight) << name;
    for (std::uint32_t k = 0; k < Engine::kGlyphCount; ++k) {
      // Glyphs are numbered from the space, character 32, so "A" (65) is glyph 33.
      EXPECT_EQ(metrics.glyphs[k].character, 32 + k) << name;
      // The three values are the same for each glyph of a font. MenuFont expects 10, 11 and 16.
      EXPECT_EQ(metrics.glyphs[k].g1, want.advance - 1) << name;
      EXPECT_EQ(metrics.glyphs[k].g2, want.advance) << name;
      EXPECT_EQ(metrics.glyphs[k].g3, want.cell) << name;
    }

    Renderer::RgbaImage picture;
    // The picture is found by swapping the extension, so a metrics file and its picture must share
    // folder and stem.
    const fs::path picturePath = (kResources / e->path).replace_extension(".png");
    ASSERT_TRUE(Decode(picturePath, picture)) << picturePath;
    ASSERT_EQ(picture.width, want.side) << name;
    ASSERT_EQ(picture.height, want.side) << name;
    const std::uint32_t cell = static_cast<std::uint32_t>(want.cell);
    // Ink may use one column less than the advance, which leaves a clear column between
    // neighbouring letters. In MenuFont columns 0 to 9 may hold ink and columns 10 to 15 must be
    // empty.
    const std::uint32_t ink = static_cast<std::uint32_t>(want.advance - 1);
    for (std::uint32_t k = 0; k < Engine::kGlyphCount; ++k) {
      const std::uint32_t left = (k % 10) * cell, top = (k / 10) * cell;
      const bool printable = k != 0 && k != 95;  // the space and DEL are blank
      // Comparing with the flag tests both directions: a printable glyph without ink fails, and so
      // does a blank one with ink.
      EXPECT_EQ(HasInk(picture, left, top, ink, cell), printable) << name << " glyph " << k;
      EXPECT_FALSE(HasInk(picture, left + ink, top, cell - ink, cell)) << name << " glyph " << k << " spills right";
    }
    // Letters stand on one line: "A" and "x" end on the same row, "g" hangs below it.
    const auto rows = [&](char c) { return InkRows(picture, c - 32, cell); };
    EXPECT_EQ(rows('A').second, rows('x').second) << name;
    // Rows count downwards, so a smaller first row means that the capital rises above the small
    // letter.
    EXPECT_LT(rows('A').first, rows('x').first) << name;
    EXPECT_GT(rows('g').second, rows('x').second) << name;
  }
}

TEST(GeneratedResources, SkinsLoadThroughTheGuiReaderAndFitTheirPictures) {
  const auto skins = OfKind({"skin"});
  ASSERT_EQ(skins.size(), 3u);
  for (const Tools::ManifestEntry* e : skins) {
    const std::vector<std::uint8_t> bytes = ReadBytes(kResources / e->path);
    Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<GUI::SkinRecord> frames;
    ASSERT_TRUE(GUI::ReadSkinFrames(file, frames)) << e->path;
    EXPECT_EQ(frames.size(), e->frames) << e->path;
    // Nothing may be left over. A record count that is too small for the file would otherwise go
    // unnoticed.
    EXPECT_EQ(file.Remaining(), 0u) << e->path;
    Renderer::RgbaImage picture;
    ASSERT_TRUE(Decode((kResources / e->path).replace_extension(".png"), picture)) << e->path;
    for (const GUI::SkinRecord& f : frames) {
      // A frame may touch the picture's right and lower edge but not pass it.
      EXPECT_LE(f.x + f.width, static_cast<float>(picture.width)) << e->path;
      EXPECT_LE(f.y + f.height, static_cast<float>(picture.height)) << e->path;
      EXPECT_TRUE(f.innerLeft <= f.innerRight && f.innerRight <= f.width) << e->path;
      // The inner top is the larger number, so these two edges are measured upwards, while the
      // inner left and right run from left to right.
      EXPECT_TRUE(f.innerBottom <= f.innerTop && f.innerTop <= f.height) << e->path;
    }
    if (e->Stem() == "DefaultButtonSkin") {
      for (std::size_t k = 0; k < frames.size(); ++k) {
        // The frames are stacked 25 apart: for k = 2 the second value is 50. The inner edges leave
        // a border of 4 on each side, as 75 - 71 and 25 - 21 show.
        EXPECT_EQ(frames[k], (GUI::SkinRecord{0, 25.0f * k, 75, 25, 4, 71, 4, 21})) << k;
      }
    }
  }
}

TEST(GeneratedResources, SoundsLoadThroughTheWavReader) {
  const auto sounds = OfKind({"sound", "music"});
  ASSERT_EQ(sounds.size(), 75u);
  // At 22050 mono samples of 2 bytes each, this is 262144 / 44100, or about 5.9 seconds of sound.
  constexpr std::uint32_t kStreamed = 262144;  // from this size on, music is streamed
  for (const Tools::ManifestEntry* e : sounds) {
    const std::vector<std::uint8_t> bytes = ReadBytes(kResources / e->path);
    Sound::MemorySource source(bytes.data(), bytes.size());
    Sound::WavLayout layout;
    ASSERT_EQ(Sound::ParseWav(source, layout), Sound::kResultOk) << e->path;
    EXPECT_EQ(layout.format.formatTag, 1) << e->path;
    EXPECT_EQ(layout.format.sampleRate, 22050u) << e->path;
    ASSERT_NE(Sound::ALFormatName(Sound::FileKind::Wav, layout.format), nullptr) << e->path;
    EXPECT_STREQ(Sound::ALFormatName(Sound::FileKind::Wav, layout.format), "AL_FORMAT_MONO16") << e->path;
    // 44 is the shortest PCM layout: 12 bytes of RIFF head, 24 for the format chunk and 8 for the
    // head of the data chunk. The sample reader below counts on this offset.
    EXPECT_EQ(layout.dataStart, 44u) << e->path;
    // The samples run to the end of the file, with no chunk after them.
    EXPECT_EQ(layout.dataStart + layout.dataSize, bytes.size()) << e->path;
    if (e->kind == "music") {
      EXPECT_TRUE(e->loop) << e->path;
      EXPECT_GE(layout.dataSize, kStreamed) << e->path;
      // A seamless loop: the last sample runs into the first.
      const auto sample = [&](std::size_t i) {
        // Joins the low and the high byte; the cast brings back the sign, so FF FF is 65535 and
        // then -1.
        return static_cast<std::int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
      };
      // Two bytes per sample, so the last index is half the data size less one. A step of up to
      // 300 is under one percent of the full 16-bit range and passes as seamless.
      EXPECT_LE(std::abs(sample(layout.dataSize / 2 - 1) - sample(0)), 300) << e->path;
    } else {
      EXPECT_FALSE(e->loop) << e->path;
      EXPECT_LT(layout.dataSize, kStreamed) << e->path;
      // At this sample rate 0.05 seconds is about 1100 samples, so an effect that is nearly empty
      // fails.
      EXPECT_GE(layout.duration, 0.05) << e->path;
    }
  }
}

TEST(GeneratedResources, IconCursorAndEmptyCollisionFiles) {
  const fs::path icon = kResources / "GameIcon/GameIcon.ico";
  EXPECT_EQ(fs::file_size(icon), 4286u);
  // The window loads its icon through SDL_image, which picks the decoder from the content.
  SDL_Surface* decoded = IMG_Load(icon.c_str());
  // The surface is used right after this, so a failed load has to end the test here.
  ASSERT_NE(decoded, nullptr) << IMG_GetError();
  EXPECT_EQ(decoded->w, 32);
  EXPECT_EQ(decoded->h, 32);
  SDL_FreeSurface(decoded);

  Renderer::RgbaImage arrow;
  ASSERT_TRUE(Decode(kResources / "Cursors/Arrow.png", arrow));
  EXPECT_EQ(AlphaAt(arrow, 0, 0), 255) << "the hot spot is the top-left pixel";
  EXPECT_EQ(AlphaAt(arrow, 31, 31), 0);

  const auto empty = OfKind({"collision"});
  ASSERT_EQ(empty.size(), 42u);
  for (const Tools::ManifestEntry* e : empty) {
    const std::vector<std::uint8_t> bytes = ReadBytes(kResources / e->path);
    // The text must match to the last newline. It is what FormatStaticCollision gives for no
    // segments and no circles.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Segments 0\nCircles 0\n") << e->path;
  }
}

TEST(GeneratedResources, AnotherRunWritesTheSameBytes) {
  // The process id keeps test programs that run side by side out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("halvex_resources_" + std::to_string(getpid()));
  // An earlier run that stopped at an assertion may have left files under the same id; they would
  // be compared as if they were new.
  fs::remove_all(folder);
  Tools::GeneratorOptions options;
  options.outputFolder = folder.string();
  options.fontFolder = HALVEX_FONT_FOLDER;
  Tools::StageDataGeometry stages;
  std::string error;
  ASSERT_TRUE(stages.Load(HALVEX_STAGES_FOLDER, TheManifest(), error)) << error;
  // The options hold a plain pointer, so the stage data must outlive the call to
  // GenerateResources.
  options.stageGeometry = &stages;
  Tools::GeneratorReport report;
  ASSERT_TRUE(Tools::GenerateResources(TheManifest(), options, report))
      << (report.errors.empty() ? "" : report.errors.front());
  // Each entry is accounted for once, as written or as pending.
  EXPECT_EQ(report.written + report.pending.size(), 222u);
  // At most 7 of the 222 may be pending. The manifest has 8 stage collision files, so at least one
  // of them must have been written.
  EXPECT_GE(report.written, 215u) << "stage level11's play layer is outlined";
  for (const Tools::ManifestEntry& e : TheManifest().entries) {
    // A file that this run left out must be absent from the build's folder as well, and may only
    // be a stage collision file.
    if (!fs::exists(folder / e.path)) {
      EXPECT_EQ(e.kind, "collision-stage") << e.path;
      EXPECT_FALSE(fs::exists(kResources / e.path)) << e.path;
      continue;
    }
    // Output that depended on the time, on chance or on the order of a run would differ here.
    EXPECT_EQ(ReadBytes(folder / e.path), ReadBytes(kResources / e.path)) << e.path;
  }
  fs::remove_all(folder);
}

// ---- Hints and help ------------------------------------------------------------------------

const Tools::ManifestEntry& EntryOf(const std::string& stem) {
  for (const Tools::ManifestEntry& e : TheManifest().entries) {
    if (e.Stem() == stem && e.kind == "picture") return e;
  }
  ADD_FAILURE() << "no picture " << stem;
  // ADD_FAILURE does not leave the function, and a reference must still be returned, so a static
  // empty entry stands in for the one not found. Its zero frame count stops a caller that asserts
  // on the frames.
  static const Tools::ManifestEntry none;
  return none;
}

// Copies one frame into a picture of its own, so that frames can be compared as whole pixel
// vectors. It uses the same numbering from the bottom row up as the sheet test. The frame must lie
// inside the grid.
Renderer::RgbaImage Cell(const Renderer::RgbaImage& image, const Tools::ManifestEntry& e, std::uint32_t frame) {
  const std::uint32_t left = (frame % e.cols) * e.frameWidth;
  const std::uint32_t top = (e.rows - 1 - frame / e.cols) * e.frameHeight;
  Renderer::RgbaImage cell;
  cell.width = e.frameWidth;
  cell.height = e.frameHeight;
  for (std::uint32_t y = 0; y < e.frameHeight; ++y) {
    const auto* row = &image.pixels[((top + y) * static_cast<std::size_t>(image.width) + left) * 4];
    cell.pixels.insert(cell.pixels.end(), row, row + e.frameWidth * 4);
  }
  return cell;
}

// Pixels close to a colour: the ball icons are flat discs with smoothed edges.
int CountNear(const Renderer::RgbaImage& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int count = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const auto& p = image.pixels;
    // Each channel may be off by at most 11, so a red of 220 accepts 209 to 231. The bytes are
    // widened to int before the subtraction, so a difference can be negative. Half-transparent
    // edge pixels do not count.
    if (std::abs(p[i] - r) < 12 && std::abs(p[i + 1] - g) < 12 && std::abs(p[i + 2] - b) < 12 && p[i + 3] == 255) {
      ++count;
    }
  }
  return count;
}

// Each cell of the hint sheet teaches one rule of the combination point by
// its balls: three red, three blue, red with blue, three yellow.
TEST(GeneratedResources, EachHintCellShowsItsOwnRuleWithoutAFrameNumber) {
  const Tools::ManifestEntry& hint = EntryOf("HINT");
  ASSERT_EQ(hint.frames, 4u);
  Renderer::RgbaImage image;
  ASSERT_TRUE(Decode(kResources / hint.path, image));
  struct Balls {
    bool red, blue, yellow;
  };
  // In frame order. The third rule needs both red and blue, so no colour alone tells the cells
  // apart.
  const Balls expected[4] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  std::vector<Renderer::RgbaImage> cells;
  for (std::uint32_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("cell " + std::to_string(frame));
    cells.push_back(Cell(image, hint, frame));
    // Taken after the push_back, because growing the vector may move the earlier cells.
    const Renderer::RgbaImage& cell = cells.back();
    // A colour counts as shown from 41 pixels on, so a few similar pixels elsewhere in the cell do
    // not turn the answer.
    EXPECT_EQ(CountNear(cell, 220, 40, 40) > 40, expected[frame].red);
    EXPECT_EQ(CountNear(cell, 40, 90, 230) > 40, expected[frame].blue);
    EXPECT_EQ(CountNear(cell, 240, 210, 40) > 40, expected[frame].yellow);
    // Looking back at the earlier cells compares each pair once, 6 pairs for 4 cells.
    for (std::uint32_t other = 0; other < frame; ++other) EXPECT_NE(cell.pixels, cells[other].pixels) << "cell " << other;
  }
}

// The shipped sheets are painted without numbers: what the build wrote is
// what the generator paints without them, and a numbered paint differs.
TEST(GeneratedResources, NoShippedSheetCarriesFrameNumbers) {
  Tools::TypeFaces faces;
  std::string error;
  ASSERT_TRUE(faces.Open(HALVEX_FONT_FOLDER, error)) << error;
  int sheets = 0;
  for (const Tools::ManifestEntry* e : OfKind({"picture", "particle", "cursor"})) {
    // A picture with a single frame is left out of the comparison and of the count.
    if (e->frames < 2) continue;
    ++sheets;
    std::vector<std::uint8_t> plain, numbered;
    bool pending = false;
    ASSERT_TRUE(Tools::BuildResource(*e, faces, nullptr, plain, pending, error, false)) << error;
    ASSERT_TRUE(Tools::BuildResource(*e, faces, nullptr, numbered, pending, error, true)) << error;
    EXPECT_EQ(ReadBytes(kResources / e->path), plain) << e->path;
    // Without this the equality above would prove little: if the last argument changed nothing, a
    // numbered sheet could pass as plain.
    EXPECT_NE(plain, numbered) << e->path;
  }
  // Keeps the test from passing when the manifest yields few or no sheets.
  EXPECT_GT(sheets, 20);
}

// The help card is read over the paused play field: its inside is opaque.
TEST(GeneratedResources, TheHelpCardIsOpaque) {
  const Tools::ManifestEntry& help = EntryOf("HELP");
  Renderer::RgbaImage image;
  ASSERT_TRUE(Decode(kResources / help.path, image));
  // Skips a border of 4 pixels on each side. Adding to y instead of subtracting from the height
  // keeps the unsigned numbers from wrapping when a picture is less than 4 high.
  for (std::uint32_t y = 4; y + 4 < image.height; ++y) {
    for (std::uint32_t x = 4; x + 4 < image.width; ++x) {
      ASSERT_EQ(AlphaAt(image, x, y), 255) << "at " << x << "," << y;
    }
  }
  // It lists the four rules too: every ball colour is on it.
  EXPECT_GT(CountNear(image, 220, 40, 40), 40);
  EXPECT_GT(CountNear(image, 40, 90, 230), 40);
  EXPECT_GT(CountNear(image, 240, 210, 40), 40);
}

TEST(GeneratedResources, MissingFontsAndUnknownNamesAreErrors) {
  Tools::Manifest manifest;
  std::string error;
  // The reader accepts these rows because their form is right; their content is for the generator
  // to refuse. WALL, for one, has 2 columns of 16, which make 32 and not the stated 30.
  ASSERT_TRUE(Tools::ParseManifest(
      "path\tkind\twidth\theight\tcols\trows\tframes\tframe_w\tframe_h\tloop\tused_by\tnote\n"
      "Animations/NOSUCH.png\tpicture\t16\t16\t1\t1\t1\t16\t16\t\tmenu\t\n"
      "Animations/WALL.png\tpicture\t30\t16\t2\t1\t2\t16\t16\t\tmenu\t\n"
      "Sounds/Whistle.wav\tsound\t\t\t\t\t\t\t\tno\tmenu\t\n"
      "Odd/thing.bin\tblob\t\t\t\t\t\t\t\t\tmenu\t\n",
      manifest, error))
      << error;
  const fs::path folder = fs::temp_directory_path() / ("halvex_resources_bad_" + std::to_string(getpid()));
  Tools::GeneratorOptions options;
  options.outputFolder = folder.string();
  options.fontFolder = HALVEX_FONT_FOLDER;
  Tools::GeneratorReport report;
  EXPECT_FALSE(Tools::GenerateResources(manifest, options, report));
  // One error per row, in the manifest's order: the generator goes on after a bad entry, so a
  // single run names all four.
  ASSERT_EQ(report.errors.size(), 4u);
  EXPECT_NE(report.errors[0].find("no painter"), std::string::npos) << report.errors[0];
  EXPECT_NE(report.errors[1].find("does not give the picture size"), std::string::npos) << report.errors[1];
  EXPECT_NE(report.errors[2].find("no sound known"), std::string::npos) << report.errors[2];
  EXPECT_NE(report.errors[3].find("unknown kind"), std::string::npos) << report.errors[3];
  EXPECT_EQ(report.written, 0u);

  options.fontFolder = (folder / "no-fonts").string();
  Tools::GeneratorReport noFonts;
  EXPECT_FALSE(Tools::GenerateResources(manifest, options, noFonts));
  // The same four bad rows now give a single error, so a font that cannot be opened ends the run
  // before the entries are looked at.
  ASSERT_EQ(noFonts.errors.size(), 1u);
  EXPECT_NE(noFonts.errors[0].find("cannot open font"), std::string::npos);
  fs::remove_all(folder);
}

}  // namespace
