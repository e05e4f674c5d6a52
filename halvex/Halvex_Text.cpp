/*
 * Puts a string on screen as a game object by hanging one engine text under the object's node. The
 * string, font and HUD flag live in that engine text, so the accessors, the saved record and the
 * network messages all read and write it directly. Colour and opacity belong to the game object
 * and are copied across in ApplyRenderState. Each reader must take its fields in the order its
 * writer put them.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/Halvex_Text.h"

#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_SpriteAnimation.h"
#include "halvex/Halvex_GameFolder.h"

namespace Halvex {

HVX_REGISTER_CLASS(Text, "Halvex::Text")

namespace {

// The cache of the running application; a font of its own without one.
Core::SmartPtr<Engine::BitmapFont> FontOf(const Core::String& path) {
  if (Engine::FontCache* cache = Engine::FontCache::GetInstance()) return cache->GetFont(path);
  return HVX_NEW Engine::BitmapFont(path);
}

}  // namespace

Text::Text() { AttachEngineText(HVX_NEW Engine::Text(Core::String(), false)); }

Text::Text(const Core::String& text, const Core::String& fontPath) {
  AttachEngineText(HVX_NEW Engine::Text(text, false));
  text_->SetFont(FontOf(fontPath));
}

Text::Text(const Text& other) : GameObject(other) {
  // Cloning gives the copy its own engine text, so the two objects don't share one node. The
  // script is started last, when that text is already attached.
  if (other.text_) AttachEngineText(static_cast<Engine::Text*>(other.text_->Clone()));
  StartCopiedScript(other, true);
}

Text::~Text() { text_.Reset(); }

int Text::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Text"); }

Core::Object* Text::Clone() const { return HVX_NEW Text(*this); }

void Text::AttachEngineText(Core::SmartPtr<Engine::Text> text) {
  // The old text leaves the node while text_ still refers to it; otherwise it would stay there as
  // a second child. Passing null just detaches.
  if (text_) GetNode()->RemoveChild(Core::SmartPtr<Engine::Node>(text_.Get()));
  text_ = std::move(text);
  if (text_) GetNode()->AddChild(Core::SmartPtr<Engine::Node>(text_.Get()));
}

Core::String Text::FontPath(const Core::String& fontName) {
  // Folder and file share the name: "Title" gives \Resources\Fonts\Title\Title under the game
  // folder, with no extension added here.
  return GameFolder::Get() + "\\Resources\\Fonts\\" + fontName + "\\" + fontName;
}

void Text::SetText(const Core::String& text) { text_->SetText(text); }
const Core::String& Text::GetText() const { return text_->GetText(); }
void Text::SetHUDObject(bool hud) { text_->hudObject = hud ? 1 : 0; }
bool Text::IsHUDObject() const { return text_->hudObject != 0; }

Core::String Text::GetFontName() const {
  const Core::SmartPtr<Engine::BitmapFont> font = text_->GetFont();
  // Drops the folders from the font's path, leaving the bare name that Load hands to FontPath.
  return font ? Core::GetFileName(font->GetName()) : Core::String();
}

void Text::ApplyRenderState(float dt) {
  (void)dt;
  // Overwrites whatever colour was set on the engine text directly, so lasting changes belong on
  // the game object.
  text_->SetColor(GetModulationColor());
  text_->SetOpacity(GetOpacity());
}

void Text::Save(Core::File& file) {
  SaveGameObjectPart(file);
  file << text_->GetText();
  file << GetFontName();
  Core::WriteU8(file, text_->hudObject);
  SaveClassPart(file);
  SaveScriptPart(file);
}

void Text::Load(Core::File& file) {
  // Read into a local record, so a failure in the checks below leaves this object as it was.
  GameObjectPart record;
  ReadGameObjectPart(file, record);
  Core::String text, fontName;
  file >> text >> fontName;
  const std::uint8_t hud = Core::ReadU8(file);
  if (file.Failed()) return;
  // The name is put under the fonts folder: it must stay a name there.
  if (fontName.empty() || !Engine::SpriteAnimation::IsBareFileName(fontName)) {
    file.SetFailed();
    return;
  }
  // The font is fetched before the commits because it can still fail, and by then nothing has been
  // changed.
  Core::SmartPtr<Engine::BitmapFont> font = FontOf(FontPath(fontName));
  if (!font || !font->IsLoaded()) {
    file.SetFailed();
    return;
  }
  // The class part is read here but applied by CommitClassPart, after the text's own fields are in
  // place.
  if (!ReadClassPart(file)) return;
  CommitGameObjectPart(std::move(record));
  text_->SetText(text);
  text_->SetFont(font);
  SetVisible(GetVisible());
  text_->hudObject = hud ? 1 : 0;
  CommitClassPart();
  LoadScriptPart(file);
}

void Text::NetworkSave(Core::File& file) {
  GameObject::NetworkSave(file);
  // Leaves out the HUD flag, which NetworkSyncSend does write, so the two formats can't be
  // swapped.
  file << text_->GetText();
}

void Text::NetworkLoad(Core::File& file) {
  GameObject::NetworkLoad(file);
  Core::String text;
  file >> text;
  // A short message keeps the old string, though the base class has already read its part.
  if (!file.Failed()) text_->SetText(text);
}

void Text::NetworkSyncSend(Core::File& file) {
  GameObject::NetworkSyncSend(file);
  file << text_->GetText();
  Core::WriteU8(file, text_->hudObject);
}

void Text::NetworkSyncReceive(Core::File& file) {
  GameObject::NetworkSyncReceive(file);
  Core::String text;
  file >> text;
  const std::uint8_t hud = Core::ReadU8(file);
  // Both fields are read before either is applied, so string and flag change together or not at
  // all.
  if (file.Failed()) return;
  text_->SetText(text);
  text_->hudObject = hud ? 1 : 0;
}

}  // namespace Halvex
