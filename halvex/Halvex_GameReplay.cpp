// Replays: a recording is a saved game at its start and the input and dt
// of every frame after it; a playback loads the one and feeds the others
// back, frame by frame, then returns to the state from before it. The
// mouse wheel is not a polled device: its turns reach the game's listeners
// from the message pump, so a recording keeps the turns they heard before
// each frame, and a playback holds the live wheel back and hands them the
// recorded turns at the same point of the frame.

#include <algorithm>
#include <cstdlib>

#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Internal_SavedGame.h"
#include "input/Input_FrameInput.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_InputSource.h"

namespace Halvex {

bool Game::ReplayRecordingStart(const Core::String& name) {
  if (replaying_ || !Internal::IsValidSaveName(name)) return false;
  fields_.recording = 1;
  replayFrames_.clear();
  replayPath_ = name;
  Save(name + Internal::kGameSavedSuffix);
  return true;
}

void Game::ReplayRecordingStop() {
  if (!fields_.recording || replaying_) return;
  fields_.recording = 0;
  if (IsNetworkGame()) return;
  fileRequest_ = Internal::kRequestWriteReplay;
  replayPath_ = GetSavesFolder() + "/" + replayPath_ + Internal::kReplayDataSuffix;
}

bool Game::ReplayStart(const Core::String& name) {
  if (!Internal::IsValidSaveName(name)) return false;
  replaying_ = 1;
  // Does nothing now that a replay plays: a recording in progress is
  // dropped unwritten.
  ReplayRecordingStop();
  replayFrames_.clear();
  Save(Internal::kReplayStartSave);
  Load(name + Internal::kGameSavedSuffix);
  if (!IsNetworkGame()) {
    fileRequest_ = Internal::kRequestStartReplay;
    replayPath_ = GetSavesFolder() + "/" + name + Internal::kReplayDataSuffix;
  }
  replayFrameIndex_ = 0;
  replayWheelPlayed_ = false;
  HoldLiveWheel();
  return true;
}

void Game::ReplayStop() {
  if (!replaying_) return;
  replaying_ = 0;
  HoldLiveWheel();
  Load(Internal::kReplayStartSave);
}

void Game::HoldLiveWheel() { PAL::SetWheelPlayback(replaying_ != 0); }

// At the start of an update, where nothing has run since the pump: the
// turns the pump handed out are this frame's to record, and a playback
// hands out its recorded ones here, before a level switch or a load can
// take the listeners away or bring new ones, as the pump did in the live
// run. The frame that starts a playback reads its data later in the same
// update; PlayReplayFrame delivers that frame's turns.
void Game::TakeFrameWheel() {
  PAL::TakeHeardWheelTurns(frameWheelTurns_);
  replayWheelPlayed_ = false;
  if (replaying_ && replayFrameIndex_ < replayFrames_.size()) {
    PlayReplayWheel(replayFrames_[replayFrameIndex_]);
    replayWheelPlayed_ = true;
  }
}

void Game::PlayReplayWheel(const ReplayFrame& frame) {
  for (int turn : WheelTurnsOf(frame)) PAL::DispatchPlayedWheel(turn);
}

void Game::WriteReplayFile() {
  Core::MemoryFile file;
  file.Reserve(static_cast<std::uint32_t>(std::min<std::size_t>(replayFrames_.size() * Internal::kIdleFrameBytes + 4, 1u << 24)));
  WriteReplayFrames(file, replayFrames_);
  lastFileResult_ = Internal::WriteFileAtomically(replayPath_, file.Bytes()) ? FileResult::kDone : FileResult::kFailed;
}

bool Game::ReadReplayFile() {
  replayFrames_.clear();
  std::vector<std::uint8_t> bytes;
  if (!Internal::ReadWholeFile(replayPath_, Internal::kMaxReplayBytes, bytes)) {
    lastFileResult_ = FileResult::kMissing;
    return false;
  }
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!ReadReplayFrames(file, replayFrames_)) {
    lastFileResult_ = FileResult::kRefused;
    return false;
  }
  return true;
}

