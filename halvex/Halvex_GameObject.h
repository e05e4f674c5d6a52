#pragma once
// The base of everything that lives in a layer of a level: pose, look, life
// time, name and id, the links to the collision engine (a collision id) and
// the physics engine (a rigid-body id), the objects mounted on it, and one
// scene-graph node whose transformation the framework keeps equal to the
// pose.
//
// Pose setters always update, in this order, the object's own field, its
// collision object, its rigid body, the objects mounted on it and its node.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_TransformationGroup.h"
#include "halvex/net/Halvex_NetLink.h"  // the devices and players a network object names
#include "halvex/script/Halvex_ScriptHolder.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics2D_MassProperties.h"

namespace Collision2D {
class CollisionResults;
class MainCollisionObject;
class DynamicObject;
class TileMap;
class DGEO_C;
class BRECT_C;
class CIR_C;
class LNS_C;
class TMAP_C;
}  // namespace Collision2D

namespace Physics2D {
class RigidBody;
}

namespace Halvex {

namespace Internal {
// The hooks the engine calls in a script (script/Internal_ScriptHooks.h).
enum class Hook : std::uint8_t;
}  // namespace Internal

class HvxComponentManager;
class Layer;
class NetObjectID;

// The last collision pass's results of one object's dynamic object, or
// none. Valid until the next pass or until the collision object goes away.
// Indices past a count answer null (the records beyond the counts are
// never handed out).
class CollisionResultsHandle {
public:
  CollisionResultsHandle() = default;
  explicit CollisionResultsHandle(Collision2D::CollisionResults* results) : results_(results) {}

  bool IsNull() const { return results_ == nullptr; }
  Collision2D::CollisionResults* Get() const { return results_; }

  // Geometric hits when the flag is set, else bounding-rectangle hits.
  std::uint32_t GetNumberOfCollidedSprites(bool geometric) const;
  std::uint32_t GetNumberOfCollidedCircles() const;
  std::uint32_t GetNumberOfCollidedLineSegments() const;
  std::uint32_t GetNumberOfCollidedTileMaps() const;

  const Collision2D::DGEO_C* GetCollidedSpriteData(std::uint32_t index) const;
  const Collision2D::BRECT_C* GetCollidedSpriteRectangleData(std::uint32_t index) const;
  const Collision2D::CIR_C* GetCollidedCircleData(std::uint32_t index) const;
  const Collision2D::LNS_C* GetCollidedLineSegmentData(std::uint32_t index) const;
  const Collision2D::TMAP_C* GetCollidedTileMapData(std::uint32_t index) const;

  // The game object that owns the other dynamic object of a hit; null when
  // that object no longer exists.
  GameObject* GetCollidedSprite(std::uint32_t index, bool geometric) const;

  bool IsCollidedWithSprite(const Core::String& name, bool geometric) const;
  bool IsCollidedWithSpriteLineSegment(std::uint32_t userId) const;
  bool IsCollidedWithSpriteCircle(std::uint32_t userId) const;
  bool IsCollidedWithLineSegment(std::uint32_t userId) const;
  bool IsCollidedWithCircle(std::uint32_t userId) const;
  bool IsCollidedWithTileMap(const Core::String& name) const;

  // Whether one of this object's own segments (circles) took part in a
  // hit; the two-argument forms also need the other shape's user id.
  bool IsMyLineSegmentCollided(std::uint32_t myUserId) const;
  bool IsMyLineSegmentCollided(std::uint32_t myUserId, std::uint32_t otherUserId) const;
  bool IsMyCircleCollided(std::uint32_t myUserId) const;
  bool IsMyCircleCollided(std::uint32_t myUserId, std::uint32_t otherUserId) const;

private:
  bool MyShapeCollided(bool segments, std::uint32_t myUserId, const std::uint32_t* otherUserId) const;
  template <typename ShapeList>
  bool AnySpriteShapeHas(ShapeList Collision2D::DGEO_C::*shapes, std::uint32_t userId) const;

