#include "tests/game/LevelRoadSupport.h"

#include <algorithm>

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "input/Input_KeyCodes.h"
#include "pal/PAL_InputSource.h"

namespace GameTest {

namespace {

constexpr std::uint32_t kMenu = 0, kIntro = 13;
// The intro asks for the menu by itself after 271 updates.
constexpr int kIntroPatience = 400;
// Any other level answers its input within a few frames.
constexpr int kPatience = 120;
// Passes to leave a level running before giving it input: its objects
// start on the first update and read the keys from the second.
constexpr int kSettle = 2;

std::uint32_t CountObjects(Brenlow::MyGame& game) {
  Halvex::Level* level = game.GetCurrentLevel();
  if (!level) return 0;
  std::uint32_t count = 0;
  std::vector<Halvex::GameObject*> objects;
  for (std::uint32_t k = 0; k < level->GetLayersCount(); ++k) {
    if (Halvex::Layer* layer = level->GetLayer(k)) layer->GetGameObjects(objects);
    count += static_cast<std::uint32_t>(objects.size());
    objects.clear();
  }
  return count;
}

bool IsScreen(std::uint32_t index) { return index == 4 || index == 8 || index == 11 || index == 12; }

}  // namespace

const std::vector<std::uint32_t> kRoadFromLevel11 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0};

LevelRoadWalker::LevelRoadWalker(InputTest::FakeInputSource& input, int rounds) : input_(input), rounds_(rounds) {
  // Room for the whole walk up front: a walk measured by the tracking
  // allocator must not see its own log grow.
  const auto reserved = static_cast<std::size_t>(std::clamp(rounds, 0, kReservedRounds));
  visits_.reserve(2 + kRoadFromLevel11.size() * (reserved + 1));
}

void LevelRoadWalker::Key(int engineKey, bool down) {
  std::uint8_t vk = 0;
  if (Input::VirtualKeyOfEngineCode(engineKey, vk)) input_.down[vk] = down ? 0x80 : 0;
}

void LevelRoadWalker::Arrive(Brenlow::MyGame& game, std::uint32_t index) {
  RoadVisit visit;
  visit.index = index;
  visit.pass = pass_ - 1;
  Halvex::Level* level = game.GetCurrentLevel();
  visit.name = level ? level->GetName().c_str() : "<none>";
  if (level) visit.layers = level->GetLayersCount();
  visit.collisionAssets = game.GetCollisionAssets().size();
  const bool backAtMenu = index == kMenu && !visits_.empty() && visits_.back().index == 12;
  visits_.push_back(std::move(visit));
  current_ = index;
  since_ = 0;
  if (backAtMenu) {
    ++roundsDone_;
    if (onRound) onRound(roundsDone_);
  }
}

void LevelRoadWalker::Step(Brenlow::MyGame& game) {
  ++pass_;
  if (done_) return;
  // The first frame builds the starting level; until then there is none.
  if (!game.GetCurrentLevel()) {
    if (pass_ > 2) stuck_ = "no level after the first frame";
    done_ = !stuck_.empty();
    return;
  }
  const std::uint32_t index = game.GetCurrentLevelIndex();
  if (!started_ || index != current_) {
    started_ = true;
    Arrive(game, index);
  } else {
    ++since_;
  }
  if (since_ > (current_ == kIntro ? kIntroPatience : kPatience)) {
    stuck_ = "no way on from level " + std::to_string(current_) + " after " + std::to_string(since_) + " passes";
    done_ = true;
    input_.ReleaseAll();
    input_.buttons = 0;
    return;
  }
  // Layers take in what the builders added at their first update, which
  // the starting level has not had when it is found.
  if (since_ == kSettle) visits_.back().objects = CountObjects(game);
  SetInput(current_, since_);
}

void LevelRoadWalker::SetInput(std::uint32_t index, int since) {
  input_.ReleaseAll();
  input_.buttons = 0;
  const int step = since - kSettle;
  if (index == kIntro || step < 0) return;
  if (index == kMenu) {
    if (roundsDone_ >= rounds_) {
      // The menu quits at the update that sees the key, before this
      // walker is asked again.
      Key(Brenlow::Key::kEscape, step == 0);
      if (step == 0) done_ = true;
      return;
    }
    // Play opens the stage list; its first item is "level11".
    Key(Brenlow::Key::kReturn, step == 0 || step == 2);
    return;
  }
  if (IsScreen(index)) {
    if (step == 0) input_.buttons = PAL::kMouseLeft;
    return;
  }
  // A stage: Ctrl and J held while U goes down switch the developer keys
  // on; L then asks for the next level.
  Key(Brenlow::Key::kCtrl, step <= 1);
  Key(Brenlow::Key::kJ, step <= 1);
  Key(Brenlow::Key::kU, step == 0);
  Key(Brenlow::Key::kL, step == 2);
}

}  // namespace GameTest
