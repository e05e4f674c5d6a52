#pragma once
// One OpenAL source and the sound data it plays. Sources live in the
// engine's list; every operation holds the engine's (recursive) source lock
// so the update thread never sees a half-changed source.

#include <AL/al.h>

#include <atomic>
#include <cstdint>

#include "pal/PAL_ThreadManager.h"

namespace Sound {

class SoundData;
class SoundEngine;

enum class SourceKind : std::uint32_t { None = 0, Fixed = 1, IntroLoop = 2, Streamed = 3 };

class SoundSource {
public:
  explicit SoundSource(PAL::MutexHandle lock = nullptr) : lock_(lock) {}
  ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  bool Create(std::uint8_t relative, std::uint32_t looping);
  bool Attach(SoundData* data);
  bool Detach();
  bool Rewind();
  bool Play();
  // Detach, then the OpenAL source is deleted.
  bool Destroy();

  bool SetLooping(std::uint8_t looping);
  std::uint8_t GetLooping() const { return looping_.load(); }
  bool SetPosition(float x, float y, float z);
  void GetPosition(float& x, float& y, float& z) const;
  bool SetGain(float gain);
  float GetGain() const { return gain_.load(); }
  bool SetPitch(float pitch);
  float GetPitch() const { return pitch_.load(); }
  bool SetReferenceDistance(float distance);
  float GetReferenceDistance() const { return referenceDistance_.load(); }
  // OpenAL says playing or paused.
  bool IsActive() const;

  bool IsCreated() const { return created_; }
  SourceKind GetKind() const { return kind_; }
  std::uint32_t GetId() const { return id_; }
  bool IsRelative() const { return relative_; }
  // The engine's own mark: set by a successful play, cleared by stops and
  // by the update thread when the source has run out.
  std::uint8_t GetPlayingMark() const { return playing_.load(); }
  ALuint GetALSource() const { return source_; }
  SoundData* GetSoundData() const { return data_; }

private:
  friend class SoundEngine;

  // alSourceStop; the mark cleared, a streamed source rewound.
  bool Stop();
  bool Unqueue(ALint count);
  // AL_SOURCE_STATE, or 0 when it cannot be read.
  ALint State() const;
  // The update thread's service of this source (lock held by the caller).
  void Service();
  void ServiceFixedEnd();
  void ServiceIntroLoop();
  void ServiceStream();

  PAL::MutexHandle lock_;
  bool created_ = false;
  SourceKind kind_ = SourceKind::None;
  std::uint32_t id_ = 0;
  float position_[3] = {0.0f, 0.0f, 0.0f};
  bool relative_ = false;
  std::atomic<std::uint8_t> looping_{0};
  std::atomic<std::uint8_t> playing_{0};
  std::atomic<float> gain_{1.0f};
  std::atomic<float> pitch_{1.0f};
  std::atomic<float> referenceDistance_{0.0f};
  ALuint source_ = 0;
  SoundData* data_ = nullptr;
};

}  // namespace Sound
