/*
 * Runs the OpenAL device and context, the sources that play in it and the sound data they play.
 * Initialize makes the locks and starts the update thread before it opens the device; Shutdown
 * stops the thread first and closes the device last. The thread services the sources once per
 * period while the game creates, plays and loads, and the two sides keep apart through the
 * recursive source lock. Loaded sounds belong to the engine, and sources must be gone before the
 * buffers they play are deleted. Failures come back as false or null.
 */
#include "sound/Sound_SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Core_Memory.h"
#include "sound/Internal_AlError.h"
#include "sound/Internal_SourceLock.h"

namespace Sound {

using Internal::ClearError;
using Internal::NoError;

namespace {

// OpenAL answers null when it has no string to give, which becomes an empty string here.
std::string ALString(ALenum which) {
  const ALchar* text = alGetString(which);
  return text ? std::string(text) : std::string();
}

// Seconds of audio per streaming buffer chosen by LoadSound.
constexpr float kStreamSeconds = 0.5f;
// Two buffers with a loop fraction of 0 are what IsStreamed takes for a stream. At half a second
// each, about one second of sound is queued ahead.
constexpr std::uint32_t kStreamBuffers = 2;

}  // namespace

SoundEngine::SoundEngine() {
  ListDevices();
  LoadVorbisFunctions();
}

// Sound data goes before the decoder table is cleared, because closing an open Ogg stream calls
// the table's clear function. After a Shutdown the lists are already empty and the locks are gone.
SoundEngine::~SoundEngine() {
  Shutdown();
  ReleaseSoundData();
  ClearVorbisFunctions();
  DestroyAllSources();
  deviceNames_.clear();
}

void SoundEngine::ListDevices() {
  const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  const ALCchar* fallback = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  std::string defaultName = fallback ? fallback : "";
  // The list is a run of NUL-terminated names ended by an empty one.
  for (const ALCchar* name = list; name && *name; name += std::strlen(name) + 1) {
    if (defaultName == name) defaultDevice_ = static_cast<std::uint32_t>(deviceNames_.size());
    deviceNames_.emplace_back(name);
  }
}

// Null brings back the built-in backend. The backend is asked during Initialize, so a change made
// later waits for the next one.
void SoundEngine::SetDeviceBackend(DeviceBackend* backend) { backend_ = backend ? backend : &defaultBackend_; }

// ---- Initialisation and shutdown ------------------------------------------

bool SoundEngine::StartUpdateThread() {
  // Cleared before the thread starts; left over from an earlier run, it would end the wait in
  // StopUpdateThread at once.
  threadExited_ = false;
  updateThread_ = threads_.CreateThread(&SoundEngine::UpdateThread, nullptr, this,
                                        PAL::ThreadManager::GetNormalPriority(), false);
  return updateThread_ != nullptr;
}

void SoundEngine::StopUpdateThread() {
  if (!updateThread_) return;
  // Taken before the stop request. The thread sets threadExited_ and signals under this same lock,
  // so the signal cannot fall between the check and the wait.
  PAL::ThreadManager::LockMutex(exitLock_);
  threads_.StopThread(updateThread_, false);
  // A predicate, not a bare wait: a spurious wake-up must not let the
  // synchronisation objects be destroyed under the running thread.
  while (!threadExited_) {
    if (!PAL::ThreadManager::WaitCondition(exitSignal_, exitLock_)) break;
  }
  PAL::ThreadManager::UnlockMutex(exitLock_);
  // The signal comes from inside the run function; wait until the thread
  // has really left it and the manager has unregistered it.
  while (threads_.GetThreadCount() > 0) PAL::ThreadManager::Sleep(1);
  updateThread_ = nullptr;
}

// The update thread must have ended by now. With the handles null, a later SourceLock takes
// nothing: operations that ask for Held refuse, those that ask for Usable go on.
void SoundEngine::DestroySyncObjects() {
  threads_.DestroyCondition(exitSignal_);
  threads_.DestroyMutex(exitLock_);
  threads_.DestroyMutex(sourceLock_);
  exitSignal_ = nullptr;
  exitLock_ = nullptr;
  sourceLock_ = nullptr;
}

bool SoundEngine::Initialize(std::int32_t deviceIndex, std::uint32_t periodMs) {
  if (initialized_) return false;
  period_ = periodMs;
  // Recursive: engine operations hold it while calling source operations,
  // which take it themselves when the game calls them directly.
  sourceLock_ = threads_.CreateMutex(PTHREAD_MUTEX_RECURSIVE);
  exitLock_ = threads_.CreateMutex(PTHREAD_MUTEX_NORMAL);
  exitSignal_ = threads_.CreateCondition();
  if (!sourceLock_ || !exitLock_ || !exitSignal_) {
    DestroySyncObjects();
    return false;
  }
  // The thread can make passes before there is a device. sources_ is still empty then, so such a
  // pass makes no OpenAL call.
  if (!StartUpdateThread()) {
    DestroySyncObjects();
    return false;
  }

  // Takes back what exists so far. A context must not be current when it is destroyed, and a
  // device closes after its context.
  auto fail = [this]() {
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    if (device_) {
      alcCloseDevice(device_);
      device_ = nullptr;
    }
    StopUpdateThread();
    DestroySyncObjects();
    return false;
  };

  const char* name = nullptr;
  // An index outside the list means the default device: with three names, 2 picks the last, while
  // 3 and -1 pick the default. With no names at all the backend gets null.
  if (deviceIndex >= 0 && static_cast<std::size_t>(deviceIndex) < deviceNames_.size()) {
    name = deviceNames_[static_cast<std::size_t>(deviceIndex)].c_str();
  } else if (defaultDevice_ < deviceNames_.size()) {
    name = deviceNames_[defaultDevice_].c_str();
  }
  device_ = backend_->OpenDevice(name);
  if (!device_) return fail();
  context_ = alcCreateContext(device_, backend_->ContextAttributes());
  if (!context_) return fail();
  if (!alcMakeContextCurrent(context_)) return fail();

  {
    SourceLock lock(sourceLock_);
    if (lock.Held()) {
      sources_.emplace_back(sourceLock_);
      if (!sources_.back().Create(1, 0)) {
        sources_.pop_back();
        return fail();
      }
      defaultSource_ = &sources_.back();
    }
    ClearError();
    speedOfSound_ = alGetFloat(AL_SPEED_OF_SOUND);
    // An unanswered query leaves 0 and does not fail the start.
    if (!NoError()) speedOfSound_ = 0.0f;
  }
  // A new context begins with OpenAL's own model, so the one kept here is set again, also when the
  // engine starts anew after a Shutdown.
  SetDistanceModel(distanceModel_);
  {
    SourceLock lock(sourceLock_);
    vendor_ = ALString(AL_VENDOR);
    version_ = ALString(AL_VERSION);
    renderer_ = ALString(AL_RENDERER);
    ClearError();
  }
  initialized_ = true;
  return true;
}

void SoundEngine::Shutdown() {
  if (!initialized_) return;
  // The thread goes first, so that no pass runs while the sources and locks are taken away.
  StopUpdateThread();
  // OpenAL names can only be deleted while their context lives, so the
  // sources and buffers go now rather than in the destructor.
  StopAll();
  DestroySyncObjects();
  vendor_.clear();
  version_.clear();
  renderer_.clear();
  speedOfSound_ = 0.0f;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  context_ = nullptr;
  alcCloseDevice(device_);
  device_ = nullptr;
  initialized_ = false;
}

// ---- The update thread ----------------------------------------------------

void SoundEngine::UpdateThread(PAL::ThreadRecord* record) {
  auto* engine = static_cast<SoundEngine*>(record->argument);
  while (PAL::ThreadManager::IsThreadRunning(record)) {
    engine->UpdatePass();
    // A false from Sleep ends the loop without another pass.
    if (!PAL::ThreadManager::Sleep(engine->period_.load(), record)) break;
  }
  // The flag changes under the lock StopUpdateThread waits with. Everything the thread needs from
  // the engine has to come before the unlock below.
  PAL::ThreadManager::LockMutex(engine->exitLock_);
  engine->threadExited_ = true;
  PAL::ThreadManager::SignalCondition(engine->exitSignal_, true);
  PAL::ThreadManager::UnlockMutex(engine->exitLock_);
}

void SoundEngine::UpdatePass() {
  {
    SourceLock lock(sourceLock_);
    if (!lock.Held()) return;
    for (SoundSource& source : sources_) source.Service();
  }
  // Counts passes that really held the lock, after it has been released.
  ++passes_;
}

// ---- Sources --------------------------------------------------------------

SoundSource* SoundEngine::CreateSource(SoundData* data, std::uint8_t relative, std::uint32_t looping) {
  if (!data) return nullptr;
  SourceLock lock(sourceLock_);
  // Before Initialize there is no lock to hold, so no source can be made.
  if (!lock.Held()) return nullptr;
  // A stream's buffers and file position serve one source: a second one
  // would refill buffers the first still has queued and read on from where
  // the first left the file, so both would play a broken sound.
  if (data->IsStreamed()) {
    for (const SoundSource& other : sources_) {
      if (other.data_ == data) return nullptr;
    }
  }
  sources_.emplace_back(sourceLock_);
  SoundSource& source = sources_.back();
  if (!source.Create(relative, looping) || !source.Attach(data)) {
    // The source is already in the list, but the lock is held throughout, so the update thread
    // does not see it half made.
    source.Destroy();
    sources_.pop_back();
    return nullptr;
  }
  // The caller keeps this pointer, so sources_ must be a container that leaves its elements in
  // place when others are added or erased.
  return &source;
}

bool SoundEngine::DestroySource(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Held()) return false;
  for (auto it = sources_.begin(); it != sources_.end(); ++it) {
    // The search compares addresses, so a pointer that is not in the list gives false without
    // being followed.
    if (&*it != source) continue;
    it->Stop();
    it->Destroy();
    if (defaultSource_ == source) defaultSource_ = nullptr;
    sources_.erase(it);
    return true;
  }
  return false;
}

