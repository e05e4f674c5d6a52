#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/Halvex_JukeBox.h"

#include <algorithm>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "halvex/Halvex_GameFolder.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_ResourceNames.h"
#include "pal/PAL_System.h"
#include "sound/Sound_SoundEngine.h"

namespace Halvex {

HVX_REGISTER_CLASS(Playlist, "Halvex::Playlist")
HVX_REGISTER_CLASS(JukeBox, "Halvex::JukeBox")

namespace {

::Sound::SoundEngine* MusicEngine() { return Internal::Engines().sound; }

constexpr const char* kMusic = "Halvex::JukeBox music";
// Bounds on what a saved JukeBox may claim; each entry takes at least its
// u32 length (paths) or its one-byte object record (playlists).
constexpr std::uint32_t kMaxMusic = 4096;
constexpr std::uint32_t kMaxPlaylists = 4096;
constexpr std::uint32_t kMaxTracks = 1u << 16;

// The part of a music path that a saved game keeps: from the resources
// folder on, empty when the path has none.
Core::String ResourceRelativePath(const Core::String& path) {
  return Core::ToCoreString(PAL::ResourceRelativePart(std::string_view(path.data(), path.size())));
}

// The JukeBoxes and playlists whose Load is running on this thread. A
// stream may name any object it has begun to read, including one whose Load
// is still running further up; such an object has no counted owner yet and
// must not be released by a reader below it.
thread_local std::vector<const Core::Object*> loading;

class LoadingGuard {
public:
  explicit LoadingGuard(const Core::Object* object) { loading.push_back(object); }
  ~LoadingGuard() { loading.pop_back(); }
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;
};

bool IsLoading(const Core::Object* object) {
  for (const Core::Object* entry : loading) {
    if (entry == object) return true;
  }
  return false;
}

// The playlists that JukeBox records still being read on this thread have
// accepted but not yet counted. A stream may name one of them again from a
// record nested further down, which must leave it alone: the JukeBox above
// takes it, or lets it go, when its own record ends.
thread_local std::vector<const Core::Object*> claimed;

bool IsClaimed(const Core::Object* object) { return std::find(claimed.begin(), claimed.end(), object) != claimed.end(); }

// One JukeBox record's claims, given up together (at the latest when the
// record's reader leaves, however it leaves).
class PlaylistClaims {
public:
  PlaylistClaims() = default;
  ~PlaylistClaims() { Release(); }
  PlaylistClaims(const PlaylistClaims&) = delete;
  PlaylistClaims& operator=(const PlaylistClaims&) = delete;

  void Claim(const Core::Object* object) {
    claimed.push_back(object);
    ++count_;
  }
  // Records nest, so this record's claims are the last ones made.
  void Release() {
    claimed.resize(claimed.size() - count_);
    count_ = 0;
  }

private:
  std::size_t count_ = 0;
};

// An object a stream made that nothing took: it goes now instead of
// lingering unowned (a stray JukeBox could even keep music playing that
// nobody can stop).
void DiscardStray(Core::Object* object) {
  if (!object || object->GetReferenceCount() != 0 || IsLoading(object) || IsClaimed(object)) return;
  if (auto* box = dynamic_cast<JukeBox*>(object)) {
    box->StopMusic();
    box->StopMusic();  // the second stop lets go of the track still fading
  }
  Core::SmartPtr<Core::Object> last(object);
}

}  // namespace

// ---- Playlist ---------------------------------------------------------------------------

Playlist::Playlist() = default;

Playlist::Playlist(const Core::String& name, JukeBox* owner) : name_(name), owner_(owner) {}

Playlist::~Playlist() = default;

bool Playlist::AddTrack(const Core::String& path, std::int32_t repeatCount) {
  ::Sound::SoundData* data = owner_ ? owner_->FindMusic(path) : nullptr;
  if (!data) return false;
  tracks_.push_back(Track{path, data, repeatCount > 0 ? repeatCount : 0, 0});
  return true;
}

bool Playlist::SetTrackRepeatCount(std::uint32_t index, std::int32_t repeatCount) {
  Track* track = GetTrack(index);
  if (!track) return false;
  track->repeatCount = repeatCount > 0 ? repeatCount : 0;
  return true;
}

bool Playlist::AllPlayed() const {
  for (const Track& track : tracks_) {
    if (!track.played) return false;
  }
  return true;
}

void Playlist::ResetPlayed() {
  for (Track& track : tracks_) track.played = 0;
}

void Playlist::Save(Core::File& file) {
  file << name_;
  file.WriteObject(owner_);
  Core::WriteU32(file, static_cast<std::uint32_t>(tracks_.size()));
  for (const Track& track : tracks_) {
    file << track.path;
    Core::WriteI32(file, track.repeatCount);
  }
}

void Playlist::Load(Core::File& file) {
  LoadingGuard guard(this);
  file >> name_;
  // The owner is the JukeBox that is reading its playlists; any other names
  // music this playlist cannot use.
  JukeBox* owner = file.ReadObjectAs<JukeBox>();
  owner_ = IsLoading(owner) ? owner : nullptr;
  if (!owner_) DiscardStray(owner);
  tracks_.clear();
  const std::uint32_t count = file.ReadCount(kMaxTracks, 8);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    Core::String path;
    file >> path;
    const std::int32_t repeatCount = Core::ReadI32(file);
    if (!file.Failed()) AddTrack(path, repeatCount);
  }
}

