/*
 * Holds the recorder's longer members: the constructor that sizes the window and viewport, the
 * bounded texture slots, and the draw calls, which note their name and then copy the current state
 * into a draw record.
 */
#include "tests/engine/RecordingRendererSupport.h"

#include <cstring>

namespace EngineTest {

RecordingRenderer::RecordingRenderer(std::uint32_t width, std::uint32_t height)
    : material(Math::Color(0.2f, 0.2f, 0.2f, 1.0f), Math::Color(0.8f, 0.8f, 0.8f, 1.0f),
               Math::Color(0.0f, 0.0f, 0.0f, 1.0f), Math::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f) {
  settings.width = width;
  settings.height = height;
  viewport = Renderer::ViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0.0f,
                                    1.0f};
}

std::size_t RecordingRenderer::CountOf(const std::string& name) const {
  std::size_t n = 0;
  // Comparing a std::string with a char pointer compares text, and each match adds one.
  for (const char* call : calls) n += name == call;
  return n;
}

void RecordingRenderer::SetTexture(std::uint32_t unit, const Core::SmartPtr<Renderer::ITexture>& texture) {
  Note("SetTexture");
  // A unit past the array is logged but not stored, and reading it back gives null.
  if (unit < 32) textures[unit] = texture;
}

Core::SmartPtr<Renderer::ITexture>& RecordingRenderer::GetTexture(Core::SmartPtr<Renderer::ITexture>& out,
                                                                  std::uint32_t unit) {
  out = unit < 32 ? textures[unit] : nullptr;
  return out;
}

void RecordingRenderer::Record(const char* call, std::uint32_t first, std::uint32_t last, std::uint32_t count) {
  // With logging off, no snapshot is taken either, so draws stays empty.
  if (!logCalls) return;
  DrawRecord r;
  r.call = call;
  r.first = first;
  r.last = last;
  r.count = count;
  r.primitiveType = primitiveType;
  r.world = world;
  r.view = view;
  r.projection = projection;
  r.color = currentColor;
  r.texture = textures[0].Get();
  r.vertices = vertexArray;
  r.indexed = indexArray != nullptr;
  r.viewport = viewport;
  r.blending = blending.enabled;
  r.sourceBlend = blending.source;
  r.destinationBlend = blending.destination;
  r.depthWrite = depth.writeEnabled;
  draws.push_back(r);
}

void RecordingRenderer::DrawRange(std::uint32_t first, std::uint32_t last) {
  Note("DrawRange");
  // Both ends are inclusive, so 3 to 5 counts as 3.
  Record("DrawRange", first, last, last - first + 1);
}

void RecordingRenderer::Draw(std::uint32_t count) {
  Note("Draw");
  // Zero is handled apart, since 0 - 1 would wrap to the largest unsigned value.
  Record("Draw", 0, count ? count - 1 : 0, count);
}

}  // namespace EngineTest