  Collision2D::CollisionResults* results_ = nullptr;
};

class GameObject : public Core::Object, public ScriptHolder {
  HVX_DECLARE_CLASS(GameObject)

public:
  GameObject();
  GameObject(const GameObject& other);
  ~GameObject() override;

  Core::Object* GetScript() override;
  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  virtual void Destroy();
  virtual void Reserved1() {}
  virtual void NetworkSave(Core::File& file);
  virtual void NetworkLoad(Core::File& file);
  virtual bool Reserved2() { return true; }
  virtual void NetworkSyncSend(Core::File& file);
  virtual void NetworkSyncReceive(Core::File& file);
  virtual void OnStart();
  virtual void OnEnd();
  virtual void InternalUpdate(float dt);
  virtual void Update(float dt);
  virtual bool InitNetworkComponents();
  virtual void ReleaseResources();
  virtual void UpdatePass2(float dt) { (void)dt; }
  virtual void UpdatePass3(float dt) { (void)dt; }
  virtual void Reserved3(float value) { (void)value; }
  virtual void ApplyRenderState(float dt) { (void)dt; }
  virtual void Reserved4() {}

  // ---- Ids --------------------------------------------------------------
  std::uint32_t GetID() const { return id_; }
  static void ResetIDCounter();
  static std::uint32_t GetIDCounter();
  // A saved game puts the counter back where it was.
  static void SetIDCounter(std::uint32_t next);

  // ---- Name, layer, look ------------------------------------------------
  const Core::String& GetName() const { return name_; }
  void SetName(const Core::String& name);
  Layer* GetLayer() const { return layer_; }
  void SetLayer(Layer* layer) { layer_ = layer; }  // the layer files and unfiles
  Engine::TransformationGroup* GetNode() const { return node_.Get(); }

  float GetScaleX() const { return scale_[0]; }
  float GetScaleY() const { return scale_[1]; }
  void SetScale(float x, float y);
  void SetZOrder(float z) { zOrder_ = z; }
  float GetZOrder() const { return zOrder_; }
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }
  void SetModulationColor(const Math::Color& color) { color_ = color; }
  void SetModulationR(float r) { color_.r = r; }
  void SetModulationG(float g) { color_.g = g; }
  void SetModulationB(float b) { color_.b = b; }
  const Math::Color& GetModulationColor() const { return color_; }
  float GetModulationR() const { return color_.r; }
  float GetModulationG() const { return color_.g; }
  float GetModulationB() const { return color_.b; }
  void SetVisible(bool visible);
  bool GetVisible() const;

  // ---- Life time ----------------------------------------------------------
  void SetLifeTime(float seconds) { lifeTime_ = seconds; }
  float GetLifeTime() const { return lifeTime_; }
  float GetAge() const { return age_; }
  void ResetAge() { age_ = 0.0f; }
  bool IsDestroyed() const { return destroyed_ != 0; }
  bool IsDestroyRequested() const { return destroyRequested_ != 0; }
  bool AreResourcesReleased() const { return resourcesReleased_ != 0; }
  // For readers that throw away objects read from a stream that did not
  // hold together: forgets the mounts, the support, the layer and both
  // engine ids without touching them, so releasing the object later
  // reaches nothing it may not own.
  void DropLinks();

  // ---- Pose ---------------------------------------------------------------
  const Math::Vector2D& GetPosition() const { return position_; }
  float GetPositionX() const { return position_.x; }
  float GetPositionY() const { return position_.y; }
  const Math::Vector2D& GetCenter() const { return center_; }
  float GetRotationAngle() const { return rotationAngle_; }
  Math::Vector2D GetDirection() const;