// ---- JukeBox: construction and playlists ------------------------------------------------------

JukeBox::JukeBox() = default;

JukeBox::~JukeBox() {
  // A playlist may outlive its JukeBox through another reference.
  for (const auto& playlist : playlists_) {
    if (playlist->owner_ == this) playlist->owner_ = nullptr;
  }
}

int JukeBox::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "JukeBox"); }

::Sound::SoundData* JukeBox::FindMusic(const Core::String& path) const {
  for (::Sound::SoundData* data : music_) {
    if (data->GetName() == Core::ToStdString(path)) return data;
  }
  if (loadingMusic_) {
    for (::Sound::SoundData* data : *loadingMusic_) {
      if (data->GetName() == Core::ToStdString(path)) return data;
    }
  }
  return nullptr;
}

void JukeBox::SetMusicFiles(const std::vector<Core::String>& paths) { TakeMusic(LoadMusic(paths), paths); }

std::vector<::Sound::SoundData*> JukeBox::LoadMusic(const std::vector<Core::String>& paths) {
  ::Sound::SoundEngine* engine = MusicEngine();
  // Without a device no music loads, and no file is to blame for that.
  if (!engine || !engine->IsInitialized()) return {};
  std::vector<::Sound::SoundData*> music;
  for (const Core::String& path : paths) {
    ::Sound::SoundData* data = engine->LoadSound(path.c_str(), kStreamThreshold);
    if (data) {
      music.push_back(data);
    } else {
      Internal::ReportUnusableResource(kMusic, path, "cannot be loaded; it is left out of every playlist");
    }
  }
  return music;
}

void JukeBox::TakeMusic(const std::vector<::Sound::SoundData*>& music, const std::vector<Core::String>& paths) {
  music_.insert(music_.end(), music.begin(), music.end());
  currentPlaylist_ = nullptr;
  currentTrack_ = -1;
  repeatsDone_ = 0;
  Playlist* playlist = AddPlaylist("Default");
  for (const Core::String& path : paths) playlist->AddTrack(path);
  volume_ = 1.0f;
  ReleaseSource(currentSource_);
  ReleaseSource(fadingSource_);
  fadeTime_ = 0.0f;
  playing_ = 0;
  repeat_ = 0;
  shuffle_ = 0;
  fadeInRate_ = 0.0f;
  elapsed_ = 0.0f;
}

Playlist* JukeBox::AddPlaylist(const Core::String& name) {
  Core::SmartPtr<Playlist> playlist(new (__FILE__, __LINE__) Playlist(name, this));
  playlists_.push_back(playlist);
  if (!currentPlaylist_) currentPlaylist_ = playlist.Get();
  return playlist.Get();
}

Playlist* JukeBox::FindPlaylist(const Core::String& name) const {
  for (const auto& playlist : playlists_) {
    if (playlist->GetName() == name) return playlist.Get();
  }
  return nullptr;
}

bool JukeBox::SetCurrentPlaylist(const Core::String& name) {
  Playlist* found = FindPlaylist(name);
  if (!found) return false;
  StopMusic();
  currentTrack_ = -1;
  repeatsDone_ = 0;
  if (currentPlaylist_) currentPlaylist_->ResetPlayed();
  currentPlaylist_ = found;
  return true;
}

// ---- Sources ---------------------------------------------------------------------------------------

void JukeBox::ReleaseSource(::Sound::SoundSource*& source) {
  if (!source) return;
  if (::Sound::SoundEngine* engine = MusicEngine()) engine->DestroySource(source);
  source = nullptr;
}