bool SoundEngine::PlaySource(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Held()) return false;
  ClearError();
  ALint state = 0;
  alGetSourcei(source->source_, AL_SOURCE_STATE, &state);
  // Playing a source that already plays would start it again from the beginning in OpenAL, so that
  // is refused. A paused or stopped one goes on to Play.
  if (!NoError() || state == AL_PLAYING) return false;
  return source->Play();
}

bool SoundEngine::PauseSource(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Usable()) return false;
  ClearError();
  // OpenAL keeps the position of a paused source, and PlaySource lets it resume since its state is
  // no longer AL_PLAYING.
  alSourcePause(source->source_);
  return NoError();
}

bool SoundEngine::IsSourcePlaying(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Usable()) return false;
  return source->State() == AL_PLAYING;
}

// Takes no lock here and hands on the source's own mark; null gives 0.
std::uint8_t SoundEngine::GetSourcePlayingMark(SoundSource* source) {
  return source ? source->GetPlayingMark() : 0;
}

bool SoundEngine::StopSource(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Held()) return false;
  return source->Stop();
}

bool SoundEngine::RewindSource(SoundSource* source) {
  if (!source) return false;
  SourceLock lock(sourceLock_);
  if (!lock.Held()) return false;
  return source->Rewind();
}

void SoundEngine::DestroyAllSources() {
  // Whether the lock was taken is not asked, since the destructor comes here when the locks no
  // longer exist.
  SourceLock lock(sourceLock_);
  for (SoundSource& source : sources_) source.Destroy();
  sources_.clear();
  defaultSource_ = nullptr;
}

