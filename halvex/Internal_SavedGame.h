#pragma once
// The saved-game file: its writer and its bounded reader, apart from the
// game class so that programs without a window (tests, fuzz targets) can
// drive them over engines of their own.
//
// The file is an object stream behind an 8-byte header (a tag and a format
// number, so that a file of another kind or format is refused before the
// running game is touched): the collision actors, the collision engine, the
// level, the game's indices and flags, the GUI, the window title, the
// active listener camera, the object id counter, the two contact-callback
// flags and the physics engine.

#include <cstdint>
#include <set>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_String.h"
#include "halvex/Halvex_Game.h"  // declares the engines and classes the file holds
#include "halvex/Halvex_GameFields.h"

namespace Halvex::Internal {

constexpr std::uint32_t kSavedGameTag = 0x53585648u;  // "HVXS" in file order
// Raised whenever a record inside the file changes shape (2: sprites keep
// the time spent in their frame, the physics record its contacts, and the
// game's own classes write their gameplay fields; 3: the random
// generator's state follows the physics engine), so a file of an earlier
// build is refused before anything is torn down. Files from
// kOldestSavedGameFormat on are still read; what they lack keeps its value.
constexpr std::uint32_t kSavedGameFormat = 3;
constexpr std::uint32_t kOldestSavedGameFormat = 2;
// Whether the header's format number is one this build reads.
constexpr bool IsReadableSavedGameFormat(std::uint32_t format) {
  return format >= kOldestSavedGameFormat && format <= kSavedGameFormat;
}
// Largest saved game read; a file beyond it is refused unread.
constexpr std::uint64_t kMaxSavedGameBytes = 256ull << 20;
constexpr std::uint32_t kMaxSavedActors = 4096;

// The game's fields (its own, then those it keeps elsewhere: the collision
// rule, the window title, the object id counter and the physics callback).
struct SavedGameFields {
  GameFields game;
  std::uint8_t oneWayCollision = 0;
  Core::String title;
  std::uint32_t idCounter = 0;
  std::uint32_t contactCallback = 0;  // 1: the game's contact callback is installed
  std::uint32_t callbackData = 0;     // 1: its data is the game
  // The engine's random generator, so that what it draws after a load (the
  // particles' spread, a shuffled playlist) is what the run drew on; a file
  // of an older format has none.
  bool hasRandomState = false;
  std::uint32_t randomState = 0;
};

struct SavedGameSource {
  const std::vector<Collision2D::CollisionActor*>* actors = nullptr;
  Collision2D::CollisionEngine* collision = nullptr;
  Level* level = nullptr;
  GUI::HUD* hud = nullptr;
  Camera* listener = nullptr;
  Physics2D::PhysicsEngine* physics = nullptr;
  SavedGameFields fields;
};

// Writes the whole file (header included). Every pointer but the listener
// must be set.
void WriteSavedGame(Core::File& file, const SavedGameSource& source);

// What a read produces besides what it put into the engines.
struct SavedGameState {
  Core::SmartPtr<Level> level;
  Core::SmartPtr<Camera> listener;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics;
  SavedGameFields fields;
};

struct SavedGameTarget {
  // The actors read are appended here (the sprites read later find them by
  // position) and entered in loadedActors, which tells
  // ReleaseCollisionActors that their own destructor frees their parts.
  std::vector<Collision2D::CollisionActor*>* actors = nullptr;
  std::set<const Collision2D::CollisionActor*>* loadedActors = nullptr;
  // Emptied engines: the collision layers and the GUI are read into them.
  Collision2D::CollisionEngine* collision = nullptr;
  GUI::HUD* hud = nullptr;
};

// Reads a saved game from file into target and state. It checks the
// header, every count against the bytes left, the class of every object,
// and then that the level holds together: each object in at most one
// layer and naming no other, mounts and supports that agree and form no
// cycle, collision ids whose layer byte names a collision layer, physics
// ids that name a body of the new engine, each claimed once. On success
// the rigid bodies' user data and the dynamic objects' owners name their
// objects and the answer is true. On failure the objects read are cut off
// from the engines (their ids, mounts and layers forgotten), state is
// emptied and the answer is false; the caller then tears down what the
// read appended to the engines.
bool ReadSavedGame(Core::File& file, const SavedGameTarget& target, SavedGameState& state);

// Frees the actors of a list: those a builder made with their animations
// and frames, those a saved game made through their own destructor. The
// list and the set are emptied.
void ReleaseCollisionActors(std::vector<Collision2D::CollisionActor*>& actors,
                            std::set<const Collision2D::CollisionActor*>& loadedActors);

// The game's file requests, carried out at the frame's file step, and the
// names its saves and replays take.
inline constexpr std::uint32_t kRequestSave = 1;
inline constexpr std::uint32_t kRequestLoad = 2;
inline constexpr std::uint32_t kRequestWriteReplay = 3;
inline constexpr std::uint32_t kRequestStartReplay = 4;
// A replay data file beyond this is refused unread (about 4.8 million idle
// frames, a day of play at 60 frames a second).
inline constexpr std::uint64_t kMaxReplayBytes = 64ull << 20;
inline constexpr const char* kReplayStartSave = "gameSaved_OnReplayStart";
inline constexpr const char* kGameSavedSuffix = "_gameSaved";
inline constexpr const char* kReplayDataSuffix = "_replayData";
// A frame without changes: two flags, x, y and dt.
inline constexpr std::uint32_t kIdleFrameBytes = 14;

// A save or replay name is a bare file name: not empty, no separator (of
// either kind), not "." or "..", no ".." inside, no NUL.
bool IsValidSaveName(const Core::String& name);

// The names in a saves folder: plain files, listed as the folder gives
// them, sorted. suffix empty: the saved games (names that end, in upper
// case, neither in "_GAMESAVED" nor in "_REPLAYDATA"); otherwise the names
// that end in suffix (compared in upper case) with that ending stripped.
std::vector<Core::String> ListSaves(const Core::String& folder, const char* upperSuffix);

// Reads a whole file into memory; false when it cannot be opened, is not a
// regular file (a pipe, a device, a folder) or is larger than maxBytes.
bool ReadWholeFile(const Core::String& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out);
// Writes bytes to a temporary file beside path and renames it into place,
// so a failed write leaves the old file as it was. False on any failure.
bool WriteFileAtomically(const Core::String& path, const std::vector<std::uint8_t>& bytes);

}  // namespace Halvex::Internal
