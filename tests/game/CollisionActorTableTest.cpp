// The 52 collision actors: the totals of the table, the four mirror
// variants the collision library derives (checked against a derivation of
// our own and against a golden dump), the cases where a slip would show in
// play, and the table parser's refusals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "collision2d/Collision_CollisionActor.h"
#include "game/brenlow_CollisionActorTable.h"

namespace {

using Collision2D::FlipVariant;

// Lets a unique_ptr hand actors from BuildCollisionActor back through DeleteCollisionActor instead
// of a plain delete, also when an ASSERT leaves the test early.
struct ActorDeleter {
  void operator()(Collision2D::CollisionActor* actor) const { Brenlow::DeleteCollisionActor(actor); }
};
using ActorPtr = std::unique_ptr<Collision2D::CollisionActor, ActorDeleter>;

// The index is the numeric value of the FlipVariant and must lie in 0 to 3, as it isn't checked.
// These words are part of the golden file, so renaming one changes the dump.
const char* VariantName(int v) {
  static const char* names[] = {"NoFlip", "HVFlip", "HFlip", "VFlip"};
  return names[v];
}

// Uses the stream's default format of six significant digits: 55.0f becomes "55" and 0.5f "0.5".
// Numbers that differ only beyond the sixth digit look the same in the dump.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string Point(const Math::Vector2D& p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }

// One line per rectangle and shape, in every variant.
std::string Dump(const std::vector<Brenlow::ActorSpec>& specs) {
  std::ostringstream out;
  for (const auto& spec : specs) {
    // Dumps the built actor and not the spec, so the output covers the mirrored variants as well.
    // Each actor is freed before the next one is built.
    ActorPtr actor(Brenlow::BuildCollisionActor(spec));
    for (std::uint32_t a = 0; a < actor->GetAnimationCount(); ++a) {
      const auto* animation = actor->GetAnimation(a);
      for (std::uint32_t f = 0; f < animation->GetFrameCount(); ++f) {
        const auto* frame = animation->GetFrame(f);
        for (int v = 0; v < Collision2D::kFlipVariantCount; ++v) {
          const auto variant = static_cast<FlipVariant>(v);
          const auto& r = frame->GetRectangle(variant);
          // The sides are written in the order top, left, right, bottom, the same as the T/L/R/B
          // of a rect in the table's text.
          out << "actor " << spec.index << " a" << a << " f" << f << " " << VariantName(v) << " rect " << Num(r.top)
              << "/" << Num(r.left) << "/" << Num(r.right) << "/" << Num(r.bottom) << "\n";
          for (const auto& s : frame->lineSegments) {
            const auto& seg = s->GetVariant(variant);
            out << "  seg " << Point(seg.GetPointA()) << "->" << Point(seg.GetPointB()) << " #" << s->GetUserId()
                << "\n";
          }
          for (const auto& c : frame->circles) {
            const auto& circle = c->GetVariant(variant);
            out << "  circle " << Point(circle.GetCenter()) << " r" << Num(circle.radius) << " #" << c->GetUserId()
                << "\n";
          }
        }
      }
    }
  }
  return out.str();
}

TEST(CollisionActorTable, TheTableHoldsTheGamesTotals) {
  // Parses the text directly instead of taking the ready specs, so that a slip in the table is
  // reported with the parser's own message before any count is compared.
  const Brenlow::ActorTable table = Brenlow::ParseCollisionActorTable(Brenlow::kCollisionActorTable);
  ASSERT_EQ(table.error, "");
  ASSERT_EQ(table.actors.size(), 52u);
  std::size_t animations = 0, frames = 0, segments = 0, circles = 0;
  for (const auto& actor : table.actors) {
    animations += actor.animations.size();
    for (const auto& animation : actor.animations) {
      frames += animation.size();
      for (const auto& frame : animation) {
        segments += frame.segments.size();
        circles += frame.circles.size();
        // The y axis points up, so top must be the larger value. The comparison is strict, which
        // also rules out rectangles without width or height.
        EXPECT_GT(frame.top, frame.bottom) << "actor " << actor.index;
        EXPECT_GT(frame.right, frame.left) << "actor " << actor.index;
      }
    }
  }
  EXPECT_EQ(animations, 74u);
  EXPECT_EQ(frames, 142u);
  EXPECT_EQ(segments, 258u);
  EXPECT_EQ(circles, 72u);
  // Comparing addresses shows that both calls return the same object, so references taken from it
  // in different places refer to one table.
  EXPECT_EQ(&Brenlow::GetCollisionActorSpecs(), &Brenlow::GetCollisionActorSpecs());
  EXPECT_EQ(Brenlow::GetCollisionActorSpecs().size(), 52u);
}

// The variants by the rule of the game's data: x negated when mirrored
// horizontally, y when vertically; rectangles swap their sides, segments
// their endpoints, circles keep their radius.
TEST(CollisionActorTable, EveryVariantOfEveryFrameFollowsTheMirrorRule) {
  for (const auto& spec : Brenlow::GetCollisionActorSpecs()) {
    ActorPtr actor(Brenlow::BuildCollisionActor(spec));
    // The sizes are asserted, not just expected, because the loops index the built actor by the
    // spec's counts; a mismatch has to stop the test before an index runs past the end.
    ASSERT_EQ(actor->GetAnimationCount(), spec.animations.size());
    for (std::size_t a = 0; a < spec.animations.size(); ++a) {
      ASSERT_EQ(actor->GetAnimation(a)->GetFrameCount(), spec.animations[a].size());
      for (std::size_t f = 0; f < spec.animations[a].size(); ++f) {
        SCOPED_TRACE("actor " + std::to_string(spec.index) + " a" + std::to_string(a) + " f" + std::to_string(f));
        const Brenlow::FrameSpec& want = spec.animations[a][f];
        const auto* frame = actor->GetAnimation(a)->GetFrame(f);
        ASSERT_EQ(frame->GetLineSegmentCount(), want.segments.size());
        ASSERT_EQ(frame->GetCircleCount(), want.circles.size());
        EXPECT_EQ(frame->GetHotSpotCount(), 0u);
        for (int v = 0; v < Collision2D::kFlipVariantCount; ++v) {
          const auto variant = static_cast<FlipVariant>(v);
          // The HV variant counts as both horizontal and vertical, so it negates x and y and swaps
          // both pairs of sides.
          const bool h = variant == Collision2D::kHFlip || variant == Collision2D::kHVFlip;
          const bool vv = variant == Collision2D::kVFlip || variant == Collision2D::kHVFlip;
          const float sx = h ? -1.0f : 1.0f, sy = vv ? -1.0f : 1.0f;
          const auto& r = frame->GetRectangle(variant);
          // Negating reverses the order of the two sides, so the new left is the old right
          // negated. Without the swap, left would end up greater than right.
          EXPECT_EQ(r.left, h ? -want.right : want.left);
          EXPECT_EQ(r.right, h ? -want.left : want.right);
          EXPECT_EQ(r.top, vv ? -want.bottom : want.top);
          EXPECT_EQ(r.bottom, vv ? -want.top : want.bottom);
          for (std::size_t i = 0; i < want.segments.size(); ++i) {
            const auto& s = want.segments[i];
            const auto& got = frame->lineSegments[i]->GetVariant(variant);
            // The endpoints are swapped in each of the three mirrored variants, including the
            // double mirror. A segment (1,2)->(3,4) becomes (-3,4)->(-1,2) under HFlip and
            // (-3,-4)->(-1,-2) under HVFlip.
            const bool mirrored = h || vv;
            const Math::Vector2D a0(sx * s.ax, sy * s.ay), b0(sx * s.bx, sy * s.by);
            EXPECT_EQ(got.GetPointA(), mirrored ? b0 : a0) << "segment " << i;
            EXPECT_EQ(got.GetPointB(), mirrored ? a0 : b0) << "segment " << i;
            EXPECT_EQ(frame->lineSegments[i]->GetUserId(), s.userId);
          }
          for (std::size_t i = 0; i < want.circles.size(); ++i) {
            const auto& c = want.circles[i];
            const auto& got = frame->circles[i]->GetVariant(variant);
            EXPECT_EQ(got.GetCenter(), Math::Vector2D(sx * c.x, sy * c.y)) << "circle " << i;
            EXPECT_EQ(got.radius, c.radius);
            EXPECT_EQ(frame->circles[i]->GetUserId(), c.userId);
          }
        }
      }
    }
  }
}

// The checked-in dump is the reviewed table: any change of a number, an
// order or a user id shows here. BRENLOW_UPDATE_GOLDEN=1 rewrites it.
TEST(CollisionActorTable, ThePerFrameDumpMatchesTheGoldenFile) {
  // The macro has to expand to a string literal, because the path is formed by joining adjacent
  // literals at compile time.
  const char* const path = BRENLOW_TEST_DATA "/collision_actors.golden";
  const std::string dump = Dump(Brenlow::GetCollisionActorSpecs());
  // Only the variable's presence counts, so an empty value or 0 rewrites the file too. The
  // temporary stream is closed at the end of this statement, so the read below sees the complete
  // new file. Binary mode on both sides keeps line endings from being translated, which would
  // break the byte comparison.
  if (std::getenv("BRENLOW_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << dump;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str());
}

// Returns a reference into the actor, so the actor must outlive its use. The indices are not
// checked here.
const Collision2D::CollisionFrame& FrameOf(const Collision2D::CollisionActor& actor, int a, int f) {
  return *actor.GetAnimation(a)->GetFrame(f);
}

TEST(CollisionActorTable, TheCasesThatShowInPlay) {
  // The specs are picked by position, which equals the actor's number; moving an actor within the
  // table would make the checks below look at another one.
  const auto& specs = Brenlow::GetCollisionActorSpecs();
  // The sound icon's rectangle is not symmetric.
  ActorPtr sound(Brenlow::BuildCollisionActor(specs[1]));
  // Read back through the mirror rule, the unflipped box runs from -13 to 14. A build that forgot
  // to swap the sides, or didn't mirror at all, would show here.
  const auto& soundOff = FrameOf(*sound, 1, 0).GetRectangle(Collision2D::kHFlip);
  EXPECT_EQ(soundOff.left, -14.0f);
  EXPECT_EQ(soundOff.right, 13.0f);
  // The spike's box mirrored vertically: its top segment becomes the bottom.
  ActorPtr spike(Brenlow::BuildCollisionActor(specs[9]));
  // Unflipped, this segment runs from (-55, 10) to (55, 10). The flip negates y and swaps the
  // endpoints, so it then runs from right to left at y = -10.
  const auto& top = FrameOf(*spike, 0, 0).lineSegments[0]->GetVariant(Collision2D::kVFlip);
  EXPECT_EQ(top.GetPointA(), Math::Vector2D(55, -10));
  EXPECT_EQ(top.GetPointB(), Math::Vector2D(-55, -10));
  // The player's circles: x -10 first when standing, x 10 first walking
  // and jumping; nothing when dead.
  ActorPtr player(Brenlow::BuildCollisionActor(specs[25]));
  // The position within the list is what is tested: both checks read circle 0, so the same circles
  // in another order would fail.
  EXPECT_EQ(FrameOf(*player, 0, 0).circles[0]->GetVariant(Collision2D::kNoFlip).GetCenter().x, -10.0f);
  EXPECT_EQ(FrameOf(*player, 1, 1).circles[0]->GetVariant(Collision2D::kNoFlip).GetCenter().x, 10.0f);
  EXPECT_EQ(FrameOf(*player, 3, 0).GetCircleCount(), 0u);
  // Doors let everything through in the first closing and last opening frame.
  for (int index : {8, 36, 38, 46}) {
    ActorPtr door(Brenlow::BuildCollisionActor(specs[index]));
    SCOPED_TRACE(index);
    // Animation 0 is the closing door and animation 1 the opening one. Four segments make up the
    // closed box, and a frame without segments has nothing to collide with.
    EXPECT_EQ(FrameOf(*door, 0, 0).GetLineSegmentCount(), 0u);
    EXPECT_EQ(FrameOf(*door, 0, 1).GetLineSegmentCount(), 4u);
    EXPECT_EQ(FrameOf(*door, 1, 2).GetLineSegmentCount(), 4u);
    EXPECT_EQ(FrameOf(*door, 1, 3).GetLineSegmentCount(), 0u);
  }
  // Only the last closing frame of the second sideways door is ground.
  ActorPtr door46(Brenlow::BuildCollisionActor(specs[46]));
  // Only the first segment's id is read in each frame; it changes from 0 to 10 between frames 2
  // and 3.
  EXPECT_EQ(FrameOf(*door46, 0, 2).lineSegments[0]->GetUserId(), 0u);
  EXPECT_EQ(FrameOf(*door46, 0, 3).lineSegments[0]->GetUserId(), 10u);
  // The balls differ only in their circle's user id.
  const std::uint32_t ids[] = {0, 13, 11, 10};
  // The four balls are actors 26 to 29, in the order of the ids above.
  for (int i = 0; i < 4; ++i) {
    ActorPtr ball(Brenlow::BuildCollisionActor(specs[26 + i]));
    EXPECT_EQ(FrameOf(*ball, 0, 0).circles[0]->GetUserId(), ids[i]);
  }
  // The box order: top, left, right, bottom, with the falling block's ids.
  ActorPtr fall(Brenlow::BuildCollisionActor(specs[37]));
  const auto& box = FrameOf(*fall, 0, 0);
  const auto seg = [&](int i) { return box.lineSegments[i]->GetVariant(Collision2D::kNoFlip); };
  // With y pointing up, the segments run clockwise around the box: the top to the right, the right
  // side down, the bottom to the left and the left side up. The list order differs from that path,
  // as the left side comes second, so both the order and the directions are pinned here.
  EXPECT_EQ(seg(0).GetPointA(), Math::Vector2D(-39, 52));
  EXPECT_EQ(seg(0).GetPointB(), Math::Vector2D(39, 52));
  EXPECT_EQ(seg(1).GetPointA(), Math::Vector2D(-39, -52));
  EXPECT_EQ(seg(1).GetPointB(), Math::Vector2D(-39, 52));
  EXPECT_EQ(seg(2).GetPointA(), Math::Vector2D(39, 52));
  EXPECT_EQ(seg(2).GetPointB(), Math::Vector2D(39, -52));
  EXPECT_EQ(seg(3).GetPointA(), Math::Vector2D(39, -52));
  EXPECT_EQ(seg(3).GetPointB(), Math::Vector2D(-39, -52));
  // The ids follow the same order, so index 0 is the top and index 3 the bottom; the two sides'
  // ids are not checked here.
  EXPECT_EQ(box.lineSegments[0]->GetUserId(), 10u);
  EXPECT_EQ(box.lineSegments[3]->GetUserId(), 56u);
  // The ice block: six inner segments of id 2.
  const auto& ice = Brenlow::GetCollisionActorSpecs()[4].animations[0][0];
  int inner = 0;
  // Counts over the spec's whole list, so the inner segments may stand anywhere among the others.
  for (const auto& s : ice.segments) inner += s.userId == 2 ? 1 : 0;
  EXPECT_EQ(inner, 6);
}

TEST(CollisionActorTable, TheParserRefusesSlips) {
  struct Bad {
    const char* text;
    const char* why;
  };
  // Each text holds one slip and the part of the message it must cause. Animations and frames are
  // numbered from 0, so f2 is out of range with two frames, and a1 with a single animation. In the
  // "named twice" case the selector a0 already covers every frame, so a0 f1 names the second one
  // again. A box needs four ids, which is why 1/2/3 is refused.
  const Bad cases[] = {
      {"actor 1 A frames 1 rect 1/-1/1/-1\n", "actor 0 expected"},
      {"actor 0 A,B frames 1 rect 1/-1/1/-1\n", "one picture per animation expected"},
      {"actor 0 A frames 0 rect 1/-1/1/-1\n", "bad frame count"},
      {"actor 0 A frames 1 rect 1/-1/1\n", "rectangle T/L/R/B expected"},
      {"actor 0 A frames 2 rect 1/-1/1/-1\n  a0 f2: none\n", "bad frame selector"},
      {"actor 0 A frames 2 rect 1/-1/1/-1\n  a1: none\n", "bad frame selector"},
      {"actor 0 A frames 2 rect 1/-1/1/-1\n  a0: none\n  a0 f1: none\n", "named twice"},
      {"actor 0 A frames 1 rect per-frame\n", "needs exactly one rectangle"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: rect 1/-1/1/-1\n", "per-frame rectangle"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: circle (0,0) r0\n", "malformed shape"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: seg (0,0)->(1,x)\n", "malformed shape"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: box 1,2,3,4 ids 1/2/3\n", "malformed shape"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: circle (0,0) r1 #-1\n", "malformed shape"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: circle (0,0) r1 extra\n", "unexpected text"},
      {"actor 0 A frames 1 rect 1/-1/1/-1\n  a0: circle (0,0) r1;\n", "a continued line ends"},
      {"  a0: none\n", "shapes before the first actor"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    const Brenlow::ActorTable table = Brenlow::ParseCollisionActorTable(c.text);
    // Looks for the reason anywhere in the message, so the parser may add text around it, such as
    // a position. A text that is wrongly accepted fails too, because an empty error contains none
    // of the reasons.
    EXPECT_NE(table.error.find(c.why), std::string::npos) << table.error;
  }
  // A continued line and comments parse.
  const Brenlow::ActorTable ok = Brenlow::ParseCollisionActorTable(
      "# comment\nactor 0 A frames 1 rect 2/-1/1/-2\n  every: circle (0,0) r1;\n    circle (1,1) r2 #7\n");
  ASSERT_EQ(ok.error, "");
  ASSERT_EQ(ok.actors.size(), 1u);
  // The semicolon joins the next line to the same selector, so both circles land in the one frame.
  // The id after # belongs only to the circle it follows, here the second.
  EXPECT_EQ(ok.actors[0].animations[0][0].circles.size(), 2u);
  EXPECT_EQ(ok.actors[0].animations[0][0].circles[1].userId, 7u);
}

}  // namespace
