// Pictures of the screens and the HUD: backdrops, win picture, logos, hints,
// the help card, the sound icons, cursors and particle puffs.

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "tools/resources/Tools_Pictures.h"

namespace Tools {

namespace {

constexpr Rgba kInk{30, 30, 40, 255};
// Opaque: hints and the help card must read over whatever lies behind them.
constexpr Rgba kPanel{20, 30, 70, 255};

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

constexpr Rgba kBallRed{220, 40, 40, 255};
constexpr Rgba kBallBlue{40, 90, 230, 255};
constexpr Rgba kBallYellow{240, 210, 40, 255};
constexpr Rgba kBallGreen{40, 180, 60, 255};
// Not a ball colour: marks the place of a ball of any of the four colours,
// drawn as a ball quartered in them.
constexpr Rgba kAnyBall{0, 0, 0, 0};

enum class Element { Explosion, Ice, Rain, Lightning };

// One rule of the combination point: the three balls that meet (the
// lying ball's own colour counts as one of them), what comes of them, and
// what that acts on.
struct BallRule {
  Rgba balls[3];
  const char* name;
  Element element;
  const char* actsOn;
};

// Red and blue together give rain whatever the third ball is.
constexpr BallRule kBallRules[] = {
    {{kBallRed, kBallRed, kBallRed}, "EXPLOSION", Element::Explosion, "melts ice, kills skeletons"},
    {{kBallBlue, kBallBlue, kBallBlue}, "ICE BLOCK", Element::Ice, "a step; it holds switches down"},
    {{kBallRed, kBallBlue, kAnyBall}, "RAIN", Element::Rain, "mends wires, puts out fire"},
    {{kBallYellow, kBallYellow, kBallYellow}, "LIGHTNING", Element::Lightning, "skeletons, turrets, wires"},
};

void BallRow(Canvas& c, const BallRule& rule, float x, float y, float radius, float step) {
  for (int k = 0; k < 3; ++k) {
    const float cx = x + k * step;
    c.Disc(cx, y, radius + 1, {0, 0, 0, 255});
    if (rule.balls[k].a == 0) {
      const Rgba quarters[4] = {kBallRed, kBallBlue, kBallGreen, kBallYellow};
      for (int q = 0; q < 4; ++q) {
        c.Fill(cx - radius, y - radius, cx + radius, y + radius, quarters[q], [=](float px, float py) {
          const float dx = px - cx, dy = py - y;
          const int quarter = (dy >= 0 ? 0 : 2) + ((dx >= 0) == (dy >= 0) ? 0 : 1);
          return dx * dx + dy * dy <= radius * radius && quarter == q;
        });
      }
    } else {
      c.Disc(cx, y, radius, rule.balls[k]);
    }
    c.Disc(cx - radius * 0.35f, y + radius * 0.35f, radius * 0.3f, WithAlpha(kWhite, 170));
  }
}

// A small picture of an element, about `size` units from its centre.
void DrawElement(Canvas& c, Element element, float x, float y, float size) {
  const float s = size;
  switch (element) {
    case Element::Explosion: {
      std::vector<Point> star;
      for (int k = 0; k < 16; ++k) {
        const float r = (k % 2 == 0) ? s : s * 0.5f;
        const float a = k * 3.14159265f / 8.0f;
        star.push_back({x + r * std::cos(a), y + r * std::sin(a)});
      }
      c.Polygon(star, {250, 140, 30, 255});
      c.Disc(x, y, s * 0.35f, {255, 230, 120, 255});
      break;
    }
    case Element::Ice:
      c.Rect(x - s, y - s, x + s, y + s, {150, 215, 245, 255});
      c.Rect(x - s, y - s, x + s, y - s + 2, {90, 160, 210, 255});
      c.Line(x - s * 0.5f, y + s * 0.6f, x + s * 0.1f, y + s * 0.6f, 1.5f, kWhite);
      break;
    case Element::Rain:
      c.Ellipse(x, y + s * 0.45f, s, s * 0.45f, {200, 205, 215, 255});
      for (int k = -1; k <= 1; ++k) {
        c.Line(x + k * s * 0.55f, y - s * 0.1f, x + k * s * 0.55f - s * 0.2f, y - s * 0.9f, 2.0f, {90, 170, 255, 255});
      }
      break;
    case Element::Lightning:
      c.Polygon({{x + s * 0.2f, y + s}, {x - s * 0.6f, y - s * 0.1f}, {x - s * 0.05f, y - s * 0.1f},
                 {x - s * 0.35f, y - s}, {x + s * 0.6f, y + s * 0.25f}, {x + s * 0.05f, y + s * 0.25f}},
                {250, 230, 60, 255});
      break;
  }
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

  // Four rules of the combination point, one per cell, in the order the
  // stages first need them: the ice block in the way at the start of 1-1,
  // the spikes after it, the wire of 1-2 that waits for rain, the wire of
  // 1-3 that waits for lightning.
  t["HINT"] = [](Canvas& c, int frame, TypeFaces& faces) {
    const BallRule& rule = kBallRules[static_cast<std::size_t>(frame) % std::size(kBallRules)];
    Card(c, 3);
    BallRow(c, rule, -86, 12, 7, 15);
    Arrow(c, -47, -29, 12, kWhite);
    DrawElement(c, rule.element, -14, 12, 10);
    c.Text(*faces.sansBold, rule.name, 12, 2, 7, kWhite, false);
    c.Text(*faces.sans, rule.actsOn, 11, 0, -22, {200, 215, 255, 255});
  };
  t["BOUNCEHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 2);
    c.Text(*faces.sansBold, "BOUNCE", 30, 0, 160, kWhite);
    c.Text(*faces.sans, "shot balls bounce", 18, 0, 132, kWhite);
    c.Text(*faces.sans, "off the walls", 18, 0, 110, kWhite);
    c.Rect(-100, -180, -92, 90, {150, 130, 110, 255});
    c.Rect(92, -180, 100, 90, {150, 130, 110, 255});
    c.Path({{-60, -170}, {88, -90}, {-88, -10}, {60, 70}}, 4, kBallYellow);
    c.Disc(-60, -170, 10, kBallRed);
  };
  t["EXITHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    c.Text(*faces.sansBold, "EXIT", 20, 0, 16, kWhite);
    Arrow(c, -30, 34, -10, {250, 220, 70, 255});
  };
  // The wire of 1-2 already waits for rain.
  t["WATERHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 1);
    c.Disc(-46, 10, 6, kBallRed);
    c.Text(*faces.sansBold, "+", 12, -34, 6, kWhite);
    c.Disc(-22, 10, 6, kBallBlue);
    Arrow(c, -12, 6, 10, kWhite);
    DrawElement(c, Element::Rain, 22, 10, 10);
    c.Text(*faces.sans, "rain mends the wire", 10, 0, -16, kWhite);
  };
  // The wire of 1-3 needs lightning first, then rain.
  t["SHOCKHINT"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 1);
    BallRow(c, kBallRules[3], -33, 24, 5, 11);
    Arrow(c, -5, 11, 24, kWhite);
    DrawElement(c, Element::Lightning, 25, 24, 10);
    c.Text(*faces.sansBold, "LIGHTNING", 11, 0, -2, kWhite);
    c.Text(*faces.sans, "on the wire,", 10, 0, -18, kWhite);
    c.Text(*faces.sans, "then rain", 10, 0, -31, kWhite);
  };
  t["HELP"] = [](Canvas& c, int, TypeFaces& faces) {
    Card(c, 2);
    c.Text(*faces.sansBold, "CONTROLS", 18, 0, 108, kWhite);
    // The right button does one of two things by the Mouse Cycle option;
    // the card is one picture, so it names both. "Reclaim" is the word the
    // HUD uses for the eraser's throw.
    const char* lines[] = {"A / D         walk",
                           "W / Space     jump",
                           "Left click    shoot",
                           "1 2 3, wheel  choose ball",
                           "Right click   Mouse Cycle on:  choose ball",
                           "              Mouse Cycle off: reclaim balls",
                           "R             reclaim balls",
                           "Esc           pause",
                           "F1            restart when dead"};
    float y = 92;
    for (const char* line : lines) {
      c.Text(*faces.mono, line, 12, -194, y, kWhite, false);
      y -= 14;
    }
    c.Text(*faces.sansBold, "THREE BALLS MEET", 14, 0, y - 4, kWhite);
    y -= 22;
    for (const BallRule& rule : kBallRules) {
      BallRow(c, rule, -186, y + 4, 5, 11);
      DrawElement(c, rule.element, -140, y + 4, 7);
      c.Text(*faces.mono, std::string(rule.name) + ": " + rule.actsOn, 11, -126, y, {200, 215, 255, 255}, false);
      y -= 17;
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
