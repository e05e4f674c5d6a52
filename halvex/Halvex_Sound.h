#pragma once
// A game object that plays one sound file. Sounds of one short file share
// the engine's loaded data; a file of kStreamThreshold data bytes or more
// is streamed, with data of its own per sound object. The engine source is
// made when the sound is played and given back at the first update after
// the sound has ended or was stopped.

#include <cstdint>

#include "core/Core_String.h"
#include "halvex/Halvex_GameObject.h"

namespace Sound {
class SoundData;
class SoundEngine;
class SoundSource;
}  // namespace Sound

namespace Halvex {

class Sound : public GameObject {
  HVX_DECLARE_CLASS(Sound)

public:
  // Sounds with this many data bytes or more are streamed.
  static constexpr std::uint32_t kStreamThreshold = 262144;

  // How the source is placed each frame.
  enum Mode : std::uint32_t {
    kListenerRelative = 0,  // heard the same wherever the listener is
    kAtListenerDepth = 1,   // at the object, at the listener camera's layer depth
    kAtOwnDepth = 2,        // at the object, at its own layer's depth
  };

  // A sound for the object streams; it has no data until Load.
  Sound();
  // Loads (or finds) the data of fileName, a full path. A file that cannot
  // be loaded leaves a silent sound and one line on stderr.
  Sound(const Core::String& fileName, std::uint32_t mode, float intensity, std::uint8_t looping, float loopFraction,
        std::uint8_t forceFixed);
  ~Sound() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Destroy() override;
  void NetworkSyncSend(Core::File& file) override;
  void NetworkSyncReceive(Core::File& file) override;
  void InternalUpdate(float dt) override;
  void Update(float dt) override;
  void ReleaseResources() override;
  void ApplyRenderState(float dt) override { (void)dt; }

  // Makes a source when there is none and plays it; with restart a playing
  // sound starts again from the beginning. False when the sound has no
  // data, and when it is already playing and restart is clear.
  bool Play(bool restart = false);
  bool Stop();
  bool Pause();
  bool Rewind();
  // What the device reports now: a sound ends in the device on the
  // device's own clock, which the game's frames do not follow.
  bool IsPlaying() const;
  // What the game asked for: set by Play, cleared by Stop, Pause and Rewind,
  // and for a sound that does not loop once the frames' time has run
  // through its length at its pitch. A saved game keeps this, so that one
  // frame always saves the same bytes.
  bool IsPlayRequested() const { return playRequested_ != 0; }

  // Negative volumes and pitches of 0 or less are ignored.
  void SetVolume(float volume);
  float GetVolume() const;
  void SetPitch(float pitch);
  float GetPitch() const;
  void SetLooping(bool looping);
  bool GetLooping() const { return looping_ != 0; }
  // The source's reference distance, applied at the next update.
  void SetIntensity(float intensity) { intensity_ = intensity; }
  float GetIntensity() const { return intensity_; }

  const Core::String& GetFileName() const { return fileName_; }
  std::uint32_t GetMode() const { return mode_; }
  float GetLoopFraction() const { return loopFraction_; }
  bool GetForceFixed() const { return forceFixed_ != 0; }
  ::Sound::SoundData* GetSoundData() const { return soundData_; }
  ::Sound::SoundSource* GetSource() const { return source_; }

private:
  // Finds or loads the data (unless withData is clear: a silent sound) and
  // takes the settings; the source is not touched.
  void LoadData(const Core::String& fileName, std::uint32_t mode, float intensity, std::uint8_t looping,
                float loopFraction, std::uint8_t forceFixed, bool withData = true);
  void DropSource();
  std::uint8_t PlayingFlag() const { return IsPlaying() ? 1 : 0; }

  // How the sound plays now: the tail of its saved record and its whole
  // network sync.
  struct Playback {
    float volume = 0.0f;
    float pitch = 0.0f;
    float intensity = 0.0f;
    std::uint8_t looping = 0;
    std::uint8_t playing = 0;
  };
  Playback CurrentPlayback() const { return {GetVolume(), GetPitch(), intensity_, looping_, PlayingFlag()}; }
  static void WritePlayback(Core::File& file, const Playback& playback);
  static Playback ReadPlayback(Core::File& file);

  ::Sound::SoundData* soundData_ = nullptr;
  ::Sound::SoundSource* source_ = nullptr;
  Core::String fileName_;
  std::uint8_t looping_ = 0;
  float loopFraction_ = 0.0f;
  std::uint32_t mode_ = kListenerRelative;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float intensity_ = 0.0f;
  std::uint8_t forceFixed_ = 0;
  std::uint8_t playRequested_ = 0;
  double playedSeconds_ = 0.0;  // frame time since the requested play began
};

}  // namespace Halvex
