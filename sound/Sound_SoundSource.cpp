/*
 * Carries one OpenAL source from creation through playing to deletion, and keeps its queue going
 * while it plays. Attach sorts the sound by its buffers into a kind, and that kind decides what
 * each Service pass does: watch for the end, drop an intro, or refill a stream. The playing mark
 * set by Play is what makes a pass look at a source at all. Public operations here take the
 * recursive source lock, while the private helpers count on it being held. OpenAL keeps an error
 * until it is read, so stale errors are cleared before the calls whose outcome is tested.
 */
#include "sound/Sound_SoundSource.h"

#include <vector>

#include "sound/Internal_AlError.h"
#include "sound/Internal_SourceLock.h"
#include "sound/Sound_SoundData.h"

namespace Sound {

using Internal::ClearError;
using Internal::NoError;

namespace {

// Serial numbers of created sources; raised only under a source lock.
std::uint32_t nextSourceId = 0;

}  // namespace

SoundSource::~SoundSource() {
  if (created_) Destroy();
}

// Members are written only after OpenAL has accepted everything, so a failed call leaves the
// object uncreated and free to try again.
bool SoundSource::Create(std::uint8_t relative, std::uint32_t looping) {
  SourceLock lock(lock_);
  if (!lock.Usable() || created_) return false;
  ALuint name = 0;
  ClearError();
  alGenSources(1, &name);
  if (!NoError()) return false;
  alSourcei(name, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  if (!NoError()) {
    // source_ does not hold this name yet, so nothing else would ever delete it.
    alDeleteSources(1, &name);
    ClearError();
    return false;
  }
  source_ = name;
  relative_ = relative != 0;
  // Reduced to 0 or 1 because the mark has eight bits: 256 stored directly would become 0 and lose
  // the looping.
  looping_ = looping ? 1 : 0;  // nothing attached yet: the mark alone
  id_ = ++nextSourceId;
  created_ = true;
  return true;
}

// 0 matches none of OpenAL's source states, so a failed read counts as neither playing nor paused.
ALint SoundSource::State() const {
  ALint state = 0;
  ClearError();
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return NoError() ? state : 0;
}

bool SoundSource::IsActive() const {
  SourceLock lock(lock_);
  if (!lock.Usable()) return false;
  ALint state = State();
  return state == AL_PLAYING || state == AL_PAUSED;
}

// The source is stopped before Rewind looks at its state, so the rewind refills the queue without
// starting playback again.
bool SoundSource::Stop() {
  ClearError();
  alSourceStop(source_);
  if (!NoError()) return false;
  playing_ = 0;
  if (kind_ == SourceKind::Streamed) return Rewind();
  return true;
}

// OpenAL refuses a count above the number of processed buffers. The returned names are dropped,
// since the sound data keeps its own list.
bool SoundSource::Unqueue(ALint count) {
  if (count <= 0) return true;
  std::vector<ALuint> names(static_cast<std::size_t>(count));
  ClearError();
  alSourceUnqueueBuffers(source_, count, names.data());
  return NoError();
}

bool SoundSource::Attach(SoundData* data) {
  if (!data) return Detach();
  SourceLock lock(lock_);
  if (!lock.Usable() || !created_) return false;
  if (!Stop()) return false;
  // The old sound must go first: a source cannot hold a fixed buffer and a queue together.
  if (data_ && !Detach()) return false;

  const std::vector<ALuint>& buffers = data->GetBuffers();
  if (buffers.empty()) return false;
  ClearError();
  if (buffers.size() == 1) {
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffers[0]));
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    if (!NoError()) return false;
    kind_ = SourceKind::Fixed;
  } else {
    // A looping queue never reports processed buffers, which the update
    // thread relies on; a fixed buffer attached before may have left it set.
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    alSourceQueueBuffers(source_, static_cast<ALsizei>(buffers.size()), buffers.data());
    if (!NoError()) return false;
    // Two buffers with a loop fraction of 0.25 make an intro and its loop; two buffers with
    // fraction 0, or four buffers, make a stream.
    kind_ = buffers.size() == 2 && data->GetLoopFraction() != 0.0f ? SourceKind::IntroLoop : SourceKind::Streamed;
  }
  // Set last, so buffers that OpenAL refused leave the source with no data.
  data_ = data;
  return true;
}