void JukeBox::StartFadingOut(::Sound::SoundSource* source, float seconds) {
  ReleaseSource(fadingSource_);
  fadingSource_ = source;
  // With no time left the rate stays 0, which lets the next gain pass
  // release the source at once.
  fadeOutRate_ = source && seconds > 0.0f ? -source->GetGain() / seconds : 0.0f;
}

std::int32_t JukeBox::DrawUnplayedTrack() const {
  // The engine's own generator, never the C library's: the order must be the
  // same on every platform and every run.
  const std::uint32_t count = currentPlaylist_->GetTrackCount();
  for (;;) {
    const std::uint32_t index = static_cast<std::uint32_t>(Core::Rand()) % count;
    if (!currentPlaylist_->GetTrack(index)->played) return static_cast<std::int32_t>(index);
  }
}

// ---- Playing ------------------------------------------------------------------------------------------

bool JukeBox::PlayTrack(std::int32_t index) {
  if (!currentPlaylist_ || currentPlaylist_->GetTrackCount() == 0) return false;
  Playlist& playlist = *currentPlaylist_;
  if (playlist.AllPlayed()) playlist.ResetPlayed();
  std::int32_t chosen = 0;
  if (index >= 0 && static_cast<std::uint32_t>(index) < playlist.GetTrackCount()) {
    chosen = index;
  } else if (shuffle_) {
    chosen = DrawUnplayedTrack();
  }
  Playlist::Track& track = *playlist.GetTrack(static_cast<std::uint32_t>(chosen));
  track.played = 0;

  ::Sound::SoundSource* outgoing = currentSource_;
  currentSource_ = nullptr;
  StartFadingOut(outgoing, fadeTime_);
  // The stream of the track belongs to one source: never fade into itself.
  if (fadingSource_ && fadingSource_->GetSoundData() == track.soundData) ReleaseSource(fadingSource_);

  ::Sound::SoundEngine* engine = MusicEngine();
  if (!engine) return false;
  currentSource_ = engine->CreateSource(track.soundData, 1, 0);
  if (!currentSource_ || !engine->PlaySource(currentSource_)) {
    ReleaseSource(currentSource_);
    return false;
  }
  currentSource_->SetGain(0.0f);
  SetMusicVolume(volume_, fadeTime_);
  elapsed_ = 0.0f;
  currentTrack_ = chosen;
  repeatsDone_ = 0;
  playing_ = 1;
  return true;
}

void JukeBox::StopMusic() {
  ::Sound::SoundSource* outgoing = currentSource_;
  currentSource_ = nullptr;
  if (outgoing) {
    StartFadingOut(outgoing, fadeTime_);
  } else {
    ReleaseSource(fadingSource_);
  }
  if (currentPlaylist_) currentPlaylist_->ResetPlayed();
  repeatsDone_ = 0;
  playing_ = 0;
  elapsed_ = 0.0f;
  currentTrack_ = -1;
}

void JukeBox::SetMusicVolume(float volume, float fadeTime) {
  if (!currentSource_) return;
  volume_ = volume;
  fadeInRate_ = fadeTime != 0.0f ? (volume - currentSource_->GetGain()) / fadeTime : 0.0f;
}

void JukeBox::PauseMusic() {
  if (::Sound::SoundEngine* engine = MusicEngine(); engine && currentSource_) engine->PauseSource(currentSource_);
}

void JukeBox::RewindMusic() {
  if (::Sound::SoundEngine* engine = MusicEngine(); engine && currentSource_) engine->RewindSource(currentSource_);
  elapsed_ = 0.0f;
}

bool JukeBox::IsPlaying() const {
  ::Sound::SoundEngine* engine = MusicEngine();
  return engine && currentSource_ && engine->IsSourcePlaying(currentSource_);
}

float JukeBox::GetMusicVolume() const { return currentSource_ ? currentSource_->GetGain() : 0.0f; }

void JukeBox::NextTrack() {
  if (!currentPlaylist_) return;
  const std::int64_t next = static_cast<std::int64_t>(currentTrack_) + 1;
  if (next < currentPlaylist_->GetTrackCount()) PlayTrack(static_cast<std::int32_t>(next));
}

void JukeBox::PreviousTrack() {
  if (currentTrack_ - 1 >= 0) PlayTrack(currentTrack_ - 1);
}

// ---- The frame ----------------------------------------------------------------------------------------

void JukeBox::Update(float dt) {
  if (AdvanceTrack(dt)) UpdateGains(dt);
}

