#pragma once
// The application class of every game built on the engine. It owns the
// engines of one running game (collision, physics, sound, the network API
// and the GUI), holds the level factory, the scene graph and the current
// level, runs the per-frame chain and switches levels. Exactly one exists;
// a game derives from it and fills the hooks.

#include <cstdint>
#include <set>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_Application.h"
#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_GameFields.h"
#include "halvex/net/Halvex_HvxBroadcast.h"
#include "input/Input_KeyState.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_Texture.h"

class LuaScript;

namespace Collision2D {
class CollisionActor;
class CollisionEngine;
}  // namespace Collision2D
namespace GUI {
class HUD;
}
namespace Physics2D {
class PhysicsEngine;
}
namespace Sound {
class SoundEngine;
}

namespace Halvex {

class Camera;
class GameObject;
class HvxNet;
class HvxPlayer;
class Level;
class LevelFactory;
class NetLink;
class NetMessage;

// The steps of one frame's update, in the order the game runs them, and
// the marks around the contact callback inside the physics engine's
// post-collision step. A probe sees each mark as its step begins (a step
// that has nothing to do is still marked); tests check the order with it
// and measurements time the steps.
enum class FrameStage : std::uint8_t {
  kWriteReplay = 1,
  kReadReplay,
  kFileRequest,
  kClearFileRequest,
  kLevelSwitch,
  kInput,
  kReplayInput,
  kHudUpdate,
  kRecordInput,
  kPreUpdate,
  kLevel,
  kPhysics,
  kCollision,
  kPostCollision,
  kContacts,
  kNetwork,
  kOnlineSessions,
  kNodes,
  kSceneGraph,
  kClearBackBuffer,
  kRenderViewports,
  kHudRender,
  kFrameEnd,          // after the last step
  kContactCallback,   // the callback begins (inside kContacts)
  kContactSolve,      // the callback is done; the engine solves
  kLayers,            // inside kLevel: the level's own hook is done
  kListener,          // inside kLevel: the layers are done (listener, music)
  kPasses,            // inside kLevel: the layers' second and third passes
  kSwitchEngines,     // inside a switch: the old level is released
  kSwitchInput,       // inside a switch: the engines are cleared, sound stopped
  kSwitchBuild,       // inside a switch: the factory builds the new level
  kSwitchStart,       // inside a switch: the new level's OnStart
  kSwitchEnd,         // the switch is done
};

class FrameProbe {
public:
  virtual ~FrameProbe() = default;
  virtual void OnStage(FrameStage stage) = 0;
};

// One recorded frame of input: what the keyboard and the mouse reported
// (only when they reported a change), the cursor and the frame's duration.
struct ReplayInputBlock {
  std::vector<std::uint8_t> events;
  std::vector<Input::KeyState> states;
};

// The longest time step, in seconds, a frame may take: far beyond any real
// hitch, short of what would carry objects out of any stage's numbers.
inline constexpr float kMaxFrameStep = 60.0f;
// A step from outside the running clock (a replay frame, a saved game, a
// caller of Update) must be a finite number in [0, kMaxFrameStep]: a NaN or
// an infinity would reach every position in the level.
inline bool IsAcceptedFrameStep(double seconds) {
  return seconds >= 0.0 && seconds <= static_cast<double>(kMaxFrameStep);  // false for NaN
}

// The wheel turns the listeners heard before a frame travel in its mouse
// block as events past the three buttons, one per notch of 120 in the
// order turned, so the file keeps its layout: a file without them plays as
// before, and a reader that knows only the buttons drops them and plays the
// rest. Their key states say nothing (a notch is pressed and triggered).
inline constexpr std::uint8_t kReplayWheelForward = 3;   // away from the user
inline constexpr std::uint8_t kReplayWheelBackward = 4;  // towards the user
inline constexpr int kWheelNotch = 120;

struct ReplayFrame {
  std::uint8_t keyboardChanged = 0;
  std::uint8_t mouseChanged = 0;
  Input::MouseFrameRecord mouseRecord;
  ReplayInputBlock keyboard;  // empty unless keyboardChanged
  ReplayInputBlock mouse;     // empty unless mouseChanged; buttons, then wheel notches
  float dt = 0.0f;
};

// Appends the wheel turns to a frame's mouse block as notch events (a turn
// of part of a notch, which no platform here makes, counts as a whole one
// so that its direction stays) and sets mouseChanged when there are any.
// The block never grows past what a reader takes: when the notches do not
// fit, the frame keeps their sum as a listener that sums in 16 bits has it
// (the game's does; more than 273 notches one way wrap to the other sign):
// notches in its direction, as many as it needs and as fit.
void AppendWheelNotches(const std::vector<int>& turns, ReplayFrame& frame);
// The frame's wheel notches as the turns to deliver, in order: +120 or -120.
std::vector<int> WheelTurnsOf(const ReplayFrame& frame);

// The replay data file: u32 frame count, then per frame the keyboard flag
// (and block), the mouse flag (and block), i32 x, i32 y and f32 dt. A frame
// without changes takes 14 bytes.
void WriteReplayFrames(Core::File& file, const std::vector<ReplayFrame>& frames);
// Bounded: the count is checked against the bytes left (14 per frame at
// least), each block's two lists must be of equal length, each frame's dt
// must be an accepted step, and mouse events naming neither a button (0 to
// 2) nor a wheel notch are dropped. False (frames empty) on any fault.
bool ReadReplayFrames(Core::File& file, std::vector<ReplayFrame>& frames);

// The program-wide one-way contact flag: set by a collision rule, it makes
// the contact just proposed act on the first object alone.
void SetOneWayCollision(bool oneWay);
bool GetOneWayCollision();

class Game : public Engine::RenderingApplication {
public:
  Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, std::uint32_t startingLevelIndex);
  ~Game() override;

