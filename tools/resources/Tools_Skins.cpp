/*
 * Produces both halves of a GUI skin from one table, so the frame records and the painted picture
 * agree. SkinSpecs holds the frame rectangles; BuildSkinFile writes them out as bytes, and
 * PaintSkinPicture finds the spec by the entry's stem and draws each look into the same rectangles
 * through FrameCanvas. The painters pick a look by frame index, so the order of frames in a spec
 * carries meaning. A few plain pictures have no spec and are drawn at whatever size the entry
 * gives.
 */
#include "tools/resources/Tools_Skins.h"

#include <cstring>

#include "tools/resources/Tools_Canvas.h"

namespace Tools {

namespace {


// The cell of a frame: frames count y up from the picture's bottom.
Canvas FrameCanvas(Image& image, const SkinFrame& f) {
  // Image rows count from the top, hence the flip: the form caption at y 96, height 32, in a
  // picture 128 high starts at row 0.
  const int top = static_cast<int>(image.Height()) - static_cast<int>(f.y + f.height);
  return Canvas(image, static_cast<int>(f.x), top, static_cast<int>(f.width), static_cast<int>(f.height));
}

// A bordered box filling a cell.
void Box(Canvas& c, float border, Rgba edge, Rgba fill) {
  const float hw = c.HalfWidth(), hh = c.HalfHeight();
  // The whole cell is painted in the edge colour first; the inset fill then leaves only the border
  // showing.
  c.Rect(-hw, -hh, hw, hh, edge);
  c.Rect(-hw + border, -hh + border, hw - border, hh - border, fill);
}

// Relies on the form spec's order: frame 0 is the caption, 1 to 3 the borders, 4 to 6 the close
// button. An eighth frame would index past the three entries of kLooks.
void PaintForm(Image& image, const SkinSpec& spec) {
  const Rgba grey{150, 150, 160, 255};
  for (std::size_t k = 0; k < spec.frames.size(); ++k) {
    Canvas c = FrameCanvas(image, spec.frames[k]);
    if (k == 0) {
      Box(c, 2, {20, 40, 110, 255}, {50, 90, 190, 255});  // caption
    } else if (k <= 3) {
      Box(c, 1, Mix(grey, kBlack, 0.3f), grey);          // borders
    } else {
      static constexpr Rgba kLooks[3] = {{200, 60, 50, 255}, {140, 30, 25, 255}, {240, 100, 90, 255}};
      Box(c, 2, Mix(kLooks[k - 4], kBlack, 0.4f), kLooks[k - 4]);  // close: normal, pressed, hover
      c.Line(-5, -5, 5, 5, 2, kWhite);
      c.Line(-5, 5, 5, -5, 2, kWhite);
    }
  }
}

void PaintButton(Image& image, const SkinSpec& spec) {
  // normal, pressed, hover, focused, disabled
  static constexpr Rgba kFill[5] = {
      {180, 180, 190, 255}, {130, 130, 140, 255}, {210, 210, 220, 255}, {180, 180, 190, 255}, {200, 200, 205, 150}};
  static constexpr Rgba kEdge[5] = {
      {90, 90, 100, 255}, {60, 60, 70, 255}, {110, 110, 120, 255}, {40, 90, 220, 255}, {150, 150, 155, 150}};
  for (std::size_t k = 0; k < spec.frames.size() && k < 5; ++k) {
    Canvas c = FrameCanvas(image, spec.frames[k]);
    Box(c, 4, kEdge[k], kFill[k]);
  }
}

void PaintRadio(Image& image, const SkinSpec& spec) {
  // focused, normal, disabled, hover, pressed; unchecked then checked
  static constexpr Rgba kRing[5] = {
      {40, 90, 220, 255}, {60, 60, 70, 255}, {160, 160, 165, 255}, {90, 90, 110, 255}, {30, 30, 40, 255}};
  static constexpr Rgba kFill[5] = {
      {245, 245, 250, 255}, {245, 245, 250, 255}, {220, 220, 222, 255}, {255, 255, 255, 255}, {200, 200, 210, 255}};
  for (std::size_t k = 0; k < spec.frames.size(); ++k) {
    Canvas c = FrameCanvas(image, spec.frames[k]);
    // Both halves of the strip share five looks: frame 7 gives look 2, disabled, and being 5 or
    // above it also gets the dot.
    const std::size_t look = k % 5;
    c.Disc(0, 0, 6, kFill[look]);
    c.Ring(0, 0, 5.5f, 1.5f, kRing[look]);
    if (k >= 5) c.Disc(0, 0, 2.5f, kRing[look]);
  }
}

void Fill(Image& image, Rgba colour) {
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < image.Width(); ++x) image.Set(x, y, colour);
  }
}

