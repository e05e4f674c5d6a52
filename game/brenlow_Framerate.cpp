#include "game/brenlow_Framerate.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Framerate, "Framerate")

Framerate::Framerate() = default;
Framerate::Framerate(const Core::String& text, const Core::String& fontPath) : Halvex::Text(text, fontPath) {}
Framerate::Framerate(const Framerate& other) = default;
Framerate::~Framerate() = default;

Core::Object* Framerate::Clone() const { return new (__FILE__, __LINE__) Framerate(*this); }

}  // namespace Brenlow