  int PushToScript(lua_State* state) override;
  void RunFrame() override;
  void EndFrame() override;
  void Shutdown() override;

  // ---- Hooks of a derived game -------------------------------------------------
  virtual void OnGameStart() {}
  virtual void OnGameEnd() {}
  virtual void PreUpdate(float dt) { (void)dt; }
  // The collision rule: false drops the proposed contact; it may change the
  // two values and set the one-way flag.
  virtual bool FilterCollision(GameObject* a, GameObject* b, float* restitution, float* friction);
  virtual void PostCollisionUpdate(float dt) { (void)dt; }
  virtual bool OnPlayerJoinRequest(HvxPlayer* player) {
    (void)player;
    return true;
  }
  virtual void OnJoinReply(std::int32_t code) { (void)code; }
  virtual void OnSessionJoined() {}
  virtual void OnSessionHosted() {}
  virtual void OnSessionLost() {}
  virtual void OnPlayerAdded(HvxPlayer* player) { (void)player; }
  virtual void OnPlayerRemoved(HvxPlayer* player) { (void)player; }
  virtual void OnTextMessage(HvxPlayer* sender, const Core::String& text) {
    (void)sender;
    (void)text;
  }
  virtual void OnDataMessage(HvxPlayer* sender, std::uint32_t value, std::uint32_t size, const std::uint8_t* data) {
    (void)sender;
    (void)value;
    (void)size;
    (void)data;
  }

  static Game* GetInstance();

  // ---- Network game (reached from scripts) ------------------------------------------
  // Starts the network object as a client listening for sessions of this
  // game's network id.
  bool NetworkStart(const Core::String& networkId);
  bool HostNetworkGame(const Core::String& sessionName, const Core::String& playerName, const Core::String& password,
                       std::uint32_t maxPlayers);
  bool JoinNetworkGame(const Core::String& playerName, const HvxBroadcast& session, const Core::String& password);
  bool NetworkShutdown();
  bool IsNetworkGame() const;
  bool IsServer() const;
  std::uint32_t GetOnlineSessionsCount() const { return static_cast<std::uint32_t>(onlineSessions_.size()); }
  // Entry i, or null past the end.
  const HvxBroadcast* GetOnlineSession(std::uint32_t i) const;
  // The ports a network game uses (the advertisements' and the host's own,
  // 0 letting the system choose); 3000 and 0 unless changed.
  void SetNetworkPorts(std::uint16_t broadcastPort, std::uint16_t listenPort);
  // Maps the network object's messages onto the hooks; false without a game.
  static bool NetworkMessageCallback(NetMessage* message);

  // The network object and the calls above are the network library's
  // (Halvex_GameNetwork.cpp, the game's one file that knows the object's
  // class), which sits above the game's: it hands the game what making,
  // ending and asking the object take when the program starts. A game made
  // without it has no network object.
  struct NetworkPart {
    void (*create)(Game& game) = nullptr;
    void (*shutdown)(Game& game) = nullptr;
    void (*destroy)(Game& game) = nullptr;
    void (*rebuildSessions)(Game& game) = nullptr;
  };
  static void SetNetworkPart(const NetworkPart& part);
  // Hands the game the network library's part (at start-up).
  static void InstallNetworkPart();