void Game::PlayReplayFrame(float& dt) {
  Input::Keyboard* keyboard = GetKeyboard();
  Input::Mouse* mouse = GetMouse();
  // The stop key is the player's, read from this frame's poll. A poll the
  // reset wait ignored (a key held through the start's load) left the keys
  // as the last played frame set them, and a recorded press of the same key
  // must not end the playback.
  if (keyboard && !keyboard->IsLastPollIgnored() && keyboard->IsTriggered(static_cast<int>(keyboard->GetOption()))) {
    ReplayStop();
    keyboard->Reset();
    keyboard->EndResetWait();
    return;
  }
  // An empty recording (or a start that read no frames) ends at once.
  if (replayFrameIndex_ >= replayFrames_.size()) {
    ReplayStop();
    return;
  }
  const ReplayFrame& frame = replayFrames_[replayFrameIndex_];
  if (keyboard) {
    if (frame.keyboardChanged) {
      keyboard->SetFrameInput(frame.keyboard.events, frame.keyboard.states);
    } else {
      keyboard->Reset();
      keyboard->EndResetWait();
    }
  }
  // The mouse skips the wheel's notches: they are no buttons.
  if (mouse) mouse->SetFrameInput(frame.mouseRecord, frame.mouse.events, frame.mouse.states);
  if (!replayWheelPlayed_) PlayReplayWheel(frame);
  replayWheelPlayed_ = false;
  dt = frame.dt;
  if (++replayFrameIndex_ == replayFrames_.size()) ReplayStop();
}

// A frame stores what the game used: a poll that a reset wait ignored left
// the devices' lists as an earlier poll filled them, while the game saw no
// key or button down (the reset cleared them). Stored, those stale entries
// would press keys in the playback that the live run never saw.
void Game::RecordReplayFrame(float dt) {
  ReplayFrame frame;
  if (Input::Keyboard* keyboard = GetKeyboard(); keyboard && !keyboard->IsLastPollIgnored()) {
    frame.keyboardChanged = keyboard->GetFrameInput(frame.keyboard.events, frame.keyboard.states) ? 1 : 0;
  }
  if (!frame.keyboardChanged) frame.keyboard = ReplayInputBlock();
  if (Input::Mouse* mouse = GetMouse()) {
    const bool changed = mouse->GetFrameInput(frame.mouseRecord, frame.mouse.events, frame.mouse.states);
    // The record's position is the frame's own even during the wait.
    frame.mouseChanged = changed && !mouse->IsLastPollIgnored() ? 1 : 0;
  }
  if (!frame.mouseChanged) frame.mouse = ReplayInputBlock();
  // The wheel counts even while the mouse waits after a reset: the
  // listeners heard it.
  AppendWheelNotches(frameWheelTurns_, frame);
  frame.dt = dt;
  replayFrames_.push_back(std::move(frame));
}

void AppendWheelNotches(const std::vector<int>& turns, ReplayFrame& frame) {
  const std::size_t used = frame.mouse.events.size();
  const std::size_t room = used < Input::kMaxFrameInputEvents ? Input::kMaxFrameInputEvents - used : 0;
  std::vector<std::uint8_t> notches;
  // The frame's sum as the game's listener keeps it: in 16 bits that wrap.
  std::uint16_t heard = 0;
  bool fits = true;
  for (int delta : turns) {
    if (delta == 0) continue;
    const std::int64_t count = (std::llabs(static_cast<long long>(delta)) + kWheelNotch - 1) / kWheelNotch;
    heard = static_cast<std::uint16_t>(heard + static_cast<std::uint16_t>(delta));
    fits = fits && notches.size() + static_cast<std::size_t>(count) <= room;
    const std::uint8_t code = delta > 0 ? kReplayWheelForward : kReplayWheelBackward;
    if (fits) notches.insert(notches.end(), static_cast<std::size_t>(count), code);
  }
  if (!fits) {
    // Only the sum's sign reaches the player, and past 273 notches one way
    // the live sum has wrapped to the other sign (or to 0); a block's worth
    // of notches never wraps, so the notches kept go the way the wrapped
    // sum went, as many as it takes and as fit.
    const int sum = static_cast<std::int16_t>(heard);
    const std::size_t needed = static_cast<std::size_t>((std::abs(sum) + kWheelNotch - 1) / kWheelNotch);
    notches.assign(std::min(needed, room), sum > 0 ? kReplayWheelForward : kReplayWheelBackward);
  }
  if (notches.empty()) return;
  Input::KeyState notch;
  notch.pressed = notch.triggered = notch.down = 1;
  frame.mouseChanged = 1;
  frame.mouse.events.insert(frame.mouse.events.end(), notches.begin(), notches.end());
  frame.mouse.states.insert(frame.mouse.states.end(), notches.size(), notch);
}