void SoundEngine::StopAll() {
  {
    SourceLock lock(sourceLock_);
    if (!lock.Usable()) return;
    for (SoundSource& source : sources_) {
      if (source.IsCreated()) source.Stop();
    }
    // Takes the source lock a second time, which works because the mutex is recursive. The default
    // source goes as well.
    DestroyAllSources();
  }
  // Comes after the sources, whose buffers OpenAL would otherwise refuse to delete.
  ReleaseSoundData();
}

void SoundEngine::DeleteData(SoundData* data) {
  // Deleting the data deletes its OpenAL buffers and touches the shared error state, hence the
  // lock.
  SourceLock lock(sourceLock_);
  delete data;
}

void SoundEngine::ReleaseSoundData() {
  SourceLock lock(sourceLock_);
  for (SoundData* data : soundData_) delete data;
  soundData_.clear();
  // The records point at the data just deleted, so they go with it; otherwise FindBuffer would
  // return dead pointers.
  bufferRecords_.clear();
}

std::size_t SoundEngine::GetSourceCount() {
  SourceLock lock(sourceLock_);
  return sources_.size();
}

// ---- Listener -------------------------------------------------------------

bool SoundEngine::SetListenerPosition(float x, float y, float z) {
  SourceLock lock(sourceLock_);
  if (!lock.Usable()) return false;
  ClearError();
  alListener3f(AL_POSITION, x, y, z);
  if (!NoError()) return false;
  // Stored once OpenAL has accepted the position. GetListenerPosition answers from this copy
  // without asking OpenAL.
  listenerPosition_[0] = x;
  listenerPosition_[1] = y;
  listenerPosition_[2] = z;
  return true;
}