  // ---- Engines and state ------------------------------------------------------
  Collision2D::CollisionEngine* GetCollisionEngine() const { return collisionEngine_; }
  Physics2D::PhysicsEngine* GetPhysicsEngine() const { return physicsEngine_; }
  ::Sound::SoundEngine* GetSoundEngine() const { return soundEngine_; }
  HvxNet* GetNetworkEngine() const { return network_; }
  GUI::HUD* GetHUD() const { return hud_; }
  Engine::SceneGraph* GetSceneGraph() const { return sceneGraph_.Get(); }
  LevelFactory* GetLevelFactory() const { return levelFactory_.Get(); }
  Level* GetCurrentLevel() const { return currentLevel_.Get(); }
  std::uint32_t GetCurrentLevelIndex() const { return fields_.currentLevelIndex; }
  std::uint32_t GetStartingLevelIndex() const { return fields_.startingLevelIndex; }
  std::uint32_t GetResolutionWidth() const { return fields_.resolutionWidth; }
  std::uint32_t GetResolutionHeight() const { return fields_.resolutionHeight; }
  const std::vector<HvxBroadcast>& GetOnlineSessions() const { return onlineSessions_; }

  void SetTitle(const Core::String& title);
  Core::String GetTitle();
  void SetIcon(const Core::String& file);
  Core::String GetIcon();

  // The executable's folder without a trailing separator; every resource
  // and save path starts with it.
  static Core::String GetDirectory();
  // Tests point the game at a temporary tree; an empty folder restores the
  // executable's.
  static void SetDirectoryForTesting(const Core::String& folder);
  static Core::String GetExecutableName();
  // The name less a trailing ".exe" (exactly that case).
  static Core::String GetExecutableNameNoExtension();

  // Clamped to 0 .. 10 before the sound engine takes it.
  void SetMasterVolume(float volume);
  float GetMasterVolume() const;

  void AddManagedObject(Core::Object* object, const Core::String& name);
  void AddCollisionAssets(Collision2D::CollisionActor* actor);
  std::vector<Collision2D::CollisionActor*> GetCollisionAssets() const { return collisionAssets_; }
  // Deletes every registered actor with its animations and their frames.
  void ReleaseCollisionAssets();

  // ---- Level switches (carried out at the start of the next update) --------------
  void GoToLevel(std::uint32_t index);
  void GoToLevel(const Core::String& name);
  void GoToNextLevel();
  void GoToPreviousLevel();
  void RestartLevel();
  bool IsLevelSwitchPending() const { return fields_.levelSwitchPending != 0; }
  // The tear-down of a switch without a new level, before a saved game is
  // read: no level exists afterwards, no switch is pending and object ids
  // start from 0 again.
  void PrepareForLoad();

  // ---- Saved games and replays (carried out at the start of the next update) ----
  // Requests; a later request of the same frame replaces an earlier one.
  // A name that is not a bare file name (empty, a separator, "..") is
  // refused, and every request is ignored during a network game: both
  // answer false.
  bool Save(const Core::String& name);
  bool Load(const Core::String& name);
  // The saved-game writer and reader. The reader expects the game torn
  // down (PrepareForLoad); when the stream does not hold together it marks
  // the stream failed and leaves no level.
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  // The saves folder's saved games (replay files hidden) and the names a
  // replay can be started with.
  void GetSavedGames(std::vector<Core::String>& out) const;
  void GetReplayFiles(std::vector<Core::String>& out) const;
  static Core::String GetSavesFolder();

  bool ReplayRecordingStart(const Core::String& name);
  void ReplayRecordingStop();
  bool ReplayStart(const Core::String& name);
  void ReplayStop();
  bool IsRecording() const { return fields_.recording != 0; }
  bool IsReplaying() const { return replaying_ != 0; }
  const std::vector<ReplayFrame>& GetReplayFrames() const { return replayFrames_; }

  // What the last carried-out file request came to.
  enum class FileResult : std::uint8_t {
    kNone,      // nothing carried out yet
    kDone,      // saved, loaded or written
    kMissing,   // the file could not be opened: nothing changed
    kRefused,   // the file did not hold together: the level was restarted
    kFailed,    // a save or replay file could not be written: the old one stays
  };
  FileResult GetLastFileResult() const { return lastFileResult_; }

  // The frame chain; RunFrame calls it with the previous frame's duration.
  // A step that is not accepted (IsAcceptedFrameStep) runs no frame.
  void Update(float dt);

  // The part of a frame that needs no window: the level's stages, the
  // physics step, the collision pass, the contacts, the network API and the
  // node refresh. game may be null (no hooks, the default collision rule).
  static void StepWorld(Level& level, float dt, Game* game);
  // The physics engine's contact-list callback; data is the game or null.
  static void ContactCallback(Physics2D::PhysicsEngine* engine, void* data);

  // One probe for the whole program, or null (the default).
  static void SetFrameProbe(FrameProbe* probe);
  static FrameProbe* GetFrameProbe();