std::vector<int> WheelTurnsOf(const ReplayFrame& frame) {
  std::vector<int> turns;
  for (std::uint8_t code : frame.mouse.events) {
    if (code == kReplayWheelForward) turns.push_back(kWheelNotch);
    if (code == kReplayWheelBackward) turns.push_back(-kWheelNotch);
  }
  return turns;
}

void WriteReplayFrames(Core::File& file, const std::vector<ReplayFrame>& frames) {
  // The last frame in memory is not written (it belongs to the frame the
  // stop was asked in); with no frame at all the count is 0, not -1.
  const std::uint32_t count = frames.empty() ? 0 : static_cast<std::uint32_t>(frames.size() - 1);
  Core::WriteU32(file, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ReplayFrame& frame = frames[i];
    Core::WriteU8(file, frame.keyboardChanged ? 1 : 0);
    if (frame.keyboardChanged) Input::WriteFrameInputBlock(file, frame.keyboard.events, frame.keyboard.states);
    Core::WriteU8(file, frame.mouseChanged ? 1 : 0);
    if (frame.mouseChanged) Input::WriteFrameInputBlock(file, frame.mouse.events, frame.mouse.states);
    Core::WriteI32(file, frame.mouseRecord.x);
    Core::WriteI32(file, frame.mouseRecord.y);
    Core::WriteF32(file, frame.dt);
  }
}

bool ReadReplayFrames(Core::File& file, std::vector<ReplayFrame>& frames) {
  frames.clear();
  // Every frame takes at least its 14 bytes, so the count cannot promise
  // more frames than the file holds.
  const std::uint32_t count = file.ReadCount(0xFFFFFFFFu, Internal::kIdleFrameBytes);
  frames.reserve(count);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    ReplayFrame frame;
    frame.keyboardChanged = Core::ReadU8(file) ? 1 : 0;
    if (frame.keyboardChanged && !Input::ReadFrameInputBlock(file, frame.keyboard.events, frame.keyboard.states)) break;
    frame.mouseChanged = Core::ReadU8(file) ? 1 : 0;
    if (frame.mouseChanged && !Input::ReadFrameInputBlock(file, frame.mouse.events, frame.mouse.states)) break;
    // The mouse has three buttons and the wheel two directions: any other
    // code names nothing and goes.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < frame.mouse.events.size(); ++k) {
      if (frame.mouse.events[k] > kReplayWheelBackward) continue;
      frame.mouse.events[kept] = frame.mouse.events[k];
      frame.mouse.states[kept] = frame.mouse.states[k];
      ++kept;
    }
    frame.mouse.events.resize(kept);
    frame.mouse.states.resize(kept);
    frame.mouseRecord.x = Core::ReadI32(file);
    frame.mouseRecord.y = Core::ReadI32(file);
    frame.dt = Core::ReadF32(file);
    if (!IsAcceptedFrameStep(frame.dt)) file.SetFailed();
    frames.push_back(std::move(frame));
  }
  if (file.Failed()) {
    frames.clear();
    return false;
  }
  return true;
}

}  // namespace Halvex
