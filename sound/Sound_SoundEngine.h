#pragma once
// The game's audio engine over OpenAL: device set-up, the listener, the
// loaded sound data, the sources and the update thread that refills
// streams, loops intro/loop sounds and notices sources that have ended.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_SoundData.h"
#include "sound/Sound_SoundSource.h"

namespace Sound {

// How the engine gets its device: the system's named devices by default;
// tests put OpenAL's loopback device in its place, whose clock only moves
// when they render.
class DeviceBackend {
public:
  virtual ~DeviceBackend() = default;
  virtual ALCdevice* OpenDevice(const char* name) { return alcOpenDevice(name); }
  // Attribute list for alcCreateContext; null for none.
  virtual const ALCint* ContextAttributes() { return nullptr; }
};

struct BufferRecord {
  std::string fileName;
  float loopFraction = 0.0f;
  SoundData* data = nullptr;
};

class SoundEngine {
public:
  SoundEngine();
  ~SoundEngine();
  SoundEngine(const SoundEngine&) = delete;
  SoundEngine& operator=(const SoundEngine&) = delete;

  // Replaces the device backend (not owned; null restores the default).
  // Takes effect at the next Initialize.
  void SetDeviceBackend(DeviceBackend* backend);

  bool Initialize(std::int32_t deviceIndex, std::uint32_t periodMs);
  void Shutdown();
  bool IsInitialized() const { return initialized_; }

  const std::vector<std::string>& GetDeviceNames() const { return deviceNames_; }
  std::uint32_t GetDefaultDevice() const { return defaultDevice_; }
  ALCdevice* GetDevice() const { return device_; }
  const std::string& GetVendor() const { return vendor_; }
  const std::string& GetVersion() const { return version_; }
  const std::string& GetRenderer() const { return renderer_; }
  float GetSpeedOfSound() const { return speedOfSound_; }
  std::uint32_t GetPeriod() const { return period_; }

  // Null for null data, and for streamed data that another source already
  // plays from.
  SoundSource* CreateSource(SoundData* data, std::uint8_t relative, std::uint32_t looping);
  bool DestroySource(SoundSource* source);
  bool PlaySource(SoundSource* source);
  bool PauseSource(SoundSource* source);
  bool IsSourcePlaying(SoundSource* source);
  std::uint8_t GetSourcePlayingMark(SoundSource* source);
  bool StopSource(SoundSource* source);
  bool RewindSource(SoundSource* source);
  void StopAll();
  void ReleaseSoundData();

  bool SetListenerPosition(float x, float y, float z);
  void GetListenerPosition(float& x, float& y, float& z) const;
  bool SetMasterVolume(float volume);
  float GetMasterVolume() const { return masterVolume_; }
  bool SetDistanceModel(std::uint32_t code);
  std::uint32_t GetDistanceModel() const { return distanceModel_; }

  SoundData* FindBuffer(const char* fileName, float fraction) const;
  SoundData* LoadBuffer(const char* fileName, float fraction);
  SoundData* LoadStreamed(const char* fileName, float seconds, std::uint32_t bufferCount);
  SoundData* LoadSound(const char* fileName, std::uint32_t sizeThreshold);

  // One service pass over every source; the update thread calls it every
  // period. Tests call it directly.
  void UpdatePass();
  static void UpdateThread(PAL::ThreadRecord* record);

  SoundSource* GetDefaultSource() const { return defaultSource_; }
  std::size_t GetSourceCount();
  std::size_t GetSoundDataCount() const { return soundData_.size(); }
  std::size_t GetBufferRecordCount() const { return bufferRecords_.size(); }
  // Threads of the engine's own manager: 1 while the update thread lives.
  std::size_t GetThreadCount() { return threads_.GetThreadCount(); }
  std::uint64_t GetPassCount() const { return passes_.load(); }

private:
  void ListDevices();
  bool StartUpdateThread();
  // Asks the thread to stop and returns once it has left its run function
  // and the manager has let go of it.
  void StopUpdateThread();
  void DestroySyncObjects();
  void DestroyAllSources();
  void DeleteData(SoundData* data);

  bool initialized_ = false;
  PAL::ThreadManager threads_;
  PAL::ThreadRecord* updateThread_ = nullptr;
  PAL::MutexHandle sourceLock_ = nullptr;
  PAL::MutexHandle exitLock_ = nullptr;
  PAL::ConditionHandle exitSignal_ = nullptr;
  bool threadExited_ = false;  // guarded by exitLock_

  std::vector<std::string> deviceNames_;
  std::uint32_t defaultDevice_ = 0;
  DeviceBackend defaultBackend_;
  DeviceBackend* backend_ = &defaultBackend_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::string vendor_, version_, renderer_;

  std::vector<SoundData*> soundData_;
  std::vector<BufferRecord> bufferRecords_;
  float listenerPosition_[3] = {0.0f, 0.0f, 0.0f};
  float masterVolume_ = 1.0f;
  float speedOfSound_ = 0.0f;
  std::uint32_t distanceModel_ = 2;
  SoundSource* defaultSource_ = nullptr;
  std::list<SoundSource> sources_;
  std::atomic<std::uint32_t> period_{1};
  std::atomic<std::uint64_t> passes_{0};
};

}  // namespace Sound