void DownArrow(Image& image, Rgba colour) {
  Canvas c(image);
  // Both axes scale by half the width. At width 16, s is 8, so the upper corners lie at x -4.8 and
  // 4.8, y 2.4, and the tip at y -3.6.
  const float s = c.HalfWidth();
  c.Polygon({{-s * 0.6f, s * 0.3f}, {s * 0.6f, s * 0.3f}, {0, -s * 0.45f}}, colour);
}

}  // namespace

const std::vector<SkinSpec>& SkinSpecs() {
  // Built once and kept until the program ends, so the pointers FindSkinSpec returns into it stay
  // valid.
  static const std::vector<SkinSpec> specs = [] {
    std::vector<SkinSpec> s;
    s.push_back({"DefaultFormSkin",
                 256,
                 128,
                 {{0, 96, 256, 32, 8, 248, 4, 28},
                  {0, 24, 8, 64, 0, 8, 8, 56},
                  {8, 24, 8, 64, 0, 8, 8, 56},
                  {0, 88, 256, 8, 8, 248, 0, 8},
                  {16, 0, 20, 20, 4, 16, 4, 16},
                  {40, 0, 20, 20, 4, 16, 4, 16},
                  {64, 0, 20, 20, 4, 16, 4, 16}}});
    SkinSpec button{"DefaultButtonSkin", 75, 125, {}};
    for (int k = 0; k < 5; ++k) button.frames.push_back({0, 25.0f * k, 75, 25, 4, 71, 4, 21});
    s.push_back(button);
    SkinSpec radio{"DefaultRadioButtonSkin", 130, 13, {}};
    for (int k = 0; k < 10; ++k) radio.frames.push_back({13.0f * k, 0, 13, 13, 4, 9, 4, 9});
    s.push_back(radio);
    return s;
  }();
  return specs;
}

const SkinSpec* FindSkinSpec(std::string_view name) {
  for (const SkinSpec& spec : SkinSpecs()) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

// The result is 4 + 32 bytes per frame: 228 bytes for the seven frames of the form skin.
std::vector<std::uint8_t> BuildSkinFile(const SkinSpec& spec) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v) {
    // Shifting sends the lowest byte first whatever the byte order of the machine running the
    // tool.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  auto putFloat = [&](float f) {
    std::uint32_t bits = 0;
    // Copies the float's bit pattern unchanged; a cast would convert the number to an integer
    // instead.
    std::memcpy(&bits, &f, sizeof(bits));
    put(bits);
  };
  put(static_cast<std::uint32_t>(spec.frames.size()));
  for (const SkinFrame& f : spec.frames) {
    // Readers find the values by position, so this order is part of the file format.
    for (const float v : {f.x, f.y, f.width, f.height, f.innerLeft, f.innerRight, f.innerBottom, f.innerTop}) putFloat(v);
  }
  return out;
}

bool PaintSkinPicture(const ManifestEntry& entry, Image& out, std::string& error) {
  const std::string stem = entry.Stem();
  if (entry.width == 0 || entry.height == 0) {
    error = "skin picture \"" + entry.path + "\" has no size";
    return false;
  }
  // From here on a failure leaves a blank image in out, so callers must go by the return value.
  out = Image(entry.width, entry.height);
  if (stem == "White") {
    Fill(out, kWhite);
  } else if (stem == "Gray") {
    Fill(out, {128, 128, 128, 255});
  } else if (stem == "ComboDown") {
    DownArrow(out, {40, 40, 50, 255});
  } else if (stem == "ComboDownDisabled") {
    DownArrow(out, {150, 150, 155, 255});
  } else if (const SkinSpec* spec = FindSkinSpec(stem)) {
    // Frame rectangles are fixed pixel positions, so they fit only a picture of exactly the spec's
    // size.
    if (spec->pictureWidth != entry.width || spec->pictureHeight != entry.height) {
      error = "skin picture \"" + entry.path + "\" differs in size from its skin's frames";
      return false;
    }
    // A spec added to SkinSpecs needs its own line here to get its frames drawn.
    if (stem == "DefaultFormSkin") PaintForm(out, *spec);
    if (stem == "DefaultButtonSkin") PaintButton(out, *spec);
    if (stem == "DefaultRadioButtonSkin") PaintRadio(out, *spec);
  } else {
    error = "no painter for skin picture \"" + entry.path + "\"";
    return false;
  }
  return true;
}

}  // namespace Tools
