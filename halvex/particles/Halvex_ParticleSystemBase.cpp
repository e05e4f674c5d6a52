/*
 * Ties an engine particle node to a game object and keeps a direct pointer to the node's record
 * array, which a derived simulation writes into. AttachNode puts the node under the object's own
 * node and sets the pointer and count with it, so construction, copying and loading all go through
 * it. Saving and loading are split into base and script parts so that a derived class can put its
 * own fields between them. Loading first reads into a BasePart and then commits it, which leaves
 * the object unchanged if reading fails.
 */
#include "halvex/particles/Halvex_ParticleSystemBase.h"

#include <utility>

#include "core/Core_File.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_ResourceNames.h"
#include "renderer/Renderer_Texture.h"

namespace Halvex {

HVX_REGISTER_CLASS(ParticleSystemBase, "Halvex::ParticleSystemBase")

namespace {

// The order of the ten floats is the stream format, and ReadParticleRecord must list them
// identically.
void WriteParticleRecord(Core::File& file, const Engine::Particle& p) {
  for (float value : {p.x, p.y, p.z, p.scaleX, p.scaleY, p.angle, p.r, p.g, p.b, p.a}) Core::WriteF32(file, value);
}

Engine::Particle ReadParticleRecord(Core::File& file) {
  Engine::Particle p;
  for (float* value : {&p.x, &p.y, &p.z, &p.scaleX, &p.scaleY, &p.angle, &p.r, &p.g, &p.b, &p.a}) {
    *value = Core::ReadF32(file);
  }
  return p;
}

// Ten floats of 4 bytes each, as WriteParticleRecord writes them; it has to change with that list.
constexpr std::uint32_t kParticleRecordBytes = 40;

}  // namespace

ParticleSystemBase::ParticleSystemBase() = default;

ParticleSystemBase::ParticleSystemBase(const Core::String& picturePath, std::uint32_t count, float size)
    : size_(size) {
  Core::SmartPtr<Engine::ParticleSystem> node(
      new (__FILE__, __LINE__) Engine::ParticleSystem(Renderer::GetTexture(picturePath, true), count));
  AttachNode(node);
  node_->SetBoundingSize(size_);
  node_->SetUseLocalCoordinates(true);
}

// Clones the node and attaches the clone, so nodeRecords_ points into the copy's own array and not
// the source's. The script is not started here: a derived copy constructor still has fields to
// fill, so Clone or the derived class does it later.
ParticleSystemBase::ParticleSystemBase(const ParticleSystemBase& other)
    : GameObject(other), useLocalCoordinates_(other.useLocalCoordinates_), size_(other.size_) {
  if (other.node_) {
    AttachNode(Core::SmartPtr<Engine::ParticleSystem>(static_cast<Engine::ParticleSystem*>(other.node_->Clone())));
  }
}

ParticleSystemBase::~ParticleSystemBase() {
  // The pointer leads into the node's array, so it is cleared before the reference to the node is
  // let go.
  nodeRecords_ = nullptr;
  node_.Reset();
}

Core::Object* ParticleSystemBase::Clone() const {
  auto* copy = new (__FILE__, __LINE__) ParticleSystemBase(*this);
  copy->StartCopiedScript(*this, false);
  return copy;
}

// Takes an old node out of the object's node before replacing it, so two are not attached at once.
// Blend factors, HUD flag and bounding size belong to the node and are not carried over; the
// caller sets them again.
void ParticleSystemBase::AttachNode(Core::SmartPtr<Engine::ParticleSystem> node) {
  if (node_) GetNode()->RemoveChild(Core::SmartPtr<Engine::Node>(node_.Get()));
  node_ = std::move(node);
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(node_.Get()));
  // Pointer and count must be renewed with the node, since writers index the array by them.
  nodeRecords_ = node_->GetParticles();
  particleCount_ = node_->GetParticleCount();
}

void ParticleSystemBase::SetSrcBlendFactor(std::uint32_t code) {
  // The node takes both factors in one call, so the other one is read back and passed on
  // unchanged.
  if (node_) node_->SetBlendFactors(code, node_->GetDestinationBlend());
}
std::uint32_t ParticleSystemBase::GetSrcBlendFactor() const { return node_ ? node_->GetSourceBlend() : 6; }
void ParticleSystemBase::SetDstBlendFactor(std::uint32_t code) {
  if (node_) node_->SetBlendFactors(node_->GetSourceBlend(), code);
}
std::uint32_t ParticleSystemBase::GetDstBlendFactor() const { return node_ ? node_->GetDestinationBlend() : 7; }
void ParticleSystemBase::SetHUDObject(bool hud) {
  if (node_) node_->hudObject = hud ? 1 : 0;
}
bool ParticleSystemBase::IsHUDObject() const { return node_ && node_->hudObject != 0; }

