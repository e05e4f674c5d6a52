#pragma once
// One level of a game: its layers in index order, a clear colour with the
// flag that asks for the window to be cleared to it each frame, a name, and
// the hooks a derived level overrides. The game drives it through the stage
// operations below once per frame.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/Halvex_JukeBox.h"
#include "math/Math_Color.h"

class LuaScript;

namespace Halvex {

class GameObject;
class JukeBox;
class Layer;
class Viewport;

class Level : public Core::Object {
  HVX_DECLARE_CLASS(Level)

public:
  Level();
  ~Level() override;

  int PushToScript(lua_State* state) override;
  // The level's record in a saved game: layers, viewports, colour, name,
  // JukeBox, flags, script file, then the collision links of its sprites,
  // then, for a running script, its managed objects (its "Save" / "Load").
  void Save(Core::File& file) override;
  // A record that does not hold together (short, a layer or viewport of
  // the wrong class, counts past what the stream holds) fails the stream
  // and leaves the level as it was.
  void Load(Core::File& file) override;

  virtual void OnStart();
  virtual void OnEnd();
  virtual void Update(float dt);

  // Gives the layer the next index and hangs its node in the game's scene
  // graph.
  void AddLayer(Layer* layer);
  std::uint32_t GetLayersCount() const { return static_cast<std::uint32_t>(layers_.size()); }
  Layer* GetLayer(std::uint32_t index) const;
  Layer* GetLayer(const Core::String& name) const;

  // Viewports render in the order they were added; a viewport is in the
  // list at most once.
  void AddViewport(Viewport* viewport);
  void RemoveViewport(Viewport* viewport);
  std::uint32_t GetViewportsCount() const { return static_cast<std::uint32_t>(viewports_.size()); }
  Viewport* GetViewport(std::uint32_t index) const;
  Viewport* GetViewport(const Core::String& name) const;
  bool HasViewport(const Viewport* viewport) const;

  // The level's music: updated every frame, stopped when the level is
  // released.
  void SetJukeBox(JukeBox* jukeBox);
  JukeBox* GetJukeBox() const { return jukeBox_.Get(); }

  void SetName(const Core::String& name) { name_ = name; }
  const Core::String& GetName() const { return name_; }
  void SetClearBackBuffer(bool clear) { clearBackBuffer_ = clear ? 1 : 0; }
  bool GetClearBackBuffer() const { return clearBackBuffer_ != 0; }
  void SetClearColor(const Math::Color& color) { clearColor_ = color; }
  const Math::Color& GetClearColor() const { return clearColor_; }

  // ---- Script (does nothing while no script state exists) ---------------
  void SetScript(const Core::String& fileName) { scriptFile_ = fileName; }
  const Core::String& GetScriptFile() const { return scriptFile_; }
  void RunScript();
  LuaScript* GetLuaScript() const { return script_; }
  // Only objects a script made (clones) are taken; the level owns them.
  bool AddManagedObject(Core::Object* object, const Core::String& name);

  void GetGameObjects(std::vector<GameObject*>& out) const;
  void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const;

  // ---- Stages of the game's frame ------------------------------------------
  void InternalUpdate(float dt);
  void UpdatePass2(float dt);
  void UpdatePass3(float dt);
  void UpdateNodes();
  void RenderViewports(float dt);
  void EndGameObjects();
  void ReleaseResources();
  bool IsReleased() const { return released_ != 0; }

private:
  LuaScript* script_ = nullptr;
  std::vector<Core::Object*> managedObjects_;
  std::vector<Core::String> managedObjectNames_;
  Core::String scriptFile_;
  std::vector<Core::SmartPtr<Layer>> layers_;
  std::vector<Core::SmartPtr<Viewport>> viewports_;
  Math::Color clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Core::String name_;
  Core::SmartPtr<JukeBox> jukeBox_;
  std::uint8_t released_ = 0;
  std::uint8_t clearBackBuffer_ = 0;
};

}  // namespace Halvex