bool JukeBox::AdvanceTrack(float dt) {
  ::Sound::SoundEngine* engine = MusicEngine();
  if (!currentSource_ || !engine) {
    elapsed_ = 0.0f;
    return true;
  }
  const Playlist::Track* track =
      currentPlaylist_ && currentTrack_ >= 0 ? currentPlaylist_->GetTrack(static_cast<std::uint32_t>(currentTrack_))
                                             : nullptr;
  const bool willRepeat = track && track->repeatCount > repeatsDone_;

  // The engine's playing mark: set by a play, cleared when the source has
  // run out or was stopped. A paused source keeps it.
  if (!engine->GetSourcePlayingMark(currentSource_)) {
    if (!playing_) {
      ReleaseSource(currentSource_);
      return false;
    }
    if (willRepeat) {
      ++repeatsDone_;
      currentSource_->SetGain(volume_);
      engine->RewindSource(currentSource_);
      engine->PlaySource(currentSource_);
      elapsed_ = 0.0f;
      return false;
    }
    repeatsDone_ = 0;
    ReleaseSource(currentSource_);
    elapsed_ = 0.0f;
  } else {
    if (!engine->IsSourcePlaying(currentSource_) || !playing_) return true;
    elapsed_ += dt;
    ::Sound::SoundData* data = currentSource_->GetSoundData();
    const float remaining = static_cast<float>((data ? data->GetDuration() : 0.0) - elapsed_);
    if (willRepeat || fadeTime_ < remaining) return true;
    ::Sound::SoundSource* outgoing = currentSource_;
    currentSource_ = nullptr;
    StartFadingOut(outgoing, remaining);
    elapsed_ = 0.0f;
    repeatsDone_ = 0;
  }
  StartNextTrack();
  return true;
}

void JukeBox::StartNextTrack() {
  if (!currentPlaylist_) return;
  Playlist& playlist = *currentPlaylist_;
  const std::uint32_t count = playlist.GetTrackCount();
  if (count == 0) return;
  if (currentTrack_ >= 0) {
    if (Playlist::Track* finished = playlist.GetTrack(static_cast<std::uint32_t>(currentTrack_))) finished->played = 1;
  }
  if (playlist.AllPlayed()) {
    if (!repeat_) return;  // the playlist is over
    playlist.ResetPlayed();
  }
  std::int64_t next = shuffle_ ? DrawUnplayedTrack() : static_cast<std::int64_t>(currentTrack_) + 1;
  if (next >= count) {
    if (!repeat_) return;
    next = 0;
  }
  Playlist::Track& track = *playlist.GetTrack(static_cast<std::uint32_t>(next));
  if (fadingSource_ && fadingSource_->GetSoundData() == track.soundData) ReleaseSource(fadingSource_);

  ::Sound::SoundEngine* engine = MusicEngine();
  ::Sound::SoundSource* source = engine->CreateSource(track.soundData, 1, 0);
  if (!source || !engine->PlaySource(source)) {
    ReleaseSource(source);
    return;
  }
  currentSource_ = source;
  currentSource_->SetGain(0.0f);
  SetMusicVolume(volume_, fadeTime_);
  elapsed_ = 0.0f;
  currentTrack_ = static_cast<std::int32_t>(next);
}

void JukeBox::UpdateGains(float dt) {
  if (currentSource_) {
    if (fadeInRate_ == 0.0f) {
      currentSource_->SetGain(volume_);
    } else {
      float gain = currentSource_->GetGain() + fadeInRate_ * dt;
      if ((fadeInRate_ > 0.0f && gain >= volume_) || (fadeInRate_ < 0.0f && gain <= volume_)) gain = volume_;
      currentSource_->SetGain(gain);
    }
  }
  if (fadingSource_) {
    if (currentSource_ && currentSource_->GetSoundData() == fadingSource_->GetSoundData()) {
      ReleaseSource(fadingSource_);
    } else if (!(fadeOutRate_ < 0.0f)) {
      ReleaseSource(fadingSource_);
    } else {
      const float gain = fadingSource_->GetGain() + fadeOutRate_ * dt;
      fadingSource_->SetGain(gain);
      if (gain <= 0.0f) {
        fadeOutRate_ = 0.0f;
        ReleaseSource(fadingSource_);
      }
    }
  }
}

// ---- Saved state ------------------------------------------------------------------------------------------

