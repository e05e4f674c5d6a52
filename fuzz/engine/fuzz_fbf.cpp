// Reads arbitrary bytes as a .fbf glyph-metrics file; whatever it accepts is
// then measured and laid out as text, so extreme metrics are exercised too.
// No window or GL needed.
#include <cstddef>
#include <cstdint>

#include "core/Core_Initializer.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Text.h"
#include "tests/common/FakeTextureSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  Engine::FontMetrics metrics;
  if (!Engine::ParseFontMetrics(data, size, metrics)) return 0;
  Core::SmartPtr<Engine::BitmapFont> font =
      new Engine::BitmapFont("fuzz", metrics, new HalvexTest::FakeTexture(256, 256, "fuzz.png"));
  // Every byte value as text, control characters and bytes above 127 included.
  Core::String text;
  for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>(c));
  float width = 0.0f, height = 0.0f;
  font->MeasureText(text, width, height);
  Core::SmartPtr<Engine::Text> node = new Engine::Text(text, false);
  node->SetFont(font);
  float left, bottom, right, top;
  node->BuildMesh(left, bottom, right, top);
  if (node->GetMesh()->Positions().size() != 6 * text.size()) __builtin_trap();
  return 0;
}
