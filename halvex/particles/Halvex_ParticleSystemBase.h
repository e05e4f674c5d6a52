#pragma once
// The game object around an engine particle node: its picture, its fixed
// particle count, the bounding size used for visibility, the blend
// factors, the HUD flag and whether particles live in the object's own
// frame or in the world. It saves and loads the node's particle records;
// the simulation is ParticleSystem's.

#include <cstdint>
#include <vector>

#include "engine/Engine_ParticleSystem.h"
#include "halvex/Halvex_GameObject.h"

namespace Halvex {

class Viewport;

class ParticleSystemBase : public GameObject {
  HVX_DECLARE_CLASS(ParticleSystemBase)

public:
  // Longest particle list a stream may ask for.
  static constexpr std::uint32_t kMaxParticles = 1u << 20;

  // For creation by name: no node until Load.
  ParticleSystemBase();
  // The path is used as given (callers pass the executable's folder +
  // "\Resources\ParticleSystems\" + the picture's file name).
  ParticleSystemBase(const Core::String& picturePath, std::uint32_t count, float size);
  ParticleSystemBase(const ParticleSystemBase& other);
  ~ParticleSystemBase() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // A record cut short, a count past what the stream holds or a picture
  // name that is missing or not a bare file name fails the stream and
  // leaves the object as it was.
  void Load(Core::File& file) override;
  void ApplyRenderState(float dt) override { (void)dt; }

  void SetSrcBlendFactor(std::uint32_t code);
  std::uint32_t GetSrcBlendFactor() const;
  void SetDstBlendFactor(std::uint32_t code);
  std::uint32_t GetDstBlendFactor() const;
  void SetHUDObject(bool hud);
  bool IsHUDObject() const;
  void SetUseLocalCoordinates(bool local);
  bool GetUseLocalCoordinates() const { return useLocalCoordinates_ != 0; }
  float GetSize() const { return size_; }
  // Whether the node's world bounding volume is not wholly outside the
  // frustum of the viewport's camera at the viewport's size; false without
  // a viewport, a camera or a node.
  bool IsInViewport(const Viewport* viewport) const;
  // The same for a viewport of the current level, by index.
  bool IsInViewport(std::uint32_t viewportIndex) const;

  std::uint32_t GetParticleCount() const { return particleCount_; }
  Engine::ParticleSystem* GetParticleNode() const { return node_.Get(); }
  // The picture's file name without its folder; empty without a node.
  Core::String GetPictureName() const;

  // Whether a picture name read from a stream may be joined to the
  // particle-picture folder: not empty, no folder separators, not "." or
  // "..".
  static bool IsBarePictureName(const Core::String& name);

protected:
  // The base record as read from a stream, before it is applied.
  struct BasePart {
    GameObjectPart object;
    Core::String pictureName;
    std::vector<Engine::Particle> records;
    float size = 0.0f;
    std::uint32_t sourceBlend = 6;
    std::uint32_t destinationBlend = 7;
    std::uint8_t hud = 0;
    std::uint8_t useLocalCoordinates = 1;
  };
  void SaveBasePart(Core::File& file);
  // Reads the base record without changing the object; false (with the
  // stream failed) on a bad record.
  bool ReadBasePart(Core::File& file, BasePart& part);
  // Applies it: a new node with the picture and the records.
  void CommitBasePart(BasePart&& part);

  Engine::Particle* nodeRecords_ = nullptr;  // the node's records
  std::uint32_t particleCount_ = 0;

private:
  void AttachNode(Core::SmartPtr<Engine::ParticleSystem> node);

  std::uint8_t useLocalCoordinates_ = 1;
  Core::SmartPtr<Engine::ParticleSystem> node_;
  float size_ = 0.0f;
};

}  // namespace Halvex
