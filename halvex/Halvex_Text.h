#pragma once
// The game object that shows a string in a bitmap font: one engine text
// under the object's node. Fonts come from the application's font cache by
// full path without extension: <game folder>\Resources\Fonts\<name>\<name>.
// A saved text keeps only the font's name and finds the font again there.

#include <cstdint>

#include "engine/Engine_Text.h"
#include "halvex/Halvex_GameObject.h"

namespace Halvex {

class Text : public GameObject {
  HVX_DECLARE_CLASS(Text)

public:
  // The class registry's text: an empty string and no font until Load.
  Text();
  Text(const Core::String& text, const Core::String& fontPath);
  Text(const Text& other);
  ~Text() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // Refused (stream failed, text unchanged) when the record is short or its
  // font name is empty, not a bare file name, or names no font files.
  void Load(Core::File& file) override;
  void NetworkSave(Core::File& file) override;
  void NetworkLoad(Core::File& file) override;
  void NetworkSyncSend(Core::File& file) override;
  void NetworkSyncReceive(Core::File& file) override;
  void ApplyRenderState(float dt) override;

  void SetText(const Core::String& text);
  const Core::String& GetText() const;
  void SetHUDObject(bool hud);
  bool IsHUDObject() const;
  Engine::Text* GetEngineText() const { return text_.Get(); }
  // The font's name as a saved text keeps it: the last component of its path.
  Core::String GetFontName() const;

  // The full font path of a font name, under the game's folder.
  static Core::String FontPath(const Core::String& fontName);

private:
  void AttachEngineText(Core::SmartPtr<Engine::Text> text);

  Core::SmartPtr<Engine::Text> text_;
};

}  // namespace Halvex