bool SoundSource::Detach() {
  SourceLock lock(lock_);
  if (!lock.Usable() || !created_) return false;
  // Stopping comes while the kind is still known, so a stream's data is rewound; OpenAL also
  // refuses to change the buffer of a playing or paused source.
  if (!Stop()) return false;
  kind_ = SourceKind::None;
  ClearError();
  alSourcei(source_, AL_BUFFER, 0);
  bool ok = NoError();
  data_ = nullptr;
  return ok;
}

bool SoundSource::Rewind() {
  SourceLock lock(lock_);
  if (!lock.Usable() || !created_) return false;
  // Read before the stop below, which would hide that the source has to be started again at the
  // end.
  bool wasPlaying = State() == AL_PLAYING;
  if (kind_ == SourceKind::Streamed && data_) {
    ClearError();
    alSourceStop(source_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    if (!NoError()) return false;
    // Zero means the source has not played since its queue was filled: stopping a source in its
    // initial state does nothing, and the queue already starts at the beginning.
    if (processed > 0) {
      data_->Rewind();
      if (!Unqueue(processed)) return false;
      ALint queued = 0;
      alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
      // A stopped source has processed everything, so the queue is empty
      // now; refilling a buffer that is still queued would fail.
      if (NoError() && queued == 0) {
        for (ALuint buffer : data_->GetBuffers()) {
          std::uint32_t bytes = 0;
          data_->Read(bytes);
          // A sound too short for all its buffers leaves the rest out of the queue: with data for
          // two of four, two are queued.
          if (bytes == 0) continue;
          if (!data_->FillBuffer(buffer, data_->GetSamples().data(), bytes)) return false;
          ClearError();
          alSourceQueueBuffers(source_, 1, &buffer);
          if (!NoError()) return false;
        }
      }
    }
  }
  ClearError();
  alSourceRewind(source_);
  if (!NoError()) return false;
  if (wasPlaying) return Play();
  return true;
}

bool SoundSource::Play() {
  SourceLock lock(lock_);
  if (!lock.Usable() || !created_) return false;
  ClearError();
  alSourcePlay(source_);
  if (!NoError()) return false;
  // From here on the service passes watch this source; they skip one without the mark.
  playing_ = 1;
  return true;
}

bool SoundSource::Destroy() {
  SourceLock lock(lock_);
  if (!lock.Usable() || !created_) return false;
  // The result is ignored, because the source is deleted whether or not it let go of its buffer
  // cleanly.
  Detach();
  ClearError();
  alDeleteSources(1, &source_);
  bool ok = NoError();
  source_ = 0;
  created_ = false;
  kind_ = SourceKind::None;
  playing_ = 0;
  return ok;
}

bool SoundSource::SetLooping(std::uint8_t looping) {
  SourceLock lock(lock_);
  if (!lock.Usable()) return false;
  // For the queued kinds only the mark changes, as the service routines read it to choose between
  // repeating and ending.
  if (kind_ == SourceKind::Fixed) {
    ClearError();
    alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (!NoError()) return false;
  }
  looping_ = looping;
  return true;
}

bool SoundSource::SetPosition(float x, float y, float z) {
  SourceLock lock(lock_);
  if (!lock.Usable()) return false;
  ClearError();
  alSource3f(source_, AL_POSITION, x, y, z);
  if (!NoError()) return false;
  position_[0] = x;
  position_[1] = y;
  position_[2] = z;
  return true;
}

void SoundSource::GetPosition(float& x, float& y, float& z) const {
  SourceLock lock(lock_);
  x = position_[0];
  y = position_[1];
  z = position_[2];
}

namespace {

// Shared by the gain, pitch and distance setters. The stored copy changes only once OpenAL has
// taken the value, so a refused one never shows in the getters.
bool SetFloat(PAL::MutexHandle mutex, ALuint source, ALenum parameter, float value, std::atomic<float>& stored) {
  SourceLock lock(mutex);
  if (!lock.Usable()) return false;
  ClearError();
  alSourcef(source, parameter, value);
  if (!NoError()) return false;
  stored = value;
  return true;
}

}  // namespace

bool SoundSource::SetGain(float gain) { return SetFloat(lock_, source_, AL_GAIN, gain, gain_); }
bool SoundSource::SetPitch(float pitch) { return SetFloat(lock_, source_, AL_PITCH, pitch, pitch_); }
bool SoundSource::SetReferenceDistance(float distance) {
  return SetFloat(lock_, source_, AL_REFERENCE_DISTANCE, distance, referenceDistance_);
}

// ---- Update-thread service ------------------------------------------------

void SoundSource::Service() {
  switch (kind_) {
    case SourceKind::Fixed: ServiceFixedEnd(); break;
    case SourceKind::IntroLoop:
      // Without looping the source simply runs out like a fixed one; it must
      // then lose its mark, or its owner would wait for ever.
      if (looping_) ServiceIntroLoop();
      else ServiceFixedEnd();
      break;
    case SourceKind::Streamed: ServiceStream(); break;
    case SourceKind::None: break;
  }
}

void SoundSource::ServiceFixedEnd() {
  if (!playing_) return;
  ALint state = State();
  if (state == AL_PLAYING || state == AL_PAUSED) return;
  ClearError();
  alSourceStop(source_);
  // If the stop fails the mark stays, and the next pass tries again.
  if (NoError()) playing_ = 0;
}

void SoundSource::ServiceIntroLoop() {
  if (!playing_ || !data_) return;
  ALint processed = 0;
  ClearError();
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  if (!NoError()) return;
  // The intro is done and the loop is playing. The intro must leave the queue before looping is
  // set, or both would repeat. A looping queue reports nothing processed, so later passes change
  // nothing here.
  if (processed == 1) {
    if (!Unqueue(1)) return;
    alSourcei(source_, AL_LOOPING, AL_TRUE);
  } else if (processed == 2) {
    // The pass came too late and both buffers ran out, so the source has stopped; the loop buffer
    // alone is queued again and started.
    if (!Unqueue(2)) return;
    ALuint loop = data_->GetBuffers()[1];
    alSourceQueueBuffers(source_, 1, &loop);
    alSourcei(source_, AL_LOOPING, AL_TRUE);
    alSourcePlay(source_);
  }
  ClearError();
}

void SoundSource::ServiceStream() {
  if (!playing_ || !data_) return;
  ALint processed = 0;
  ClearError();
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  if (!NoError()) return;
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    ClearError();
    alSourceUnqueueBuffers(source_, 1, &buffer);
    if (!NoError()) break;
    std::uint32_t bytes = 0;
    data_->Read(bytes);
    // The stream's end: a looping sound carries on from its start in this same buffer, which
    // leaves no gap.
    if (bytes == 0 && looping_) {
      data_->Rewind();
      data_->Read(bytes);
    }
    if (bytes == 0) continue;  // dropped: the stream has ended
    if (data_->FillBuffer(buffer, data_->GetSamples().data(), bytes)) {
      ClearError();
      alSourceQueueBuffers(source_, 1, &buffer);
      ClearError();
    }
  }

  ALint state = State();
  // Checked after the refill, so a source that ran dry can go on with the buffers just queued.
  if (state == AL_PLAYING || state == AL_PAUSED) return;
  ALint queued = 0;
  ClearError();
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  if (!NoError()) return;
  if (queued > 0) {
    alSourcePlay(source_);  // an underrun: the queue ran dry before a refill
    ClearError();
    return;
  }
  const std::vector<ALuint>& buffers = data_->GetBuffers();
  // Looping with an empty queue, for instance when looping was switched on after the last buffers
  // were dropped: the whole queue is built anew from the start.
  if (looping_) {
    data_->Rewind();
    for (ALuint buffer : buffers) {
      std::uint32_t bytes = 0;
      data_->Read(bytes);
      if (bytes == 0 || !data_->FillBuffer(buffer, data_->GetSamples().data(), bytes)) continue;
      ClearError();
      alSourceQueueBuffers(source_, 1, &buffer);
    }
    alSourcePlay(source_);
    ClearError();
    return;
  }
  // The end: queue the buffers again so that rewinding can refill them
  // from the start, ready for the next play.
  ClearError();
  alSourceQueueBuffers(source_, static_cast<ALsizei>(buffers.size()), buffers.data());
  // Stopping turns the newly queued buffers into processed ones, and Rewind refills only when it
  // finds some of those.
  alSourceStop(source_);
  ClearError();
  playing_ = 0;
  Rewind();
}

}  // namespace Sound
