// brenlow_stagegen NAME STAGE_FOLDER SHOWN_FOLDER OUTPUT.cpp
//
// Reads a stage folder (layer0.txt to layer3.txt and rules.txt), checks
// every row against the row rules and the game's collision actors, and
// writes the checked files into the program as text (StageFiles<NAME>()),
// which the game's one stage builder reads: the generated source needs the
// stage-data types only, so the stages' library sits below the game. A
// fault stops the build with "SHOWN_FOLDER/file:line: why".

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_StageData.h"
#include "pal/PAL_OutsideFile.h"

namespace {

// The generated file is read back only to leave an unchanged one untouched.
constexpr std::uint64_t kMaxGeneratedBytes = std::uint64_t{64} << 20;

// why gets the reason alone: the caller names the file as the stage shows it.
bool ReadBounded(const std::string& path, std::uint64_t maxBytes, std::string& text, std::string& why) {
  if (PAL::ReadOutsideFile(path, maxBytes, text, PAL::OversizeFile::Refuse, &why)) return true;
  if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
  return false;
}

// The text inside a // comment: nothing that would end the comment's line.
std::string CommentText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  return out;
}

// A C++ string literal of the text, one source line per line of the file;
// every byte that is not plain printable ASCII as a three-digit octal escape.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
      if (i + 1 < text.size()) out += "\"\n    \"";
      continue;
    }
    if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c > 0x7e) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += "\"";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: brenlow_stagegen NAME STAGE_FOLDER SHOWN_FOLDER OUTPUT.cpp\n");
    return 2;
  }
  const std::string name = argv[1], folder = argv[2], shown = argv[3], output = argv[4];
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      std::fprintf(stderr, "brenlow_stagegen: the name must be letters and digits\n");
      return 2;
    }
  }

  const Brenlow::ActorTable actorTable = Brenlow::ParseCollisionActorTable(Brenlow::kCollisionActorTable);
  if (!actorTable.error.empty()) {
    std::fprintf(stderr, "brenlow_stagegen: the collision actor table: %s\n", actorTable.error.c_str());
    return 1;
  }
  Brenlow::ActorFrameCounts actors;
  for (const auto& actor : actorTable.actors) {
    std::vector<std::uint32_t> frames;
    for (const auto& animation : actor.animations) frames.push_back(static_cast<std::uint32_t>(animation.size()));
    actors.push_back(std::move(frames));
  }

  static const char* const kFiles[5] = {"layer0.txt", "layer1.txt", "layer2.txt", "layer3.txt", "rules.txt"};
  std::array<std::string, 5> texts;
  std::array<std::string, 5> shownNames;
  for (int i = 0; i < 5; ++i) {
    shownNames[i] = shown + "/" + kFiles[i];
    std::string why;
    if (!ReadBounded(folder + "/" + kFiles[i], Brenlow::kStageFileMaxBytes, texts[i], why)) {
      std::fprintf(stderr, "%s: %s\n", shownNames[i].c_str(), why.c_str());
      return 1;
    }
  }
  std::array<Brenlow::StageSource, 4> layers;
  for (int i = 0; i < 4; ++i) layers[i] = {shownNames[i], texts[i]};
  Brenlow::StageData stage;
  Brenlow::StageError error;
  if (!Brenlow::ParseStage(layers, {shownNames[4], texts[4]}, &actors, stage, error)) {
    std::fprintf(stderr, "%s\n", error.ToString().c_str());
    return 1;
  }

  // The stages share one library, built in batches of merged sources: the
  // texts carry the stage's name to stay apart from the other stages'.
  const std::string file = "k" + name + "File";
  std::ostringstream cpp;
  cpp << "// Made by brenlow_stagegen from " << CommentText(shown) << ": change the data files there.\n\n"
      << "#include \"game/brenlow_StageData.h\"\n\n"
      << "namespace Brenlow {\n\nnamespace {\n\n";
  for (int i = 0; i < 5; ++i) {
    cpp << "const char " << file << i << "[] =\n    " << Literal(texts[i]) << ";\n\n";
  }
  cpp << "}  // namespace\n\n"
      << "const StageFiles& StageFiles" << name << "();\n"
      << "const StageFiles& StageFiles" << name << "() {\n"
      << "  static const StageFiles files{\"" << name << "\",\n      {{";
  for (int i = 0; i < 4; ++i) {
    cpp << (i ? ",\n        " : "") << "{" << Literal(shownNames[i]) << ", {" << file << i << ", sizeof " << file << i
        << " - 1}}";
  }
  cpp << "}},\n      {" << Literal(shownNames[4]) << ", {" << file << "4, sizeof " << file << "4 - 1}}};\n"
      << "  return files;\n}\n\n"
      << "}  // namespace Brenlow\n";

  const std::string generated = cpp.str();
  std::string previous, why;
  if (ReadBounded(output, kMaxGeneratedBytes, previous, why) && previous == generated) return 0;
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << generated;
  if (!out) {
    std::fprintf(stderr, "brenlow_stagegen: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