  void SetPosition(const Math::Vector2D& p);
  void SetPosition(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
  void SetPositionX(float x) { SetPosition(Math::Vector2D(x, position_.y)); }
  void SetPositionY(float y) { SetPosition(Math::Vector2D(position_.x, y)); }
  // As SetPosition, but the collision object starts its next sweep at p.
  void SetOldPosition(const Math::Vector2D& p);
  void SetOldPosition(float x, float y) { SetOldPosition(Math::Vector2D(x, y)); }
  void SetRotationAngle(float degrees);
  void SetOldRotationAngle(float degrees);
  void SetDirection(float x, float y);
  void SetDirectionX(float x);
  void SetDirectionY(float y);
  void SetCenter(const Math::Vector2D& c);
  void SetCenter(float x, float y) { SetCenter(Math::Vector2D(x, y)); }
  void MoveWithSupport(const Math::Vector2D& pivot, const Math::Vector2D& displacement, float angleChange);
  // Sets the node's transformation from the pose (while enabled).
  void UpdateTransformation();
  bool IsTransformationEnabled() const { return transformationEnabled_ != 0; }
  // Rebuilds of node matrices since the program started (for measurements).
  static std::uint64_t GetTransformationRebuildCount();

  // ---- Mounting -----------------------------------------------------------
  void Mount(GameObject* object);
  void UnMount(GameObject* object);
  GameObject* GetMount(std::uint32_t index) const { return index < mounts_.size() ? mounts_[index] : nullptr; }
  std::uint32_t GetMountsCount() const { return static_cast<std::uint32_t>(mounts_.size()); }
  bool IsMounted() const { return mountSupport_ != nullptr; }
  GameObject* GetMountSupport() const { return mountSupport_; }

  // ---- Collision ----------------------------------------------------------
  // The collision layer index as Layer::GetCollisionId gives it. The
  // engine owns the object once this answers with a non-zero id.
  void AddCollision(Collision2D::MainCollisionObject* object, std::uint8_t collisionLayerIndex);
  void RemoveCollision();
  std::uint32_t GetCollisionId() const { return collisionId_; }
  Collision2D::DynamicObject* GetCollisionObject() const;
  Collision2D::TileMap* GetTileMapCollisionObject() const;
  CollisionResultsHandle GetCollisionResults() const;
  bool ObjectInCollision() const;

  // ---- Physics ------------------------------------------------------------
  bool AddPhysicalProperties(const Physics2D::MassProperties& massProperties, std::uint32_t integratorType);
  bool RemovePhysicalProperties();
  std::uint32_t GetPhysicsId() const { return physicsId_; }
  bool SetVelocity(const Math::Vector2D& velocity);
  bool GetVelocity(Math::Vector2D& out) const;
  bool SetAngularVelocity(float degreesPerSecond);
  bool SetSpeed(float speed);
  bool SetVelocityDirection(float x, float y);
  static void OnRigidBodyUpdate(Physics2D::RigidBody* body, void* object);
  static void OnRigidBodyPostCollisionUpdate(Physics2D::RigidBody* body, void* object);
  static void RestoreRigidBodyCallbacks(const std::vector<Core::SmartPtr<Physics2D::RigidBody>>& bodies);

  // ---- Network --------------------------------------------------------------
  bool IsNetworkObject() const { return static_cast<bool>(networkId_); }
  bool IsNetworkReplica() const;
  NetObjectID* GetNetworkID() const { return networkId_.Get(); }
  const Core::String& GetNetworkBaseName() const { return networkBaseName_; }
  void SetNetworkBaseName(const Core::String& name) { networkBaseName_ = name; }
  void SetNetworkFile(Core::File* file) { networkFile_ = file; }
  Core::File* GetNetworkFile() const { return networkFile_; }
  // Replaces the identity (the network API hands them out).
  void SetNetworkID(NetObjectID* id);
  // The same object number under a new owner, on this machine only.
  void ChangeNetworkOwner(std::uint32_t ownerPlayerId);
  // The input that drives the object: on a server, its owner's devices
  // (fed by the owner's input messages; the application's own for the
  // host's player); otherwise, and for an owner not in the session, this
  // machine's own.
  Input::Keyboard* GetNetworkKeyboard() const;
  Input::Mouse* GetNetworkMouse() const;

  static void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out);

