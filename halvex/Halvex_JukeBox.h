#pragma once
// The engine's music player. A JukeBox loads a set of music files through
// the sound engine, groups them into named playlists and plays the tracks
// of the current playlist one after another, with a repeat count per
// track, playlist repeat, shuffle, a target volume and a cross-fade between
// consecutive tracks. A level may own one and updates it once per frame.
//
// The JukeBox makes and releases its sources through the sound engine and
// never deletes them itself; whoever lets a JukeBox go stops its music
// first (the engine frees every source at a level switch anyway).

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Sound {
class SoundData;
class SoundSource;
}  // namespace Sound

namespace Halvex {

class JukeBox;

class Playlist : public Core::Object {
  HVX_DECLARE_CLASS(Playlist)

public:
  struct Track {
    Core::String path;  // as the owner loaded it
    ::Sound::SoundData* soundData = nullptr;
    std::int32_t repeatCount = 0;  // extra plays in a row
    std::uint8_t played = 0;       // finished in the current pass
  };

  Playlist();
  Playlist(const Core::String& name, JukeBox* owner);
  ~Playlist() override;

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Adds the owner's loaded music of that path; false (nothing added) when
  // the owner has none. A negative repeat count becomes 0.
  bool AddTrack(const Core::String& path, std::int32_t repeatCount = 0);
  bool SetTrackRepeatCount(std::uint32_t index, std::int32_t repeatCount);

  // True also for a playlist without tracks.
  bool AllPlayed() const;
  void ResetPlayed();

  const Core::String& GetName() const { return name_; }
  JukeBox* GetOwner() const { return owner_; }
  std::uint32_t GetTrackCount() const { return static_cast<std::uint32_t>(tracks_.size()); }
  Track* GetTrack(std::uint32_t index) { return index < tracks_.size() ? &tracks_[index] : nullptr; }
  const Track* GetTrack(std::uint32_t index) const { return index < tracks_.size() ? &tracks_[index] : nullptr; }

private:
  friend class JukeBox;

  std::vector<Track> tracks_;
  Core::String name_;
  JukeBox* owner_ = nullptr;  // no count: the owner holds the playlist
};

class JukeBox : public Core::Object {
  HVX_DECLARE_CLASS(JukeBox)

public:
  // Music whose decoded data reaches this many bytes is streamed.
  static constexpr std::uint32_t kStreamThreshold = 262144;

  JukeBox();
  ~JukeBox() override;

  int PushToScript(lua_State* state) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Loads the music (a file that cannot be loaded is left out, with one
  // line on stderr) and adds the playlist "Default" of every loaded file,
  // which becomes current. A second call adds to the music and makes
  // another "Default".
  void SetMusicFiles(const std::vector<Core::String>& paths);
  // Names need not be unique; the first playlist added becomes current.
  Playlist* AddPlaylist(const Core::String& name);
  Playlist* FindPlaylist(const Core::String& name) const;
  // Stops the music and makes the playlist current without playing it.
  bool SetCurrentPlaylist(const Core::String& name);
  // A valid index plays that track; any other picks the first (or, with
  // shuffle, an unplayed one at random).
  bool PlayTrack(std::int32_t index);
  void StopMusic();
  // Only while a track has a source: the volume becomes the target, reached
  // over fadeTime seconds (at once for 0).
  void SetMusicVolume(float volume, float fadeTime);
  // Once per frame with the frame's seconds.
  void Update(float dt);

  // ---- What the script table offers beside the above ---------------------
  // Pauses the current track; there is no resume (PlayTrack starts over).
  void PauseMusic();
  void RewindMusic();
  // A current source exists and is playing.
  bool IsPlaying() const;
  // The current source's present gain (not the target); 0 without one.
  float GetMusicVolume() const;
  void SetRepeat(bool repeat) { repeat_ = repeat ? 1 : 0; }
  bool GetRepeat() const { return repeat_ != 0; }
  void SetShuffle(bool shuffle) { shuffle_ = shuffle ? 1 : 0; }
  bool GetShuffle() const { return shuffle_ != 0; }
  // Negative times become 0.
  void SetFadeTime(float seconds) { fadeTime_ = seconds > 0.0f ? seconds : 0.0f; }
  float GetFadeTime() const { return fadeTime_; }
  std::int32_t GetCurrentTrack() const { return currentTrack_; }
  void NextTrack();
  void PreviousTrack();

  // ---- State ------------------------------------------------------------------
  const std::vector<::Sound::SoundData*>& GetMusic() const { return music_; }
  // The first loaded music of exactly that path, or null.
  ::Sound::SoundData* FindMusic(const Core::String& path) const;
  std::uint32_t GetPlaylistCount() const { return static_cast<std::uint32_t>(playlists_.size()); }
  Playlist* GetPlaylist(std::uint32_t index) const {
    return index < playlists_.size() ? playlists_[index].Get() : nullptr;
  }
  Playlist* GetCurrentPlaylist() const { return currentPlaylist_; }
  ::Sound::SoundSource* GetCurrentSource() const { return currentSource_; }
  ::Sound::SoundSource* GetFadingSource() const { return fadingSource_; }
  std::int32_t GetRepeatsDone() const { return repeatsDone_; }
  bool GetPlayingFlag() const { return playing_ != 0; }
  float GetVolume() const { return volume_; }
  float GetFadeInRate() const { return fadeInRate_; }
  float GetFadeOutRate() const { return fadeOutRate_; }
  float GetElapsed() const { return elapsed_; }

private:
  // The music of those paths as the music engine loads it; a path that
  // cannot be loaded is reported and left out.
  static std::vector<::Sound::SoundData*> LoadMusic(const std::vector<Core::String>& paths);
  // SetMusicFiles once the music is loaded: it joins the list, and the
  // player starts over on a new "Default" playlist of the paths.
  void TakeMusic(const std::vector<::Sound::SoundData*>& music, const std::vector<Core::String>& paths);
  void ReleaseSource(::Sound::SoundSource*& source);
  // The fading source (if any) goes; the given one fades out in its place
  // at -gain / seconds per second (released at the next update for 0).
  void StartFadingOut(::Sound::SoundSource* source, float seconds);
  // An unplayed track of the current playlist, drawn with the engine's
  // generator; some track must be unplayed.
  std::int32_t DrawUnplayedTrack() const;
  // Phase 1 of Update: answers whether phase 2 runs in this frame.
  bool AdvanceTrack(float dt);
  void StartNextTrack();
  void UpdateGains(float dt);

  std::vector<::Sound::SoundData*> music_;
  // While Load reads the playlists: the record's music, which the tracks
  // name before it joins music_.
  const std::vector<::Sound::SoundData*>* loadingMusic_ = nullptr;
  std::vector<Core::SmartPtr<Playlist>> playlists_;
  Playlist* currentPlaylist_ = nullptr;
  std::int32_t currentTrack_ = -1;
  std::int32_t repeatsDone_ = 0;
  ::Sound::SoundSource* currentSource_ = nullptr;
  ::Sound::SoundSource* fadingSource_ = nullptr;
  std::uint8_t playing_ = 0;
  std::uint8_t repeat_ = 0;
  std::uint8_t shuffle_ = 0;
  float volume_ = 1.0f;
  float fadeTime_ = 0.0f;
  float fadeInRate_ = 0.0f;
  float fadeOutRate_ = 0.0f;
  float elapsed_ = 0.0f;
};

}  // namespace Halvex
