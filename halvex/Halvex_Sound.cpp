/*
 * Plays one sound as a game object of the level. LoadData obtains the sound data from the engine,
 * Play creates a source for it when needed, and InternalUpdate places that source each frame and
 * gives it up once the engine no longer marks it as playing. Volume, pitch and looping are kept in
 * the object as well, so they outlast a source and are handed to the next one. The engine is
 * looked up again at each use, and without one the playing calls return false.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/Halvex_Sound.h"

#include <utility>

#include "core/Core_File.h"
#include "halvex/Halvex_GameFolder.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Internal_ResourceNames.h"
#include "halvex/script/Internal_ScriptHooks.h"
#include "sound/Sound_SoundEngine.h"

namespace Halvex {

HVX_REGISTER_CLASS(Sound, "Halvex::Sound")

namespace {

::Sound::SoundEngine* Engine() { return Internal::Engines().sound; }

constexpr const char* kWhat = "Halvex::Sound";

}  // namespace

Sound::Sound() = default;

Sound::Sound(const Core::String& fileName, std::uint32_t mode, float intensity, std::uint8_t looping,
             float loopFraction, std::uint8_t forceFixed) {
  LoadData(fileName, mode, intensity, looping, loopFraction, forceFixed);
}

// The base destructor only reaches the base's release, so the source goes
// here.
Sound::~Sound() { DropSource(); }

int Sound::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Sound"); }

// Sets source_ to null without destroying it, so a caller that may hold a source has to call
// DropSource first, as Load does. Volume and pitch go back to 1 here; other values must be set
// afterwards.
void Sound::LoadData(const Core::String& fileName, std::uint32_t mode, float intensity, std::uint8_t looping,
                     float loopFraction, std::uint8_t forceFixed, bool withData) {
  forceFixed_ = forceFixed;
  soundData_ = nullptr;
  // Without a device nothing loads, whatever the file holds: the game has
  // said once, as it started its sound, that it plays without, and no file
  // is to blame.
  ::Sound::SoundEngine* engine = withData ? Engine() : nullptr;
  if (engine && engine->IsInitialized()) {
    const char* name = fileName.c_str();
    soundData_ = engine->FindBuffer(name, loopFraction);
    if (!soundData_) {
      // LoadSound with the stream threshold is used only for a loop fraction of exactly 0 without
      // forceFixed. A fraction of 0.25, or forceFixed set, goes to LoadBuffer.
      soundData_ = loopFraction == 0.0f && !forceFixed ? engine->LoadSound(name, kStreamThreshold)
                                                        : engine->LoadBuffer(name, loopFraction);
    }
    if (!soundData_) Internal::ReportUnusableResource(kWhat, fileName, "cannot be loaded; the sound stays silent");
  }
  // The name comes from the data, not from the argument, and stays as it was when nothing was
  // loaded.
  if (soundData_) fileName_ = Core::ToCoreString(soundData_->GetName());
  loopFraction_ = loopFraction;
  intensity_ = intensity;
  looping_ = looping ? 1 : 0;
  mode_ = mode;
  volume_ = 1.0f;
  pitch_ = 1.0f;
  source_ = nullptr;
}

void Sound::DropSource() {
  if (!source_) return;
  if (::Sound::SoundEngine* engine = Engine()) engine->DestroySource(source_);
  source_ = nullptr;
}

// The clone gets its data through LoadData and has neither a source nor a play request, even if
// this sound is playing.
Core::Object* Sound::Clone() const {
  auto* clone = new (__FILE__, __LINE__) Sound(fileName_, mode_, intensity_, looping_, loopFraction_, forceFixed_);
  if (volume_ >= 0.0f) clone->volume_ = volume_;
  if (pitch_ > 0.0f) clone->pitch_ = pitch_;
  clone->SetName(GetName());
  clone->SetPosition(GetPosition());
  // The clone is a new sound with no script of its own: the source's
  // script hears of it.
  if (IsScriptEnabled()) Internal::CallScriptHook(GetLuaScript(), Internal::Hook::OnClone, const_cast<Sound*>(this));
  return clone;
}

// ---- Playing ---------------------------------------------------------------------

bool Sound::Play(bool restart) {
  ::Sound::SoundEngine* engine = Engine();
  if (!engine || !soundData_) return false;
  // Calling Play(false) while a request still stands keeps the time counted so far.
  if (!playRequested_ || restart) playedSeconds_ = 0.0;
  // Set before the source is made, so the request stands even if the engine gives none.
  playRequested_ = 1;
  if (!source_) {
    source_ = engine->CreateSource(soundData_, mode_ == kListenerRelative ? 1 : 0, looping_);
  } else if (restart) {
    engine->StopSource(source_);
  }
  if (!source_) return false;
  // A new source knows nothing of the stored settings, so they are applied on every Play.
  if (volume_ >= 0.0f) source_->SetGain(volume_);
  if (pitch_ > 0.0f) source_->SetPitch(pitch_);
  source_->SetLooping(looping_);
  return engine->PlaySource(source_);
}

// The request is withdrawn even when there is no source, so a later Save records the sound as not
// playing.
bool Sound::Stop() {
  playRequested_ = 0;
  ::Sound::SoundEngine* engine = Engine();
  return engine && source_ && engine->StopSource(source_);
}

bool Sound::Pause() {
  playRequested_ = 0;
  ::Sound::SoundEngine* engine = Engine();
  return engine && source_ && engine->PauseSource(source_);
}

bool Sound::Rewind() {
  playRequested_ = 0;  // a rewound source waits to be played again
  ::Sound::SoundEngine* engine = Engine();
  return engine && source_ && engine->RewindSource(source_);
}

bool Sound::IsPlaying() const {
  ::Sound::SoundEngine* engine = Engine();
  return engine && source_ && engine->IsSourcePlaying(source_);
}

void Sound::SetVolume(float volume) {
  // Written as a negation so that NaN is refused along with negative values; 0 is accepted.
  if (!(volume >= 0.0f)) return;
  volume_ = volume;
  if (source_) source_->SetGain(volume);
}

float Sound::GetVolume() const { return source_ ? source_->GetGain() : volume_; }

void Sound::SetPitch(float pitch) {
  // Unlike the volume, a pitch of 0 is refused too.
  if (!(pitch > 0.0f)) return;
  pitch_ = pitch;
  if (source_) source_->SetPitch(pitch);
}

float Sound::GetPitch() const { return source_ ? source_->GetPitch() : pitch_; }

void Sound::SetLooping(bool looping) {
  looping_ = looping ? 1 : 0;
  if (source_) source_->SetLooping(looping_);
}

// ---- Lifetime and the frame -----------------------------------------------------------

void Sound::Destroy() {
  GameObject::Destroy();
  Stop();
}

void Sound::ReleaseResources() {
  // The engine frees every source and all data when the level goes; a
  // released sound must not keep pointers into them.
  DropSource();
  soundData_ = nullptr;
  playRequested_ = 0;
  GameObject::ReleaseResources();
}

void Sound::Update(float dt) { GameObject::Update(dt); }

void Sound::InternalUpdate(float dt) {
  GameObject::InternalUpdate(dt);
  Update(dt);
  // Ends the request of a sound that has run its length, with or without a source. With a duration
  // of 3 s, pitch 1.5 and frames of 0.5 s, each frame adds 0.75, so the fourth clears it. A
  // looping sound has no such end.
  if (playRequested_ && !looping_ && soundData_) {
    playedSeconds_ += static_cast<double>(dt) * static_cast<double>(pitch_);
    if (playedSeconds_ >= soundData_->GetDuration()) playRequested_ = 0;
  }
  if (!source_) return;
  // Repeated each frame because NetworkSyncReceive changes intensity_ without touching the source.
  source_->SetReferenceDistance(intensity_);
  // A listener-relative source matches neither branch, so its position is left alone.
  if (mode_ == kAtListenerDepth) {
    source_->SetPosition(GetPositionX(), GetPositionY(), Camera::GetListenerDepth());
  } else if (mode_ == kAtOwnDepth) {
    Layer* layer = GetLayer();
    source_->SetPosition(GetPositionX(), GetPositionY(), layer ? layer->GetZOrder() : 0.0f);
  }
  ::Sound::SoundEngine* engine = Engine();
  if (engine && !engine->GetSourcePlayingMark(source_)) DropSource();
}

// ---- Saved state ----------------------------------------------------------------------

void Sound::WritePlayback(Core::File& file, const Playback& playback) {
  Core::WriteF32(file, playback.volume);
  Core::WriteF32(file, playback.pitch);
  Core::WriteF32(file, playback.intensity);
  Core::WriteU8(file, playback.looping);
  Core::WriteU8(file, playback.playing);
}

// Must read in the order WritePlayback writes, for saves and network records alike. It doesn't
// check for failure: callers test the file before using the result.
Sound::Playback Sound::ReadPlayback(Core::File& file) {
  Playback playback;
  playback.volume = Core::ReadF32(file);
  playback.pitch = Core::ReadF32(file);
  playback.intensity = Core::ReadF32(file);
  playback.looping = Core::ReadU8(file);
  playback.playing = Core::ReadU8(file);
  return playback;
}

void Sound::Save(Core::File& file) {
  SaveGameObjectPart(file);
  // Load puts the sounds folder in front of this name and accepts only a bare file name.
  file << Core::GetFileName(fileName_);
  Core::WriteU32(file, mode_);
  Core::WriteF32(file, loopFraction_);
  Core::WriteU8(file, forceFixed_);
  Playback playback = CurrentPlayback();
  // A save stores whether playing was asked for, in place of the value CurrentPlayback gives.
  playback.playing = playRequested_;
  WritePlayback(file, playback);
  SaveScriptPart(file);
}

void Sound::Load(Core::File& file) {
  GameObjectPart part;
  ReadGameObjectPart(file, part);
  Core::String name;
  file >> name;
  const std::uint32_t mode = Core::ReadU32(file);
  const float loopFraction = Core::ReadF32(file);
  const std::uint8_t forceFixed = Core::ReadU8(file);
  const Playback playback = ReadPlayback(file);
  // Everything up to here went into locals, so a failed read leaves the sound unchanged.
  if (file.Failed()) return;
  const auto [volume, pitch, intensity, looping, playing] = playback;

  CommitGameObjectPart(std::move(part));
  DropSource();
  if (Internal::IsBareFileName(name)) {
    LoadData(GameFolder::Get() + "\\Resources\\Sounds\\" + name, mode, intensity, looping, loopFraction,
             forceFixed);
  } else {
    // The name becomes part of a path: anything but a plain file name could
    // reach outside the sounds folder.
    Internal::ReportUnusableResource(kWhat, name, "is not a plain file name; the sound stays silent");
    // Passing false keeps the settings but loads no data, so Play returns false.
    LoadData(Core::String(), mode, intensity, looping, loopFraction, forceFixed, false);
  }
  // Has to follow LoadData, which resets both to 1; an invalid saved value leaves that 1 in place.
  if (volume >= 0.0f) volume_ = volume;
  if (pitch > 0.0f) pitch_ = pitch;
  // The record holds no playing position, so the sound starts over on a new source.
  if (playing) Play(false);
  LoadScriptPart(file);
}

// ---- Network records ---------------------------------------------------------------------

void Sound::NetworkSyncSend(Core::File& file) {
  GameObject::NetworkSyncSend(file);
  WritePlayback(file, CurrentPlayback());
}

void Sound::NetworkSyncReceive(Core::File& file) {
  GameObject::NetworkSyncReceive(file);
  const Playback playback = ReadPlayback(file);
  if (file.Failed()) return;
  const auto [volume, pitch, intensity, looping, playing] = playback;
  // The setters also reach a source that is already playing, and ignore an invalid volume or
  // pitch.
  SetLooping(looping != 0);
  intensity_ = intensity;
  SetVolume(volume);
  SetPitch(pitch);
  if (playing) {
    // A sound already playing is left to run, since Play(true) would start it over with every
    // record received.
    if (!IsPlaying()) Play(true);
  } else {
    Stop();
  }
}

}  // namespace Halvex
