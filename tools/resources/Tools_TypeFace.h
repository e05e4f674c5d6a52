#pragma once
// Glyphs rasterised by FreeType from a font file installed on the build
// machine (the DejaVu faces of fonts-dejavu-core).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/resources/Tools_Image.h"

namespace Tools {

struct GlyphBitmap {
  int left = 0;     // from the pen to the first column
  int top = 0;      // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int advance = 0;  // whole pixels
  std::vector<std::uint8_t> coverage;  // width x rows, rows top first
};

class TypeFace {
public:
  ~TypeFace();
  TypeFace(const TypeFace&) = delete;
  TypeFace& operator=(const TypeFace&) = delete;

  // Null with a message in error when the file cannot be opened as a font.
  static std::unique_ptr<TypeFace> Open(const std::string& file, std::string& error);

  // Hinted, anti-aliased glyph of a character at a pixel height (em size).
  bool Render(char32_t character, int pixelSize, GlyphBitmap& out);
  int MeasureWidth(std::string_view text, int pixelSize);
  // Text with the left end of its baseline at (x, baselineY), pixels of the
  // image, y down.
  void Draw(Image& image, std::string_view text, int pixelSize, int x, int baselineY, Rgba colour);
  // The same, centred on x.
  void DrawCentred(Image& image, std::string_view text, int pixelSize, int centreX, int baselineY, Rgba colour);

private:
  struct Handles;
  explicit TypeFace(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

// The faces the generator draws with, opened from one folder.
struct TypeFaces {
  std::unique_ptr<TypeFace> sans;
  std::unique_ptr<TypeFace> sansBold;
  std::unique_ptr<TypeFace> mono;
  std::unique_ptr<TypeFace> monoBold;

  bool Open(const std::string& folder, std::string& error);
};

}  // namespace Tools