void ParticleSystemBase::SetUseLocalCoordinates(bool local) {
  // The flag is stored even without a node. With one, both change together, so the simulation and
  // the node agree on what a particle's position is relative to.
  useLocalCoordinates_ = local ? 1 : 0;
  if (node_) node_->SetUseLocalCoordinates(local);
}

bool ParticleSystemBase::IsInViewport(const Viewport* viewport) const {
  if (!viewport || !node_) return false;
  const Camera* camera = viewport->GetCamera();
  if (!camera) return false;
  Math::Frustum frustum;
  camera->ComputeFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
  Math::BoundingBox box;
  node_->GetWorldBoundingVolume(box);
  // A box that is only partly inside counts as in view; only one wholly classified as outside does
  // not.
  return frustum.Classify(box) != Math::OUTSIDE;
}

bool ParticleSystemBase::IsInViewport(std::uint32_t viewportIndex) const {
  Game* game = Game::GetInstance();
  Level* level = game ? game->GetCurrentLevel() : nullptr;
  // A missing game or level gives false, and the overload called here handles a null viewport.
  return level != nullptr && IsInViewport(level->GetViewport(viewportIndex));
}

Core::String ParticleSystemBase::GetPictureName() const {
  if (!node_ || !node_->GetTexture()) return Core::String();
  // Drops the folder, so the stream holds a bare name that CommitBasePart joins to the picture
  // folder of the running game.
  return Core::GetFileName(node_->GetTexture()->GetFileName());
}

bool ParticleSystemBase::IsBarePictureName(const Core::String& name) { return Internal::IsBareFileName(name); }

void ParticleSystemBase::Save(Core::File& file) {
  SaveBasePart(file);
  SaveScriptPart(file);
}

void ParticleSystemBase::Load(Core::File& file) {
  BasePart part;
  // On failure nothing has been committed, so the object keeps its node and settings.
  if (!ReadBasePart(file, part)) return;
  CommitBasePart(std::move(part));
  LoadScriptPart(file);
}

// ReadBasePart must follow this order. A derived Save calls this first, adds its own fields and
// leaves the script part to the end.
void ParticleSystemBase::SaveBasePart(Core::File& file) {
  SaveGameObjectPart(file);
  file << GetPictureName();
  Core::WriteU32(file, particleCount_);
  for (std::uint32_t i = 0; i < particleCount_; ++i) WriteParticleRecord(file, nodeRecords_[i]);
  Core::WriteF32(file, size_);
  Core::WriteU32(file, GetSrcBlendFactor());
  Core::WriteU32(file, GetDstBlendFactor());
  Core::WriteU8(file, IsHUDObject() ? 1 : 0);
  Core::WriteU8(file, useLocalCoordinates_);
}

bool ParticleSystemBase::ReadBasePart(Core::File& file, BasePart& part) {
  if (!ReadGameObjectPart(file, part.object)) return false;
  file >> part.pictureName;
  // The name is joined to the picture folder: a path or a folder name
  // would read a file outside it.
  if (!file.Failed() && !IsBarePictureName(part.pictureName)) {
    Internal::ReportUnusableResource("particle picture", part.pictureName,
                                     "is not a plain file name; the saved particle system is refused");
    file.SetFailed();
  }
  const std::uint32_t count = file.ReadCount(kMaxParticles, kParticleRecordBytes);
  // Tested before the resize, so a refused name or count does not lead to an allocation.
  if (file.Failed()) return false;
  part.records.resize(count);
  for (Engine::Particle& record : part.records) record = ReadParticleRecord(file);
  part.size = Core::ReadF32(file);
  part.sourceBlend = Core::ReadU32(file);
  part.destinationBlend = Core::ReadU32(file);
  part.hud = Core::ReadU8(file);
  part.useLocalCoordinates = Core::ReadU8(file);
  return !file.Failed();
}

void ParticleSystemBase::CommitBasePart(BasePart&& part) {
  CommitGameObjectPart(std::move(part.object));
  const Core::String path = Game::GetDirectory() + "\\Resources\\ParticleSystems\\" + part.pictureName;
  const std::uint32_t count = static_cast<std::uint32_t>(part.records.size());
  AttachNode(Core::SmartPtr<Engine::ParticleSystem>(
      new (__FILE__, __LINE__) Engine::ParticleSystem(Renderer::GetTexture(path, true), count)));
  // The visibility was committed above, before this node existed, so it is applied again now that
  // the node is attached.
  SetVisible(GetVisible());
  // Goes through the pointer AttachNode has just renewed, so the records land in the new node.
  for (std::uint32_t i = 0; i < count; ++i) nodeRecords_[i] = part.records[i];
  size_ = part.size;
  node_->SetBoundingSize(size_);
  node_->SetBlendFactors(part.sourceBlend, part.destinationBlend);
  node_->hudObject = part.hud;
  // Uses the setter and not the field, so the new node receives the mode too.
  SetUseLocalCoordinates(part.useLocalCoordinates != 0);
}

}  // namespace Halvex