  // ---- Script (the file and flags are the ScriptHolder's) ----------------------
  // Gives the object its script and runs it (then "Constructor" unless
  // skipped). Does nothing while no script state exists, and refuses a
  // file name that is not a plain name in the scripts folder.
  void RunScript(bool skipConstructor = false);
  // A copy's own script runs the source's chunk with the copy as "self",
  // then (callOnClone) its "OnClone" hook gets the source. Does nothing
  // unless the copy was given a script that has not run yet; the classes
  // that call "OnClone" do so once their whole copy is built, so the hook
  // finds the script's own functions and a finished object.
  void StartCopiedScript(const GameObject& source, bool callOnClone);
  // Hands an object that a script made (a clone) to this object, which then
  // owns it and shows it to its script under that global name. False for
  // anything else: an object some other part of the engine holds would be
  // deleted twice.
  bool AddManagedObject(Core::Object* object, const Core::String& name);
  std::uint32_t GetManagedObjectsCount() const { return static_cast<std::uint32_t>(managedObjects_.size()); }
  // The tagged script values of the network file (script methods).
  int SaveNetworkData(lua_State* state);
  int LoadNetworkData(lua_State* state);

protected:
  // The hook in the object's script, when it is ready.
  void CallScriptHook(Internal::Hook hook);
  // The copy-constructor part of the script fields (a script of its own
  // and clones of the managed objects when the source ran one).
  void CopyScriptFrom(const GameObject& other);
  // After the game-object record, ScriptHolder::SaveScriptPart's
  // counterpart: reads the managed objects of a script that ran (restarted
  // by CommitGameObjectPart) and runs its "Load" hook.
  void LoadScriptPart(Core::File& file);
  // A network hook, with the stream as the object's network file meanwhile.
  void CallNetworkHook(Core::File& file, Internal::Hook hook);
  // The values a network hook adds to a record go in a frame of their own
  // (byte count, then the bytes), so that a peer that cannot run the hook
  // steps over them and reads the rest of its stream in step. Reading
  // fails the stream for a frame longer than what remains.
  void WriteNetworkHookValues(Core::File& file, Internal::Hook hook);
  static void ReadNetworkHookValues(Core::File& file, std::vector<std::uint8_t>& values);
  void RunNetworkHook(const std::vector<std::uint8_t>& values, Internal::Hook hook);
  // Starts the script a peer's record names: a full record (NetworkLoad)
  // runs it with "Constructor" even where this object runs a script already
  // (a replica cloned from a scripted base), in that script's own thread; a
  // sync starts one, without the constructor and in the thread a base's
  // clone may run already, unless the script-started flag is set and the
  // thread runs the very script it names. Either way a thread that ran
  // another script keeps none of its hooks (StartScript). Only a plain name
  // of a script in the scripts folder is taken; any other is refused with
  // one line (once per name and object), whether or not a script runs here,
  // and a script that is inside a call now cannot run a chunk: either leaves
  // the object's script and its file name as they were. True when the
  // object runs the named script afterwards.
  bool StartPeerScript(const Core::String& name, bool fullRecord, const char* record);
  // RunScript's steps; with again, a script that ran already runs the file
  // once more in its own thread, which keeps no hook of another file's
  // chunk it ran. False when no script was run.
  bool StartScript(bool skipConstructor, bool again);

