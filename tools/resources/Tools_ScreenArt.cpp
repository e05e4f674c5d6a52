// Pictures of the screens and the HUD: backdrops, win picture, logos, hints,
// the help card, the sound icons, cursors and particle puffs.

#include <cmath>
#include <string>

#include "tools/resources/Tools_Pictures.h"

namespace Tools {

namespace {

constexpr Rgba kInk{30, 30, 40, 255};
constexpr Rgba kPanel{20, 30, 70, 225};

// Opaque vertical gradient from top to bottom colour.
void Gradient(Canvas& c, Rgba top, Rgba bottom) {
  const float hh = c.HalfHeight();
  c.Paint(-c.HalfWidth(), -hh, c.HalfWidth(), hh, [&](float, float y) { return Mix(top, bottom, (hh - y) / (2 * hh)); });
}

void Card(Canvas& c, float inset) {
  const float hw = c.HalfWidth() - inset, hh = c.HalfHeight() - inset;
  c.Rect(-hw, -hh, hw, hh, kPanel);
  c.Rect(-hw, hh - 3, hw, hh, {120, 160, 255, 255});
  c.Rect(-hw, -hh, hw, -hh + 3, {120, 160, 255, 255});
  c.Rect(-hw, -hh, -hw + 3, hh, {120, 160, 255, 255});
  c.Rect(hw - 3, -hh, hw, hh, {120, 160, 255, 255});
}

void Speaker(Canvas& c) {
  const Rgba grey{230, 230, 230, 255};
  c.Rect(-11, -4, -6, 4, grey);
  c.Polygon({{-6, 4}, {0, 10}, {0, -10}, {-6, -4}}, grey);
}

// The part of a ring right of x = 1: a sound wave.
void Wave(Canvas& c, float r) {
  c.Fill(1, -r - 1, r + 1, r + 1, {230, 230, 230, 255}, [&](float x, float y) {
    const float d = std::hypot(x, y);
    return x > 2.0f && d >= r - 1.0f && d <= r + 1.0f;
  });
}

void Arrow(Canvas& c, float x0, float x1, float y, Rgba colour) {
  c.Line(x0, y, x1 - 8, y, 5, colour);
  c.Polygon({{x1, y}, {x1 - 12, y + 9}, {x1 - 12, y - 9}}, colour);
}

}  // namespace

void AddScreenArt(PainterTable& t) {
  t["Animation0"] = [](Canvas& c, int, TypeFaces&) {
    Gradient(c, {12, 18, 52, 255}, {24, 34, 86, 255});
    // Columns of balls at the sides; the middle stays plain under the menu text.
    const Rgba colours[4] = {{220, 40, 40, 255}, {40, 90, 230, 255}, {40, 180, 60, 255}, {240, 210, 40, 255}};
    for (int k = 0; k < 8; ++k) {
      const float y = 300 - k * 85.0f;
      c.Disc(-440, y, 26, WithAlpha(colours[k % 4], 150));
      c.Disc(440, y, 26, WithAlpha(colours[(k + 2) % 4], 150));
    }
    c.Rect(-512, 372, 512, 384, {60, 80, 150, 255});
    c.Rect(-512, -384, 512, -372, {60, 80, 150, 255});
  };
  t["Animation1"] = [](Canvas& c, int, TypeFaces& faces) {
    Gradient(c, {14, 56, 34, 255}, {24, 90, 56, 255});
    c.Text(*faces.sansBold, "WORLD CLEAR", 72, 0, 30, {250, 220, 70, 255});
    c.Text(*faces.sans, "click to continue", 30, 0, -50, kWhite);
  };
  t["BACKGROUND"] = [](Canvas& c, int, TypeFaces&) {
    const float hh = c.HalfHeight();
    c.Paint(-c.HalfWidth(), -hh, c.HalfWidth(), hh, [&](float x, float y) {
      const Rgba base = Mix({34, 40, 58, 255}, {50, 58, 80, 255}, (hh - y) / (2 * hh));
      const bool grid = static_cast<int>(std::floor(x)) % 50 == 0 || static_cast<int>(std::floor(y)) % 50 == 0;
      return grid ? Mix(base, kWhite, 0.04f) : base;
    });
  };
  t["WHITE"] = [](Canvas& c, int, TypeFaces&) { c.Rect(-c.HalfWidth(), -c.HalfHeight(), c.HalfWidth(), c.HalfHeight(), kWhite); };
  t["HLVX"] = [](Canvas& c, int, TypeFaces& faces) { c.Text(*faces.sansBold, "HALVEX", 140, 0, -50, kInk); };
  t["WOLMARK"] = [](Canvas& c, int, TypeFaces& faces) {
    c.Ring(-560, 0, 150, 34, {70, 70, 75, 255});
    c.Disc(-560, 0, 62, {70, 70, 75, 255});
    c.Text(*faces.sansBold, "BRENLOW", 180, -360, -64, {70, 70, 75, 255}, false);
  };

  t["SOUNDON"] = [](Canvas& c, int, TypeFaces&) {
    Speaker(c);
    Wave(c, 5);
    Wave(c, 9);
  };
  t["SOUNDOFF"] = [](Canvas& c, int, TypeFaces&) {
    Speaker(c);
    c.Line(3, -6, 12, 6, 2.5f, {230, 50, 50, 255});
    c.Line(3, 6, 12, -6, 2.5f, {230, 50, 50, 255});
  };
  t["CURSOR"] = [](Canvas& c, int, TypeFaces&) {
    for (const auto& [width, colour] : {std::pair{4.0f, Rgba{0, 0, 0, 255}}, std::pair{2.0f, kWhite}}) {
      c.Ring(0, 0, 10, width, colour);
      c.Line(-15, 0, -5, 0, width, colour);
      c.Line(5, 0, 15, 0, width, colour);
      c.Line(0, -15, 0, -5, width, colour);
      c.Line(0, 5, 0, 15, width, colour);
    }
    c.Disc(0, 0, 1.5f, kWhite);
  };
  t["Arrow"] = [](Canvas& c, int, TypeFaces&) {
    // Pixel offsets from the top-left corner, where the tip is.
    const Point outline[] = {{0, 0}, {0, 22}, {5, 17}, {9, 26}, {12, 25}, {8, 16}, {15, 16}};
    std::vector<Point> shape;
    for (const Point& p : outline) shape.push_back({p.x - 16.0f, 16.0f - p.y});
    c.Polygon(shape, kWhite);
    std::vector<Point> closed = shape;
    closed.push_back(shape.front());
    c.Path(closed, 1.5f, {0, 0, 0, 255});
    c.Rect(-16, 15, -15, 16, {0, 0, 0, 255});  // the hot spot is the top-left pixel
  };

  t["HINT"] = [](Canvas& c, int frame, TypeFaces& faces) {
    Card(c, 4);
    c.Text(*faces.sansBold, "HINT " + std::to_string(frame), 24, 0, -8, kWhite);
  };
  t["BOUNCEHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 2);
    c.Text(*faces.sansBold, "BOUNCE", 30, 0, 160, kWhite);
    c.Text(*faces.sans, "off the walls", 20, 0, 130, kWhite);
    c.Rect(-100, -180, -92, 100, {150, 130, 110, 255});
    c.Rect(92, -180, 100, 100, {150, 130, 110, 255});
    c.Path({{-60, -170}, {88, -90}, {-88, -10}, {60, 70}}, 4, {240, 210, 40, 255});
    c.Disc(-60, -170, 10, {220, 40, 40, 255});
  };
  t["EXITHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    c.Text(*faces.sansBold, "EXIT", 20, 0, 16, kWhite);
    Arrow(c, -30, 34, -10, {250, 220, 70, 255});
  };
  t["WATERHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 1);
    c.Text(*faces.sansBold, "RAIN > WIRE", 15, 0, -5, {140, 190, 255, 255});
  };
  t["SHOCKHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 1);
    c.Polygon({{4, 34}, {-14, 2}, {-2, 2}, {-8, -20}, {14, 10}, {2, 10}}, {250, 230, 60, 255});
    c.Text(*faces.sansBold, "SHOCK", 16, 0, -34, kWhite);
  };
  t["HELP"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 2);
    c.Text(*faces.sansBold, "CONTROLS", 24, 0, 100, kWhite);
    const char* lines[] = {"A / D        walk",
                           "W / Space    jump",
                           "Left click   shoot",
                           "1 2 3, wheel, right click   choose ball",
                           "R            throw eraser",
                           "Esc          pause",
                           "F1           restart when dead"};
    float y = 66;
    for (const char* line : lines) {
      c.Text(*faces.mono, line, 14, -190, y, kWhite, false);
      y -= 24;
    }
  };

  // Smoke: a soft white disc fading to nothing at its edge.
  t["smoke"] = [](Canvas& c, int, TypeFaces&) {
    const float r = c.HalfWidth() - 0.5f;
    c.Paint(-r, -r, r, r, [&](float x, float y) {
      const float f = std::max(0.0f, 1.0f - std::hypot(x, y) / r);
      return Rgba{255, 255, 255, static_cast<std::uint8_t>(std::lround(255 * f * std::sqrt(f)))};
    });
  };
  for (const char* name : {"smoke0", "smoke1", "smoke10", "smoke100"}) t[name] = t["smoke"];
}

}  // namespace Tools
