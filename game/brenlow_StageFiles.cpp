// A stage as its five files (the rows of each are read in
// brenlow_StageData.cpp), its error text, and the names a stage file may
// give: the classes of its rows, from the game's class list, and the stems
// animations are named after.

#include "game/brenlow_StageData.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/brenlow_ClassList.h"

namespace Brenlow {

// A zero line is left out: "rules.txt:12: message" with a line, "rules.txt: message" without.
std::string StageError::ToString() const {
  std::string s = file;
  if (line) s += ":" + std::to_string(line);
  return s + ": " + message;
}

bool ParseStage(const std::array<StageSource, 4>& layerSources, const StageSource& rulesSource,
                const ActorFrameCounts* actors, StageData& stageOut, StageError& error) {
  // Everything is parsed into a local stage, so a failure in any of the five files leaves the
  // caller's stage as it was and sets only the error.
  StageData stage;
  for (std::size_t k = 0; k < 4; ++k) {
    if (!ParseLayerFile(layerSources[k].text, layerSources[k].fileName, actors, stage.layers[k], error)) return false;
    // The parser ties a header's index to its own file name; this ties it to the place in the
    // array. A valid layer2.txt given at place 1 fails here with "holds layer 2".
    if (stage.layers[k].index != k) {
      error = {layerSources[k].fileName, 0, "holds layer " + std::to_string(stage.layers[k].index)};
      return false;
    }
  }
  if (!ParseRulesFile(rulesSource.text, rulesSource.fileName, stage.rules, error)) return false;
  stageOut = std::move(stage);
  return true;
}

// The comma is part of the macro, so a class list expands straight into string elements; a braced
// list allows the last one to trail.
#define BRENLOW_CLASS_NAME(Class) #Class,

const std::vector<std::string_view>& KnownSpriteClasses() {
  // Built on the first call. The views point at string literals, so they stay valid for the whole
  // run.
  static const std::vector<std::string_view> classes = {"Halvex::Sprite", BRENLOW_SPRITE_CLASSES(BRENLOW_CLASS_NAME)};
  return classes;
}

const std::vector<std::string_view>& KnownTextClasses() {
  static const std::vector<std::string_view> classes = {"Halvex::Text", BRENLOW_TEXT_CLASSES(BRENLOW_CLASS_NAME)};
  return classes;
}

const std::vector<std::string_view>& KnownParticleClasses() {
  static const std::vector<std::string_view> classes = {BRENLOW_PARTICLE_CLASSES(BRENLOW_CLASS_NAME)};
  return classes;
}

#undef BRENLOW_CLASS_NAME

bool IsKnownSpriteClass(std::string_view name) {
  const auto& classes = KnownSpriteClasses();
  // Exact, case-sensitive comparison: the "Halvex::" prefix has to be written out.
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

bool IsKnownTextClass(std::string_view name) {
  const auto& classes = KnownTextClasses();
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

bool IsKnownParticleClass(std::string_view name) {
  const auto& classes = KnownParticleClasses();
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

std::string PictureStem(std::string_view picture) {
  const std::size_t slash = picture.find_last_of("/\\");
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "v1.2/WALL" gives "WALL".
  if (slash != std::string_view::npos) picture.remove_prefix(slash + 1);
  const std::size_t dot = picture.find_last_of('.');
  // Only the last extension is cut ("WALL.old.png" gives "WALL.old"), and a name that starts with
  // its only dot, such as ".png", is kept whole.
  if (dot != std::string_view::npos && dot > 0) picture = picture.substr(0, dot);
  return std::string(picture);
}

}  // namespace Brenlow