void SoundEngine::GetListenerPosition(float& x, float& y, float& z) const {
  x = listenerPosition_[0];
  y = listenerPosition_[1];
  z = listenerPosition_[2];
}

bool SoundEngine::SetMasterVolume(float volume) {
  SourceLock lock(sourceLock_);
  if (!lock.Usable()) return false;
  ClearError();
  alListenerf(AL_GAIN, volume);
  if (!NoError()) return false;
  masterVolume_ = volume;
  return true;
}

bool SoundEngine::SetDistanceModel(std::uint32_t code) {
  static const ALenum kModels[] = {AL_NONE,
                                   AL_INVERSE_DISTANCE,
                                   AL_INVERSE_DISTANCE_CLAMPED,
                                   AL_LINEAR_DISTANCE,
                                   AL_LINEAR_DISTANCE_CLAMPED,
                                   AL_EXPONENT_DISTANCE,
                                   AL_EXPONENT_DISTANCE_CLAMPED};
  // The code is an index into the table: 2 sets the clamped inverse model. A code of 7 or more is
  // just remembered, and OpenAL keeps the model it has.
  if (code < std::size(kModels)) {
    SourceLock lock(sourceLock_);
    if (!lock.Usable()) return false;
    ClearError();
    alDistanceModel(kModels[code]);
    if (!NoError()) return false;
  }
  distanceModel_ = code;
  return true;
}

// ---- Loading --------------------------------------------------------------

SoundData* SoundEngine::FindBuffer(const char* fileName, float fraction) const {
  if (!fileName) return nullptr;
  for (const BufferRecord& record : bufferRecords_) {
    // The fraction must match exactly, and the first match wins. LoadBuffer does not search here
    // itself, so loading a file twice makes two sounds.
    if (record.fileName == fileName && record.loopFraction == fraction) return record.data;
  }
  return nullptr;
}

