/*
 * Turns each manifest entry into the bytes of one file, chosen by the entry's kind, and writes
 * them below the output folder. GenerateResources hands entries to at most four threads; each runs
 * BuildResource and, if that succeeds, WriteFile. Failure travels as false with a message, and a
 * stage layer without geometry as false with the pending flag. Threads store results in separate
 * slots, and the report is filled only after they have joined, so no lock is needed.
 */
#include "tools/resources/Tools_Generator.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/resources/Tools_Fonts.h"
#include "tools/resources/Tools_Icon.h"
#include "tools/resources/Tools_Pictures.h"
#include "tools/resources/Tools_Skins.h"
#include "tools/resources/Tools_Sounds.h"

namespace Tools {

namespace {

bool Png(const Image& image, std::vector<std::uint8_t>& bytes, std::string& error) { return EncodePng(image, bytes, error); }

// Both font kinds find their spec by file stem, so the metrics and the picture of one font come
// from the same cell and advance values. Only the picture needs a face.
bool Font(const ManifestEntry& entry, TypeFaces& faces, std::vector<std::uint8_t>& bytes, std::string& error) {
  const FontSpec* spec = FindFontSpec(entry.Stem());
  if (!spec) {
    error = "no font known for \"" + entry.path + "\"";
    return false;
  }
  if (entry.kind == "font-metrics") {
    bytes = BuildFontMetrics(*spec);
    return true;
  }
  Image picture;
  return PaintFontPicture(*spec, spec->bold ? *faces.monoBold : *faces.mono, picture, error) &&
         Png(picture, bytes, error);
}

// Ends in one of three ways: true with bytes, false with pending set, or false with a message.
// Callers must look at pending before they treat false as an error.
bool StageCollision(const ManifestEntry& entry, const StageGeometry* geometry, std::vector<std::uint8_t>& bytes,
                    bool& pending, std::string& error) {
  int level = 0, layer = 0;
  if (!ParseCollisionFileName(entry.FileName(), level, layer)) {
    error = "\"" + entry.path + "\" is not named level<i>_layer<j>.txt";
    return false;
  }
  // Asked before PlayLayer, so a stage without walls yet counts as pending and does not fail the
  // run.
  if (!geometry || !geometry->HasPlayLayer(level)) {
    pending = true;
    return false;
  }
  std::vector<StaticSegment> segments;
  std::vector<StaticCircle> circles;
  if (!geometry->PlayLayer(level, segments, circles, error)) return false;
  const std::string text = FormatStaticCollision(segments, circles);
  bytes.assign(text.begin(), text.end());
  return true;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // An existing folder is not an error here, so entries that share a folder can each make this
  // call.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot make folder \"" + path.parent_path().string() + "\": " + ec.message();
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the test must come after it to notice a disk that
  // filled up. A failed open also leaves the stream in a failed state, so this one test covers
  // open, write and close.
  out.close();
  if (!out) {
    error = "cannot write \"" + path.string() + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool BuildResource(const ManifestEntry& entry, TypeFaces& faces, const StageGeometry* stageGeometry,
                   std::vector<std::uint8_t>& bytes, bool& pending, std::string& error, bool frameNumbers) {
  // Workers reuse one buffer for all their entries, so whatever the previous entry left must go
  // before a branch can fail or append.
  pending = false;
  bytes.clear();
  const std::string& kind = entry.kind;
  if (kind == "picture" || kind == "particle" || kind == "cursor") {
    Image picture;
    return PaintPicture(entry, faces, picture, error, frameNumbers) && Png(picture, bytes, error);
  }
  if (kind == "font-metrics" || kind == "font-picture") return Font(entry, faces, bytes, error);
  if (kind == "sound" || kind == "music") {
    std::vector<std::int16_t> samples;
    if (!SynthesiseSound(entry, samples, error)) return false;
    bytes = EncodeWav(samples);
    return true;
  }
  if (kind == "skin") {
    const SkinSpec* spec = FindSkinSpec(entry.Stem());
    if (!spec) {
      error = "no skin known for \"" + entry.path + "\"";
      return false;
    }
    bytes = BuildSkinFile(*spec);
    return true;
  }
  if (kind == "skin-picture") {
    Image picture;
    return PaintSkinPicture(entry, picture, error) && Png(picture, bytes, error);
  }
  if (kind == "icon") {
    bytes = BuildIcon(PaintIcon());
    return true;
  }
  if (kind == "collision") {
    const std::string text = FormatStaticCollision({}, {});
    bytes.assign(text.begin(), text.end());
    return true;
  }
  if (kind == "collision-stage") return StageCollision(entry, stageGeometry, bytes, pending, error);
  error = "unknown kind \"" + kind + "\"";
  return false;
}

bool GenerateResources(const Manifest& manifest, const GeneratorOptions& options, GeneratorReport& report) {
  // Entries are independent: workers take them in turn, each with its own
  // faces (FreeType faces are not shared between threads). Results are
  // gathered per entry, so the report reads the same however the work fell.
  const std::size_t workers =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  // There are never more faces than entries: 2 entries on 8 cores give 2. An empty manifest still
  // gets one, because faces[0] is used below. hardware_concurrency may return 0, which the clamp
  // raises to 1.
  std::vector<TypeFaces> faces(std::min(workers, std::max<std::size_t>(manifest.entries.size(), 1)));
  for (TypeFaces& f : faces) {
    std::string error;
    // All faces are opened before a thread starts, so a bad font folder ends the run with nothing
    // written and no thread to join.
    if (!f.Open(options.fontFolder, error)) {
      report.errors.push_back(error);
      return false;
    }
  }

  struct Outcome {
    bool written = false;
    bool pending = false;
    std::string error;
  };
  // Sized once up front: a worker touches only the slot of the index it drew, and the vector never
  // reallocates under the others.
  std::vector<Outcome> outcomes(manifest.entries.size());
  std::atomic<std::size_t> next{0};
  const std::filesystem::path root(options.outputFolder);
  auto work = [&](TypeFaces& ownFaces) {
    std::vector<std::uint8_t> bytes;
    // The atomic increment gives each index to one worker only. Every worker stops on its first
    // index past the end, so next finishes above the entry count.
    for (std::size_t i = next++; i < manifest.entries.size(); i = next++) {
      const ManifestEntry& entry = manifest.entries[i];
      Outcome& outcome = outcomes[i];
      // The && keeps a failed or pending entry from touching the disk.
      outcome.written = BuildResource(entry, ownFaces, options.stageGeometry, bytes, outcome.pending, outcome.error,
                                       options.frameNumbers) &&
                        WriteFile(root / entry.path, bytes, outcome.error);
    }
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread works with faces[0] itself. std::ref is needed since
  // std::thread would otherwise copy its argument.
  for (std::size_t w = 1; w < faces.size(); ++w) threads.emplace_back(work, std::ref(faces[w]));
  work(faces[0]);
  for (std::thread& t : threads) t.join();

  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const ManifestEntry& entry = manifest.entries[i];
    if (outcomes[i].written) {
      ++report.written;
    } else if (outcomes[i].pending) {
      report.pending.push_back(entry.path);
    } else {
      report.errors.push_back(entry.path + ": " + outcomes[i].error);
    }
  }
  // Pending entries do not make the run fail.
  return report.errors.empty();
}

}  // namespace Tools
