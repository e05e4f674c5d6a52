// Pictures of the objects in the stages. Coordinates are sprite units about
// the frame's centre (y up); the boxes match the objects' collision shapes,
// so what is seen is what collides. Objects that aim (the player, the gun and
// its colour overlays, the turret barrel, the missile) face left when
// unflipped; the skeleton and the boss face right.

#include <cmath>
#include <string>

#include "tools/resources/Tools_Pictures.h"

namespace Tools {

namespace {

constexpr float kPi = 3.14159265f;

// These four serve the balls, the ball boxes and the gun's stripes alike, so a value changed here
// changes all three together and they keep matching.
constexpr Rgba kRed{220, 40, 40, 255};
constexpr Rgba kBlue{40, 90, 230, 255};
constexpr Rgba kGreen{40, 180, 60, 255};
constexpr Rgba kYellow{240, 210, 40, 255};
constexpr Rgba kSteel{90, 110, 140, 255};
constexpr Rgba kBone{235, 232, 220, 255};

// Teeth pointing up, side by side in a box.
void Teeth(Canvas& c, float x0, float x1, float y0, float y1, Rgba colour) {
  // A box less than one unit high has no room for teeth, so nothing is drawn.
  if (y1 - y0 < 1.0f) return;
  constexpr int kTeeth = 8;
  // The base strip takes a quarter of the height, capped at 3 units: the 21-unit box of SPIKE
  // would give 5.25 and gets 3, while a box 8 high gets 2.
  const float base = std::min(3.0f, (y1 - y0) * 0.25f);
  c.Rect(x0, y0, x1, y0 + base, Mix(colour, kBlack, 0.4f));
  const float w = (x1 - x0) / kTeeth;
  for (int i = 0; i < kTeeth; ++i) {
    const float l = x0 + i * w;
    c.Polygon({{l, y0 + base}, {l + w, y0 + base}, {l + w * 0.5f, y1}}, colour);
    // The highlight starts a unit below the tip and ends a unit above the base strip, left of the
    // middle, so it stays inside the tooth.
    c.Line(l + w * 0.5f, y1 - 1.0f, l + w * 0.3f, y0 + base + 1.0f, 1.0f, Mix(colour, kWhite, 0.5f));
  }
}

// A door panel filling a box, with ribs across its long side.
void DoorPanel(Canvas& c, float x0, float y0, float x1, float y1, Rgba colour, std::uint8_t alpha) {
  // The darker box goes down first; the lighter one is 3 units smaller on each side and leaves it
  // showing as a rim.
  c.Rect(x0, y0, x1, y1, WithAlpha(Mix(colour, kBlack, 0.35f), alpha));
  c.Rect(x0 + 3, y0 + 3, x1 - 3, y1 - 3, WithAlpha(colour, alpha));
  const bool tall = (y1 - y0) > (x1 - x0);
  const Rgba rib = WithAlpha(Mix(colour, kBlack, 0.25f), alpha);
  if (tall) {
    for (float y = y0 + 24; y < y1 - 12; y += 24) c.Rect(x0 + 3, y, x1 - 3, y + 3, rib);
  } else {
    // Ribs start 24 units in and stop 12 short of the far end. DOORCLOSE_SMALL, from -79 to 82,
    // gets them at -55, -31, -7, 17, 41 and 65; the next, 89, is past the limit of 70.
    for (float x = x0 + 24; x < x1 - 12; x += 24) c.Rect(x, y0 + 3, x + 3, y1 - 3, rib);
  }
}

// Doors fade in over their closing frames and out over their opening
// frames; the panel's box is the same in every frame that shows it.
Painter Door(float x0, float y0, float x1, float y1, bool closing, Rgba colour) {
  // The box and colour are captured by value, because the returned painter outlives this call.
  return [=](Canvas& c, int frame, TypeFaces&) {
    static constexpr std::uint8_t kClosing[4] = {0, 110, 180, 255};
    static constexpr std::uint8_t kOpening[4] = {255, 180, 110, 0};
    // The mask keeps the index within the four entries: frame 5 reads entry 1, which is 110 when
    // closing and 180 when opening.
    const std::uint8_t alpha = (closing ? kClosing : kOpening)[frame & 3];
    // The doorway's frame stays in every frame, so an open door still shows
    // where it stands.
    const Rgba jamb = WithAlpha(Mix(colour, kBlack, 0.5f), 110);
    c.Rect(x0, y0, x1, y0 + 2, jamb);
    c.Rect(x0, y1 - 2, x1, y1, jamb);
    // The side strips stop 2 units short of the top and bottom ones, so the translucent colour is
    // not laid twice in the corners.
    c.Rect(x0, y0 + 2, x0 + 2, y1 - 2, jamb);
    c.Rect(x1 - 2, y0 + 2, x1, y1 - 2, jamb);
    if (alpha) DoorPanel(c, x0, y0, x1, y1, colour, alpha);
  };
}

Painter Crate(Rgba wood) {
  return [=](Canvas& c, int, TypeFaces&) {
    // The size comes from the canvas, so one painter serves FALL to FALL3 whatever their frames
    // measure; the margins of 4 and 6 units stay fixed.
    const float hw = c.HalfWidth(), hh = c.HalfHeight();
    // A twentieth of the height, but at least 4 units: a crate 100 high gets 5, and one 60 high
    // gets 4 instead of 3.
    const float edge = std::max(4.0f, c.Height() / 20.0f);
    const Rgba dark = Mix(wood, kBlack, 0.4f);
    c.Rect(-hw, -hh, hw, hh, dark);
    c.Rect(-hw + 4, -hh + 4, hw - 4, hh - 4, wood);
    const float plank = std::max(4.0f, c.Width() / 14.0f);
    c.Line(-hw + 6, -hh + 6, hw - 6, hh - 6, plank, dark);
    c.Line(-hw + 6, hh - 6, hw - 6, -hh + 6, plank, dark);
    // Both bands follow the frame and planks, so they cover them along the top and bottom edges.
    c.Rect(-hw, hh - edge, hw, hh, {235, 215, 160, 255});   // the top lands things
    c.Rect(-hw, -hh, hw, -hh + edge, {210, 40, 30, 255});   // the underside crushes
  };
}

void IceBlock(Canvas& c, float x0, float y0, float x1, float y1) {
  // This also catches a box whose corners have crossed, since its width or height is then
  // negative.
  if (x1 - x0 < 2 || y1 - y0 < 2) return;
  c.Rect(x0, y0, x1, y1, {120, 215, 250, 170});
  // The bands are a fifth of the height up to 6 units, so they thin out as ICEMELT shrinks: 100
  // high gets 6, 28 high gets 5.6.
  const float edge = std::min(6.0f, (y1 - y0) * 0.2f);
  c.Rect(x0, y1 - edge, x1, y1, {225, 250, 255, 230});
  c.Rect(x0, y0, x1, y0 + edge, {60, 140, 190, 220});
  c.Line(x0 + 10, y0 + edge + 8, x0 + 30, y1 - edge - 8, 3, {255, 255, 255, 120});
}

Painter Ball(Rgba colour) {
  return [=](Canvas& c, int, TypeFaces&) {
    c.Disc(0, 1, 10, colour);
    c.Disc(-3, 5, 3, {255, 255, 255, 150});
  };
}

Painter BallBox(Rgba colour) {
  return [=](Canvas& c, int, TypeFaces&) {
    c.Disc(0, 0, 18, Mix(colour, kBlack, 0.35f));
    c.Disc(0, 0, 15.5f, colour);
    c.Line(-8, 0, 8, 0, 4, kWhite);
    c.Line(0, -8, 0, 8, 4, kWhite);
  };
}

// The gun's barrel points left; the pivot is near its right end.
void Gun(Canvas& c) {
  const Rgba metal{150, 150, 165, 255};
  c.Rect(8, -14, 18, 4, {70, 60, 55, 255});          // grip
  c.Rect(-5, 0, 24, 14, Mix(metal, kBlack, 0.3f));   // body
  // The barrel's middle is at y = 7.5. GunStripe and the flash in RAYSHOOT are placed by that
  // height, so moving the barrel means moving them too.
  c.Rect(-40, 3, 0, 12, metal);                       // barrel
  c.Rect(-43, 1, -38, 14, Mix(metal, kBlack, 0.5f));  // muzzle at the left
}

Painter GunStripe(Rgba colour) {
  return [=](Canvas& c, int, TypeFaces&) {
    // An overlay in the gun's own coordinates: stripe and arrowhead together run from -2 to -38,
    // which keeps them on the barrel and ends them at the muzzle's edge.
    c.Rect(-32, 5, -2, 10, colour);
    c.Polygon({{-38, 7.5f}, {-32, 11}, {-32, 4}}, colour);  // arrowhead: points left
  };
}

void Star(Canvas& c, float cx, float cy, float outer, float inner, int points, float turn, Rgba colour) {
  std::vector<Point> star;
  for (int i = 0; i < points * 2; ++i) {
    // Tips and notches alternate at equal angles, beginning with a tip at `turn`. Four points give
    // eight corners, 45 degrees apart.
    const float a = turn + i * kPi / points;
    const float r = (i % 2) ? inner : outer;
    star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  c.Polygon(star, colour);
}

// Body circles at (-10, -30) and (10, -30) r15 (feet) and (0, 15) r25.
void Player(Canvas& c, float leftFootX, float leftFootY, float rightFootX, float rightFootY, bool dead) {
  const Rgba suit{235, 140, 40, 255};
  const Rgba boots{40, 50, 90, 255};
  // The lying pose is fixed, so the foot positions are ignored and RAYDEAD can pass zeros.
  if (dead) {
    c.Ellipse(0, -28, 32, 18, suit);
    c.Disc(30, -36, 11, boots);
    c.Disc(42, -38, 10, boots);
    c.Line(-24, -24, -16, -16, 2.5f, kBlack);
    c.Line(-24, -16, -16, -24, 2.5f, kBlack);
    return;
  }
  // The order sets the depth: both legs and the right boot go behind the body, the left boot in
  // front of it. The left leg and boot are also slightly lighter, to tell them apart.
  c.Line(4, -6, rightFootX, rightFootY, 8, boots);  // legs
  c.Line(-4, -6, leftFootX, leftFootY, 8, Mix(boots, kWhite, 0.15f));
  c.Disc(rightFootX, rightFootY, 13, boots);
  c.Disc(0, 15, 25, suit);
  c.Disc(leftFootX, leftFootY, 13, Mix(boots, kWhite, 0.15f));
  // Face on the left: it looks where it walks when unflipped.
  c.Ellipse(-12, 22, 7, 9, kWhite);
  c.Disc(-15, 21, 3.5f, kBlack);
  c.Line(-22, 6, -12, 4, 2.5f, Mix(suit, kBlack, 0.5f));
  c.Polygon({{-24, 12}, {-33, 9}, {-24, 6}}, Mix(suit, kBlack, 0.2f));  // nose
}

// A skeleton facing right, squashed towards its feet by `squash` (1 = upright).
void Skeleton(Canvas& c, int frame, float squash, float tilt) {
  const float floorY = -51.0f;
  auto p = [&](float x, float y) {
    // Heights are scaled from the floor line, so a point on it never moves, and the lean grows
    // with the height left. With squash 0.62 and tilt 0.16 the skull at (2, 35) is 86 above the
    // floor, becomes 53.3 and lands near (10.5, 2.3).
    const float h = (y - floorY) * squash;
    return Point{x + tilt * h, floorY + h};
  };
  auto bone = [&](float x0, float y0, float x1, float y1, float w) {
    const Point a = p(x0, y0), b = p(x1, y1);
    // Only the ends are squashed; the width stays, so a collapsing skeleton keeps its bones'
    // thickness.
    c.Line(a.x, a.y, b.x, b.y, w, kBone);
  };
  // Even frames spread the legs and odd frames bring them together, giving a two-step walk.
  const bool stride = frame % 2 == 0;
  bone(-3, -14, stride ? -13 : -4, -48, 4.5f);
  bone(3, -14, stride ? 13 : 7, -48, 4.5f);
  bone(0, 22, 0, -10, 4);
  for (const float y : {16.0f, 10.0f, 4.0f}) bone(-9, y, 9, y, 2.5f);
  bone(-10, -13, 10, -13, 5);
  bone(2, 18, stride ? 16 : 12, stride ? 2 : -2, 3.5f);   // the arm reaches right
  bone(-2, 18, stride ? -10 : -14, stride ? 0 : 2, 3.5f);
  const Point skull = p(2, 35);
  // The skull shrinks to half its radius at most, and the eye and mouth keep fixed offsets from
  // its centre.
  c.Disc(skull.x, skull.y, 12 * std::max(squash, 0.5f), kBone);
  c.Disc(skull.x + 5, skull.y + 2, 3, {40, 30, 30, 255});  // eye on the right
  c.Rect(skull.x + 2, skull.y - 9, skull.x + 12, skull.y - 6, {40, 30, 30, 255});
}

void Bolt(Canvas& c, float angle, float length, float width, Rgba colour) {
  std::vector<Point> path;
  for (int i = 0; i <= 5; ++i) {
    const float r = length * i / 5.0f;
    // The path swings 7 units to either side but is zero at both ends, so the bolt starts on the
    // centre and ends exactly at `length`. For length 46 the offsets are 0, 7, -7, 7, -7, 0 at
    // steps of 9.2.
    const float side = (i % 2 ? 1.0f : -1.0f) * (i == 0 || i == 5 ? 0.0f : 7.0f);
    // Turns the pair (r, side) by the angle; at angle 0 it is simply the point (r, side).
    path.push_back({r * std::cos(angle) - side * std::sin(angle), r * std::sin(angle) + side * std::cos(angle)});
  }
  c.Path(path, width, colour);
}

// A cable wavering along y = 4 from x0 to x1.
void Cable(Canvas& c, float x0, float x1, float width, Rgba colour) {
  std::vector<Point> path;
  for (float x = x0; x < x1; x += 6) path.push_back({x, 4 + 8 * std::sin(x * 0.06f)});
  // The loop stops short of x1, so the end is added by hand: from -58 to 60 the last step is 56
  // and this closes the gap.
  path.push_back({x1, 4 + 8 * std::sin(x1 * 0.06f)});
  c.Path(path, width, colour);
}

void Spark(Canvas& c, float x, float y, float size) {
  Star(c, x, y, size, size * 0.35f, 4, 0.4f, {255, 250, 170, 255});
}

void Flames(Canvas& c, int frame) {
  for (int k = 0; k < 10; ++k) {
    // Ten flames stand 27 units apart, from -131 to 112. Each is 34 wide at the base, so
    // neighbours overlap and leave no gap in the fire.
    const float x = -131 + k * 27.0f;
    // The remainder runs from 0 to 4, giving heights of 55 to 111. At frame 0 the first five
    // flames take steps 0, 2, 4, 1, 3, so neighbours differ; the next frame shifts each by 3.
    const float height = 55 + 14 * ((k * 7 + frame * 3) % 5);
    const float w = 17;
    // The tip leans by -4, 0 or 4 units in turn, which makes the flame sway from frame to frame.
    c.Polygon({{x - w, -110}, {x + w, -110}, {x + 4 * ((k + frame) % 3 - 1), -121 + height}}, {230, 70, 20, 230});
    c.Disc(x, -106, w - 1, {230, 70, 20, 230});
    c.Polygon({{x - 9, -112}, {x + 9, -112}, {x, -121 + height * 0.6f}}, {255, 200, 60, 255});
  }
}

void Boss(Canvas& c, int frame) {
  const Rgba skin{70, 35, 85, 255};
  const Rgba dark = Mix(skin, kBlack, 0.4f);
  // The legs mirror each other: even frames put their lower ends at -85 and 85, odd frames at -35
  // and 35. The arms instead take turns, one hand at -35 while the other is at -85.
  const float swing = frame % 2 ? 25.0f : -25.0f;
  c.Line(-45, -120, -60 + swing, -222, 42, dark);  // legs
  c.Line(45, -120, 60 - swing, -222, 42, dark);
  c.Ellipse(-60 + swing, -228, 38, 15, dark);
  c.Ellipse(70 - swing, -228, 38, 15, dark);
  // The body follows the legs to hide their upper ends, and comes before the arms so that they
  // hang in front.
  c.Ellipse(0, -20, 115, 140, skin);               // body
  c.Line(-95, 60, -125, -60 - swing, 36, dark);    // arms
  c.Line(95, 60, 125, -60 + swing, 36, dark);
  c.Disc(15, 140, 80, skin);                       // head
  c.Polygon({{-40, 200}, {-25, 245}, {-10, 212}}, kBone);  // horns
  c.Polygon({{40, 212}, {55, 245}, {70, 200}}, kBone);
  c.Disc(50, 160, 16, {230, 30, 30, 255});         // the eye looks right
  c.Disc(55, 162, 6, {255, 220, 120, 255});
  c.Line(25, 105, 85, 112, 6, dark);               // mouth
}

}  // namespace

// Files a painter under each picture name. Painters that use a local such as spikeGrey or
// cableGrey capture it by value, because they can run after this function has returned.
void AddStageArt(PainterTable& t) {
  // One flat colour, so a block stretched by its sprite's scale shows no distortion.
  t["WALL"] = [](Canvas& c, int, TypeFaces&) { c.Rect(-8, -8, 8, 8, {62, 52, 44, 255}); };
  t["WALLB"] = [](Canvas& c, int, TypeFaces&) { c.Rect(-8, -8, 8, 8, {104, 90, 76, 255}); };

  t["ICE"] = [](Canvas& c, int, TypeFaces&) { IceBlock(c, -42, -39, 38, 61); };
  t["ICEMELT"] = [](Canvas& c, int frame, TypeFaces&) {
    // Frame 0 gives the very box of ICE, so melting starts without a jump. The bottom stays at -39
    // while the rest shrinks: frame 3 is 46 high and 60.8 wide.
    const float shrink = 1.0f - 0.18f * frame;
    const float half = 40 * (1.0f - 0.08f * frame);
    IceBlock(c, -2 - half, -39, -2 + half, -39 + 100 * shrink);
    c.Ellipse(-2, -40, 20 + 10.0f * frame, 3 + 0.6f * frame, {120, 215, 250, 150});  // the puddle grows
  };

  t["FALL"] = Crate({160, 105, 55, 255});
  t["FALL1"] = Crate({150, 100, 50, 255});
  t["FALL2"] = Crate({170, 120, 60, 255});
  t["FALL3"] = Crate({125, 85, 60, 255});

  t["DOORCLOSE"] = Door(-37, -156, 16, 165, true, kSteel);
  t["DOOROPEN"] = Door(-36, -156, 16, 166, false, kSteel);
  t["DOORCLOSE_SIDEWAYS"] = Door(-158, -18, 166, 38, true, kSteel);
  t["DOOROPEN_SIDEWAYS"] = Door(-158, -18, 166, 38, false, kSteel);
  t["DOORCLOSE_SIDEWAYS2"] = Door(-158, -18, 166, 38, true, {130, 95, 150, 255});
  t["DOORCLOSE_SMALL"] = Door(-79, -8, 82, 18, true, kSteel);
  t["DOOROPEN_SMALL"] = Door(-79, -9, 83, 19, false, kSteel);

  const Rgba spikeGrey{205, 205, 215, 255};
  t["SPIKE"] = [=](Canvas& c, int, TypeFaces&) { Teeth(c, -55, 55, -11, 10, spikeGrey); };
  t["SPIKES_UP"] = [=](Canvas& c, int frame, TypeFaces&) {
    // The tips rise slightly faster than the base, so the spikes grow as they come up: 18 units
    // high at frame 0, 18.8 at frame 2.
    Teeth(c, -57, 57, -24 + 5.6f * frame, -6 + 6.0f * frame, spikeGrey);
  };
  t["SPIKES_DOWN"] = [=](Canvas& c, int frame, TypeFaces&) {
    Teeth(c, -57, 57, 2 - 5.2f * frame, 24 - 6.0f * frame, spikeGrey);
  };

  t["LIGHTNING"] = [](Canvas& c, int frame, TypeFaces&) {
    c.Disc(0, 0, 50, {250, 230, 60, 80});
    c.Ring(0, 0, 48, 4, {250, 230, 60, 220});
    for (int k = 0; k < 3; ++k) {
      // Three bolts stand a third of a turn apart and advance 0.7 radians a frame. After three
      // frames that is 2.1, almost a third of a turn, so the picture nearly repeats.
      const float a = frame * 0.7f + k * 2 * kPi / 3;
      Bolt(c, a, 46, 5, {250, 230, 60, 255});
      // The thin white bolt follows the same path over the wide yellow one and becomes its bright
      // core.
      Bolt(c, a, 46, 2, kWhite);
    }
  };
  t["RAIN"] = [](Canvas& c, int frame, TypeFaces&) {
    const Rgba streak{80, 140, 255, 230};
    for (int k = 0; k < 8; ++k) {
      const float x = -58 + k * 16.0f;
      // Each streak falls 9 units a frame and wraps after 24: the first starts 0, 9, 18 and then 3
      // units below -22. The factor 11 staggers the others.
      const float y = -22 - ((k * 11 + frame * 9) % 24);
      c.Line(x, y, x - 4, y - 22, 3, streak);
    }
    const Rgba cloud{150, 160, 195, 240};
    // The cloud comes after the rain and hides the upper ends of streaks that begin inside it.
    c.Disc(-42, -6, 20, cloud);
    c.Disc(-10, 0, 25, cloud);
    c.Disc(30, -6, 22, cloud);
    c.Rect(-42, -26, 30, -6, cloud);
  };
  t["EXPLOSION"] = [](Canvas& c, int, TypeFaces&) {
    Star(c, -5, 0, 40, 24, 12, 0.0f, {230, 60, 30, 255});
    // A turn of 0.26 is about half the angle between two of the twelve tips, so the inner star's
    // tips point into the outer one's notches.
    Star(c, -5, 0, 30, 18, 12, 0.26f, {255, 150, 30, 255});
    c.Disc(-5, 0, 14, {255, 235, 120, 255});
  };
  t["DESTROYBALL"] = [](Canvas& c, int, TypeFaces&) {
    c.Ring(0, 0, 14, 3, kWhite);
    c.Line(-10, 0, 10, 0, 2, kWhite);
    c.Line(0, -10, 0, 10, 2, kWhite);
  };
  t["SWITCH"] = [](Canvas& c, int, TypeFaces&) {
    c.Rect(-25, -6, 23, -2, {90, 90, 100, 255});
    c.Rect(-19, -2, 17, 1, {220, 60, 50, 255});
  };

  t["REDBOX"] = BallBox(kRed);
  t["BLUEBOX"] = BallBox(kBlue);
  t["GREENBOX"] = BallBox(kGreen);
  t["YELLOWBOX"] = BallBox(kYellow);
  t["REDBALL"] = Ball(kRed);
  t["BLUEBALL"] = Ball(kBlue);
  t["GREENBALL"] = Ball(kGreen);
  t["YELLOWBALL"] = Ball(kYellow);
  t["ERASE"] = [](Canvas& c, int, TypeFaces&) {
    c.Disc(0, 0, 10, kWhite);
    c.Ring(0, 0, 9, 2, {240, 120, 170, 255});
  };

  t["TELEPORTER"] = [](Canvas& c, int frame, TypeFaces&) {
    const Rgba violet{110, 50, 160, 255};
    c.Rect(-45, -139, 45, 139, Mix(violet, kBlack, 0.3f));
    c.Rect(-38, -132, 38, 132, violet);
    for (int k = 0; k < 3; ++k) {
      const float y = -50.0f + 50.0f * k;
      // The lit disc moves one place up each frame and returns to the bottom after the third.
      const bool lit = k == frame % 3;
      c.Disc(0, y, 26, WithAlpha(Mix(violet, kWhite, 0.5f), lit ? 160 : 60));
      c.Disc(0, y, 20, Mix(violet, kWhite, lit ? 0.85f : 0.4f));
    }
  };

  const Rgba cableGrey{125, 125, 130, 255};
  const Rgba live{250, 220, 60, 255};
  t["SPARKWIRE"] = [=](Canvas& c, int, TypeFaces&) {
    Cable(c, -58, 60, 5, cableGrey);
    // The end pieces are drawn over the cable to cover its ends. ELECTRICWIRE uses the same cable
    // and pieces, so the wire stays in place when it goes live.
    c.Rect(-63, -2, -56, 10, {80, 80, 85, 255});
    c.Rect(58, -2, 65, 10, {80, 80, 85, 255});
  };
  t["ELECTRICWIRE"] = [=](Canvas& c, int frame, TypeFaces&) {
    // The wide translucent cable goes first and shows as a glow on both sides of the thin one.
    Cable(c, -58, 60, 11, WithAlpha(live, 90));
    Cable(c, -58, 60, 5, live);
    c.Rect(-63, -2, -56, 10, {80, 80, 85, 255});
    c.Rect(58, -2, 65, 10, {80, 80, 85, 255});
    for (int k = 0; k < 3; ++k) Spark(c, -40 + 40 * k + (frame ? 20 : 0), 4 + 8 * std::sin((-40 + 40 * k) * 0.06f), 8);
  };
  t["OPENCIRCUITWIRE"] = [=](Canvas& c, int frame, TypeFaces&) {
    // Cable takes its height from x itself, so the two halves follow the same wave as the whole
    // wire, with a gap from -8 to 8.
    Cable(c, -54, -8, 5, cableGrey);
    Cable(c, 8, 56, 5, cableGrey);
    c.Rect(-58, -2, -52, 10, {80, 80, 85, 255});
    c.Rect(54, -2, 60, 10, {80, 80, 85, 255});
    // The spark crosses the gap and grows: x is -6, 0, 6 and the size 6, 8, 10 for frames 0 to 2.
    Spark(c, frame == 1 ? 0 : (frame == 0 ? -6 : 6), 4, 6 + 2.0f * frame);
  };
  t["OPENWIRE"] = [=](Canvas& c, int, TypeFaces&) {
    c.Path({{10, -10}, {18, 2}, {31, 11}}, 4, cableGrey);
    c.Disc(10, -10, 2.5f, {200, 120, 60, 255});
    c.Disc(31, 11, 2.5f, {200, 120, 60, 255});
  };

  t["SKELETON"] = [](Canvas& c, int frame, TypeFaces&) { Skeleton(c, frame, 1.0f, 0.0f); };
  t["SKELETONDEATH"] = [](Canvas& c, int frame, TypeFaces&) {
    // Passing frame 0 holds the limbs in one pose, so the fall comes from the squash and tilt
    // alone, and the first frame is the upright figure.
    Skeleton(c, 0, 1.0f - 0.19f * frame, 0.08f * frame);
  };

  t["RAYSTAND"] = [](Canvas& c, int, TypeFaces&) { Player(c, -10, -32, 10, -32, false); };
  t["RAYWALK"] = [](Canvas& c, int frame, TypeFaces&) {
    if (frame == 0) {
      Player(c, -17, -31, 8, -33, false);
    } else {
      Player(c, -6, -33, 15, -31, false);
    }
  };
  t["RAYJUMP"] = [](Canvas& c, int, TypeFaces&) { Player(c, -13, -24, 9, -27, false); };
  t["RAYDEAD"] = [](Canvas& c, int, TypeFaces&) { Player(c, 0, 0, 0, 0, true); };

  t["RAYGUN"] = [](Canvas& c, int, TypeFaces&) { Gun(c); };
  t["RAYSHOOT"] = [](Canvas& c, int frame, TypeFaces&) {
    Gun(c);
    // Only the first frame has the flash; later ones equal RAYGUN.
    if (frame == 0) {
      Star(c, -40, 7.5f, 11, 4, 6, 0.0f, {255, 200, 60, 255});
      c.Disc(-40, 7.5f, 3, kWhite);
    }
  };
  t["GRED"] = GunStripe(kRed);
  t["GBLUE"] = GunStripe(kBlue);
  t["GGREEN"] = GunStripe(kGreen);
  t["GYELLOW"] = GunStripe(kYellow);

  t["FIRE"] = [](Canvas& c, int frame, TypeFaces&) { Flames(c, frame); };

  t["turretbase"] = [](Canvas& c, int, TypeFaces&) {
    c.Disc(0, 0, 30, {110, 110, 120, 255});
    c.Ring(0, 0, 22, 3, {80, 80, 90, 255});
    c.Rect(-30, -4, 30, 0, {90, 90, 100, 255});
  };
  t["turrettop"] = [](Canvas& c, int, TypeFaces&) {
    // The barrel ends at the origin under the hub, which is also the centre of turretbase, so
    // turning this picture about its centre keeps the two joined.
    c.Rect(-38, -5, 0, 5, {150, 150, 160, 255});  // the barrel points left
    c.Rect(-38, -7, -32, 7, {100, 100, 110, 255});
    c.Disc(0, 0, 12, {70, 70, 80, 255});
  };
  t["missile"] = [](Canvas& c, int, TypeFaces&) {
    const Rgba body{200, 50, 40, 255};
    c.Polygon({{12, 6}, {24, 10}, {24, 3}}, {90, 90, 100, 255});    // fins at the tail (right)
    c.Polygon({{12, -6}, {24, -11}, {24, -3}}, {90, 90, 100, 255});
    c.Rect(-18, -7, 18, 6, body);
    c.Polygon({{-30, 0}, {-18, 8}, {-18, -9}}, {230, 230, 230, 255});  // the nose points left
    c.Rect(18, -3, 24, 2, {255, 170, 50, 255});
  };
  t["missileex"] = [](Canvas& c, int, TypeFaces&) {
    Star(c, 0, 0, 24, 12, 10, 0.0f, {255, 140, 30, 255});
    c.Disc(0, 0, 9, {255, 240, 160, 255});
  };
  t["BOSS"] = [](Canvas& c, int frame, TypeFaces&) { Boss(c, frame); };
}

}  // namespace Tools