  // ---- Drawing ----------------------------------------------------------------------
  // A run nobody watches (a dedicated server, a simulation, a test) draws
  // one frame in interval; the rest update as drawn ones do (nothing the
  // game's state depends on happens while drawing), draw and present nothing
  // and drop the screen objects the HUD queued. 1, the default, draws every
  // frame; 0 counts as 1. The program never changes it. The first update
  // after a change draws, and the first of each level switched to or loaded:
  // what a visit to a level draws does not hang on the frames before it.
  void SetDrawInterval(std::uint32_t interval);
  std::uint32_t GetDrawInterval() const { return drawInterval_; }
  // Whether the last update drew its frame.
  bool IsFrameDrawn() const { return frameDrawn_; }

protected:
  bool HasFrameToPresent() const override { return !frameUndrawn_; }

private:
  static void ContactsFromResults(Physics2D::PhysicsEngine* engine, Game* game);
  void TearDownLevel();
  void SwitchLevel();
  // The registered pictures something besides the registry and the last
  // switch's keep still holds.
  std::vector<Core::SmartPtr<Renderer::ITexture>> TexturesInUse() const;
  void RequestLevel(std::uint32_t index);
  void RebuildOnlineSessions();
  void CreateNetworkEngine();
  void DeleteNetworkEngine();
  // The network object as the framework's link (null without one).
  NetLink* GetNetworkLink() const { return networkLink_; }
  bool RequestFile(std::uint32_t request, const Core::String& name, Core::String& path);
  void CarryOutFileRequest();
  bool SaveTo(const Core::String& path);
  // Loads a saved game; false (and the level rebuilt when it was torn
  // down) when it could not be.
  bool LoadFrom(const Core::String& path);
  void RestartAfterFailedLoad(std::uint32_t levelIndex);
  void WriteReplayFile();
  bool ReadReplayFile();
  void PlayReplayFrame(float& dt);
  void RecordReplayFrame(float dt);
  void TakeFrameWheel();
  void PlayReplayWheel(const ReplayFrame& frame);
  // The live wheel is held back exactly while a replay plays.
  void HoldLiveWheel();

  LuaScript* script_ = nullptr;
  std::vector<Core::Object*> managedObjects_;
  std::vector<Core::String> managedObjectNames_;
  Core::SmartPtr<LevelFactory> levelFactory_;
  std::vector<HvxBroadcast> onlineSessions_;
  Core::SmartPtr<Engine::SceneGraph> sceneGraph_;
  Collision2D::CollisionEngine* collisionEngine_ = nullptr;
  Physics2D::PhysicsEngine* physicsEngine_ = nullptr;
  ::Sound::SoundEngine* soundEngine_ = nullptr;
  HvxNet* network_ = nullptr;
  NetLink* networkLink_ = nullptr;
  std::uint16_t networkBroadcastPort_ = 3000;
  std::uint16_t networkListenPort_ = 0;
  Core::SmartPtr<Level> currentLevel_;
  double lastTime_ = 0.0;
  // What a saved game keeps of the game itself.
  GameFields fields_;
  // Saved-game and replay requests: 0 none, 1 save, 2 load, 3 write replay
  // data, 4 start a replay.
  std::uint32_t fileRequest_ = 0;
  Core::String saveGamePath_;
  Core::String loadGamePath_;
  std::vector<Collision2D::CollisionActor*> collisionAssets_;
  // The pictures of the level left at the last switch or load, kept
  // loaded until the next one is over.
  std::vector<Core::SmartPtr<Renderer::ITexture>> retainedTextures_;
  // The actors a saved game made (freed by their own destructor).
  std::set<const Collision2D::CollisionActor*> loadedCollisionAssets_;
  // A loaded listener camera that no layer holds stays alive through this.
  Core::SmartPtr<Camera> loadedListener_;
  std::vector<ReplayFrame> replayFrames_;
  Core::String replayPath_;
  FileResult lastFileResult_ = FileResult::kNone;
  std::uint8_t replaying_ = 0;
  std::uint32_t replayFrameIndex_ = 0;
  // The wheel turns the listeners heard before this frame's update.
  std::vector<int> frameWheelTurns_;
  // The turns of the frame at replayFrameIndex_ were delivered already.
  bool replayWheelPlayed_ = false;
  GUI::HUD* hud_ = nullptr;
  bool shutDown_ = false;
  std::uint32_t drawInterval_ = 1;
  // Updates left before the next drawn one.
  std::uint32_t updatesToDraw_ = 0;
  bool frameDrawn_ = false;
  // This frame's update skipped its drawing: there is nothing to present.
  bool frameUndrawn_ = false;
};

}  // namespace Halvex