void JukeBox::Save(Core::File& file) {
  Core::WriteU32(file, static_cast<std::uint32_t>(music_.size()));
  for (::Sound::SoundData* data : music_) file << ResourceRelativePath(Core::ToCoreString(data->GetName()));
  Core::WriteU32(file, static_cast<std::uint32_t>(playlists_.size()));
  for (const auto& playlist : playlists_) file.WriteObject(playlist.Get());
  file.WriteObject(currentPlaylist_);
  Core::WriteI32(file, currentTrack_);
  Core::WriteI32(file, repeatsDone_);
  Core::WriteU8(file, playing_);
  Core::WriteU8(file, repeat_);
  Core::WriteU8(file, shuffle_);
  Core::WriteF32(file, volume_);
  Core::WriteF32(file, fadeTime_);
  Core::WriteF32(file, fadeInRate_);
  Core::WriteF32(file, fadeOutRate_);
  Core::WriteF32(file, elapsed_);
  Core::WriteU8(file, IsPlaying() ? 1 : 0);
}

void JukeBox::Load(Core::File& file) {
  LoadingGuard guard(this);
  const std::uint32_t musicCount = file.ReadCount(kMaxMusic, 4);
  std::vector<Core::String> paths;
  for (std::uint32_t i = 0; i < musicCount && !file.Failed(); ++i) {
    Core::String saved;
    file >> saved;
    if (file.Failed()) break;
    // The saved part becomes a path under the game's folder; it must stay
    // below the resources folder.
    if (Internal::IsResourceRelativePath(saved)) {
      paths.push_back(GameFolder::Get() + saved);
    } else {
      Internal::ReportUnusableResource(kMusic, saved, "is not a path below the resources folder; it is left out");
    }
  }
  // The playlists' tracks name the music, so it is loaded first; it joins
  // this JukeBox, as everything else the record holds, only once the whole
  // record has been read.
  const std::vector<::Sound::SoundData*> music = LoadMusic(paths);
  loadingMusic_ = &music;
  std::vector<Playlist*> playlists;
  PlaylistClaims claims;
  const std::uint32_t playlistCount = file.ReadCount(kMaxPlaylists, 1);
  for (std::uint32_t i = 0; i < playlistCount && !file.Failed(); ++i) {
    // No count is taken before the playlist is accepted: a stream may name
    // an object that is still being read further up, which a count dropped
    // here would delete under its own reader.
    Playlist* playlist = file.ReadObjectAs<Playlist>();
    // A playlist plays this JukeBox's music only; one that names another
    // owner would hand out data this JukeBox does not know.
    if (!playlist || playlist->owner_ != this) {
      DiscardStray(playlist);
      continue;
    }
    playlists.push_back(playlist);
    claims.Claim(playlist);
  }
  // No count taken: the current playlist must be one of the list.
  Playlist* current = file.ReadObjectAs<Playlist>();
  const bool listed = std::find(playlists.begin(), playlists.end(), current) != playlists.end();
  if (!listed) DiscardStray(current);
  loadingMusic_ = nullptr;

  const std::int32_t currentTrack = Core::ReadI32(file);
  const std::int32_t repeatsDone = Core::ReadI32(file);
  const std::uint8_t playing = Core::ReadU8(file);
  const std::uint8_t repeat = Core::ReadU8(file);
  const std::uint8_t shuffle = Core::ReadU8(file);
  const float volume = Core::ReadF32(file);
  const float fadeTime = Core::ReadF32(file);
  const float fadeInRate = Core::ReadF32(file);
  const float fadeOutRate = Core::ReadF32(file);
  const float elapsed = Core::ReadF32(file);
  const std::uint8_t sounding = Core::ReadU8(file);
  claims.Release();
  if (file.Failed()) {
    // The playlists read go with the record (one the stream named twice
    // goes once).
    std::sort(playlists.begin(), playlists.end());
    playlists.erase(std::unique(playlists.begin(), playlists.end()), playlists.end());
    for (Playlist* playlist : playlists) DiscardStray(playlist);
    return;
  }
  // Loading adds a new "Default" before the saved playlists, the saved
  // "Default" among them: every save and load of a JukeBox leaves one more.
  TakeMusic(music, paths);
  for (Playlist* playlist : playlists) playlists_.emplace_back(playlist);
  if (listed) currentPlaylist_ = current;
  currentTrack_ = currentTrack;
  repeatsDone_ = repeatsDone;
  playing_ = playing ? 1 : 0;
  repeat_ = repeat ? 1 : 0;
  shuffle_ = shuffle ? 1 : 0;
  volume_ = volume;
  SetFadeTime(fadeTime);
  fadeInRate_ = fadeInRate;
  fadeOutRate_ = fadeOutRate;
  elapsed_ = elapsed;
  if (sounding == 1) PlayTrack(currentTrack_);
}

}  // namespace Halvex