SoundData* SoundEngine::LoadBuffer(const char* fileName, float fraction) {
  SoundData* data = HVX_NEW SoundData;
  if (data->LoadWhole(fileName) != kResultOk) {
    // No buffers exist yet, so this needs no lock, unlike the failure further down.
    delete data;
    return nullptr;
  }
  const std::vector<std::uint8_t>& samples = data->GetSamples();
  std::uint32_t size = data->GetDataSize();
  std::uint32_t introBytes = 0;
  // A fraction that clamps to 0 (negative or NaN) would leave two buffers
  // marked "no loop", which sources would take for a stream; one buffer.
  float used = 0.0f;
  if (fraction > 0.0f) {
    used = std::min(fraction, 1.0f);
    // Worked out in double, which holds a 32-bit size exactly where float would round it. With
    // 1000 bytes, fraction 0.125 and frames of 4, the cut is 125, lowered to 124 below: 124 bytes
    // of intro and 876 of loop.
    double cut = std::trunc(static_cast<double>(size) * static_cast<double>(used));
    introBytes = static_cast<std::uint32_t>(cut);
    // Opening refused formats whose frame size disagrees with the channels and width, so
    // blockAlign is not 0 here.
    introBytes -= introBytes % data->GetFormat().blockAlign;
    data->loopFraction_ = used;
  }

  bool ok;
  {
    SourceLock lock(sourceLock_);
    if (used == 0.0f) {
      ok = data->GenerateBuffers(1) && data->FillBuffer(data->GetBuffers()[0], samples.data(), size);
    } else {
      ok = data->GenerateBuffers(2) && data->FillBuffer(data->GetBuffers()[0], samples.data(), introBytes) &&
           data->FillBuffer(data->GetBuffers()[1], samples.data() + introBytes, size - introBytes);
    }
  }
  if (!ok) {
    DeleteData(data);
    return nullptr;
  }
  // alBufferData has copied the samples, so this block can go.
  data->samples_.clear();
  data->samples_.shrink_to_fit();
  soundData_.push_back(data);
  // The record keeps the clamped fraction: a sound loaded with 1.5 is found under 1.0.
  bufferRecords_.push_back(BufferRecord{fileName, used, data});
  return data;
}

SoundData* SoundEngine::LoadStreamed(const char* fileName, float seconds, std::uint32_t bufferCount) {
  SoundData* data = HVX_NEW SoundData;
  if (data->Open(fileName) != kResultOk) {
    delete data;
    return nullptr;
  }
  const FormatBlock& format = data->GetFormat();
  float bytes = static_cast<float>(format.bytesPerSecond) * seconds;
  // A chunk larger than the whole data gains nothing; capping it also keeps
  // a forged byte rate from sizing the buffer.
  std::uint64_t cap = static_cast<std::uint64_t>(data->GetDataSize()) + format.blockAlign;
  std::uint64_t chunk = 0;
  // 176400 bytes a second for 0.5 seconds give 88200, but a sound of 40000 bytes with frames of 4
  // is capped at 40004. A value under 1, negative or NaN leaves 0 and is refused below. The float
  // is converted once it is known to lie under the cap, since converting one out of range is
  // undefined.
  if (bytes >= 1.0f) chunk = bytes >= static_cast<float>(cap) ? cap : static_cast<std::uint64_t>(bytes);
  chunk -= chunk % format.blockAlign;
  if (chunk == 0 || chunk > std::numeric_limits<std::uint32_t>::max()) {
    delete data;
    return nullptr;
  }
  data->chunkSize_ = static_cast<std::uint32_t>(chunk);
  data->samples_.resize(data->chunkSize_);

  bool ok;
  {
    SourceLock lock(sourceLock_);
    // At least two buffers, because IsStreamed takes a single one for a fixed sound.
    ok = data->GenerateBuffers(std::max(bufferCount, 2u));
    for (std::size_t i = 0; ok && i < data->GetBuffers().size(); ++i) {
      std::uint32_t got = 0;
      // The file stays open where this loop stops, ready for further reads. With 100000 bytes and
      // chunks of 88200, the first buffer gets 88200 bytes, the second 11800 and a third would be
      // empty.
      data->Read(got);
      ok = data->FillBuffer(data->GetBuffers()[i], data->GetSamples().data(), got);
    }
  }
  if (!ok) {
    DeleteData(data);
    return nullptr;
  }
  soundData_.push_back(data);
  return data;
}

SoundData* SoundEngine::LoadSound(const char* fileName, std::uint32_t sizeThreshold) {
  std::uint32_t size;
  {
    // Opened just to learn the size; the block ends before the sound is loaded, so the file is
    // closed again by then.
    SoundData probe;
    if (probe.Open(fileName) != kResultOk) return nullptr;
    size = probe.GetDataSize();
  }
  // A size equal to the threshold already streams: with 65536, a sound of 65536 bytes is streamed
  // and one of 65535 is loaded whole.
  if (size >= sizeThreshold) return LoadStreamed(fileName, kStreamSeconds, kStreamBuffers);
  return LoadBuffer(fileName, 0.0f);
}

}  // namespace Sound