  // The game-object record as read from a stream, before it is applied.
  struct GameObjectPart {
    Math::Vector2D position;
    Math::Vector2D center;
    float rotationAngle = 0.0f;
    std::vector<GameObject*> mounts;
    GameObject* mountSupport = nullptr;
    Layer* layer = nullptr;
    Core::String name;
    float scale[2] = {1.0f, 1.0f};
    float opacity = 1.0f;
    Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool visible = true;
    float lifeTime = 0.0f;
    float age = 0.0f;
    float zOrder = 0.0f;
    std::uint32_t id = 0;
    std::uint32_t collisionId = 0;
    std::uint32_t physicsId = 0;
    std::uint8_t destroyed = 0;
    std::uint8_t destroyRequested = 0;
    std::uint8_t transformationEnabled = 1;
    std::uint8_t resourcesReleased = 0;
    ScriptFields script;
  };

  // Saves and reads the game-object record that subclasses extend. A
  // record cut short leaves the object as it was.
  void SaveGameObjectPart(Core::File& file);
  void LoadGameObjectPart(Core::File& file);
  // The two halves of LoadGameObjectPart, for subclasses that apply their
  // whole record only once all of it has been read: Read changes nothing
  // and answers false when the stream has failed.
  bool ReadGameObjectPart(Core::File& file, GameObjectPart& part);
  // Applies the fields and starts the script of a record that says it ran
  // ("Constructor"), then applies the fields again over what the
  // constructor set; a subclass commits its own fields after this, so they
  // win as well.
  void CommitGameObjectPart(GameObjectPart&& part);

  // A game's own class extends the record with fields of its own, between
  // the engine's fields and the script part. The engine reads them in the
  // same pass as its own, before it applies anything: ReadClassPart keeps
  // what it read aside and answers false when the stream has failed, and
  // CommitClassPart applies it once the whole record is known good, so a
  // record that fails in the class's fields leaves the engine part as it
  // was too. The sprite, the text, the camera and the particle system call
  // them.
  virtual void SaveClassPart(Core::File& file) { (void)file; }
  virtual bool ReadClassPart(Core::File& file) { return !file.Failed(); }
  virtual void CommitClassPart() {}

  // The dynamic object a collision id names in the game's collision engine,
  // or null.
  static Collision2D::DynamicObject* FindDynamicObject(std::uint32_t collisionId);

private:
  void MoveEngines(bool old);
  void TurnEngines(bool old);

  Core::File* networkFile_ = nullptr;
  Core::String refusedPeerScript_;
  // The file whose chunk the object's script thread last ran (empty: none
  // or not known). The file name field can say another: a record from a
  // sender that runs no script, or the game's SetScript, change it alone.
  Core::String runningScriptName_;
  Core::SmartPtr<Engine::TransformationGroup> node_;
  Core::SmartPtr<HvxComponentManager> componentManager_;
  Math::Vector2D position_;
  Math::Vector2D center_;
  float rotationAngle_ = 0.0f;
  Core::SmartPtr<NetObjectID> networkId_;
  std::vector<GameObject*> mounts_;
  GameObject* mountSupport_ = nullptr;
  Layer* layer_ = nullptr;
  Core::String name_;
  float scale_[2] = {1.0f, 1.0f};
  float opacity_ = 1.0f;
  Math::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  float lifeTime_ = 0.0f;
  float age_ = 0.0f;
  float zOrder_ = 0.0f;
  std::uint32_t id_;
  std::uint32_t collisionId_ = 0;
  std::uint32_t physicsId_ = 0;
  std::uint8_t destroyed_ = 0;
  std::uint8_t destroyRequested_ = 0;
  std::uint8_t transformationEnabled_ = 1;
  std::uint8_t resourcesReleased_ = 0;
  Math::Vector2D networkTargetPosition_;
  float networkTargetAngle_ = 0.0f;
  std::uint8_t firstSyncPending_ = 0;
  Core::String networkBaseName_ = "0";
  // The node's last local transformation and the bits of what it was built
  // from (position, centre, z, angle, scale): most objects stand still
  // between the several rebuilds of a frame, and each rebuild is five
  // matrix products.
  Math::Matrix4x4 builtTransformation_;
  std::array<std::uint32_t, 8> builtFrom_{};
  std::uint8_t transformationBuilt_ = 0;
};

}  // namespace Halvex
