// Saved games: the requests, the folder and its listing, and the game's
// part of a saved game (the level, engines and actors are written by
// Internal_SavedGame). A save or load runs at the frame's file step.

#include <algorithm>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_SavedGame.h"
#include "pal/PAL_System.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace Halvex {

Core::String Game::GetSavesFolder() {
  return Core::ToCoreString(PAL::ResolvePath(Core::ToStdString(GetDirectory()) + "/Saves"));
}

bool Game::RequestFile(std::uint32_t request, const Core::String& name, Core::String& path) {
  if (IsNetworkGame()) return false;
  // The name becomes part of a path: a separator, ".." or an absolute name
  // would reach outside the saves folder.
  if (!Internal::IsValidSaveName(name)) return false;
  fileRequest_ = request;
  path = GetSavesFolder() + "/" + name;
  return true;
}

bool Game::Save(const Core::String& name) { return RequestFile(Internal::kRequestSave, name, saveGamePath_); }
bool Game::Load(const Core::String& name) { return RequestFile(Internal::kRequestLoad, name, loadGamePath_); }

void Game::GetSavedGames(std::vector<Core::String>& out) const { out = Internal::ListSaves(GetSavesFolder(), ""); }

void Game::GetReplayFiles(std::vector<Core::String>& out) const {
  out = Internal::ListSaves(GetSavesFolder(), "_REPLAYDATA");
}

void Game::Save(Core::File& file) {
  Internal::SavedGameSource source;
  source.actors = &collisionAssets_;
  source.collision = collisionEngine_;
  source.level = currentLevel_.Get();
  source.hud = hud_;
  source.listener = Camera::GetActiveListener();
  source.physics = physicsEngine_;
  Internal::SavedGameFields& f = source.fields;
  f.game = fields_;
  f.oneWayCollision = GetOneWayCollision() ? 1 : 0;
  f.title = GetTitle();
  f.idCounter = GameObject::GetIDCounter();
  f.contactCallback = physicsEngine_->GetContactListUpdate() == &Game::ContactCallback ? 1 : 0;
  f.callbackData = physicsEngine_->GetContactListUpdateData() == this ? 1 : 0;
  f.randomState = Core::GetRandState();
  Internal::WriteSavedGame(file, source);
}

void Game::Load(Core::File& file) {
  if (!hud_ || !collisionEngine_ || currentLevel_) {
    file.SetFailed();
    return;
  }
  Internal::SavedGameTarget target;
  target.actors = &collisionAssets_;
  target.loadedActors = &loadedCollisionAssets_;
  target.collision = collisionEngine_;
  target.hud = hud_;
  Internal::SavedGameState state;
  if (!Internal::ReadSavedGame(file, target, state)) {
    file.SetFailed();
    return;
  }
  currentLevel_ = state.level;
  const Internal::SavedGameFields& f = state.fields;
  fields_ = f.game;
  // A switch pending to a level this factory does not have is dropped.
  const std::uint32_t count = levelFactory_ ? levelFactory_->GetLevelsCount() : 0;
  fields_.levelSwitchPending = f.game.levelSwitchPending && f.game.pendingLevelIndex < count ? 1 : 0;
  fields_.recording = f.game.recording ? 1 : 0;
  SetOneWayCollision(f.oneWayCollision != 0);
  SetTitle(f.title);
  loadedListener_ = state.listener;
  GameObject::SetIDCounter(f.idCounter);
  physicsEngine_->RemoveReference();
  physicsEngine_ = state.physics.Get();
  physicsEngine_->AddReference();
  Internal::Engines().physics = physicsEngine_;
  if (f.contactCallback == 1) physicsEngine_->SetContactListUpdate(&Game::ContactCallback);
  if (f.callbackData == 1) physicsEngine_->SetContactListUpdateData(this);
  GameObject::RestoreRigidBodyCallbacks(physicsEngine_->GetRigidBodyList());
  if (f.hasRandomState) Core::SeedRand(f.randomState);
}

bool Game::SaveTo(const Core::String& path) {
  // Written into memory and then to the disk at once, through a temporary
  // file renamed into place: a save that fails keeps the old file.
  Core::MemoryFile file;
  file.Reserve(1u << 16);
  Save(file);
  const bool written = Internal::WriteFileAtomically(path, file.Bytes());
  lastFileResult_ = written ? FileResult::kDone : FileResult::kFailed;
  return written;
}

bool Game::LoadFrom(const Core::String& path) {
  std::vector<std::uint8_t> bytes;
  if (!Internal::ReadWholeFile(path, Internal::kMaxSavedGameBytes, bytes)) {
    lastFileResult_ = FileResult::kMissing;
    return false;
  }
  // A file of another kind or format is refused before anything is torn
  // down.
  Core::MemoryFile header(bytes.data(), static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 8)));
  const bool tagged = Core::ReadU32(header) == Internal::kSavedGameTag;
  if (!tagged || !Internal::IsReadableSavedGameFormat(Core::ReadU32(header)) || header.Failed()) {
    lastFileResult_ = FileResult::kRefused;
    return false;
  }
  const std::uint32_t levelIndex = fields_.currentLevelIndex;
  // The level's pictures stay loaded through the load, as through a switch:
  // a saved game of the same level (a replay's start, a quick load) finds
  // them all, and a refused file's restart too.
  std::vector<Core::SmartPtr<Renderer::ITexture>> inUse = TexturesInUse();
  PrepareForLoad();
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  bytes = std::vector<std::uint8_t>();
  Load(file);
  retainedTextures_ = std::move(inUse);
  if (file.Failed() || !currentLevel_) {
    RestartAfterFailedLoad(levelIndex);
    lastFileResult_ = FileResult::kRefused;
    return false;
  }
  lastTime_ = Core::GetTime();
  lastFileResult_ = FileResult::kDone;
  return true;
}

// What a file that did not hold together left is torn down again and the
// level that was running is built anew, as a restart would.
void Game::RestartAfterFailedLoad(std::uint32_t levelIndex) {
  if (!levelFactory_ || levelIndex >= levelFactory_->GetLevelsCount()) levelIndex = 0;
  fields_.pendingLevelIndex = levelIndex;
  if (levelFactory_ && levelFactory_->GetLevelsCount() > 0) {
    SwitchLevel();
  } else {
    TearDownLevel();
  }
}

}  // namespace Halvex
