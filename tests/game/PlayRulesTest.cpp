// The play rules that are tables: the colour order of the ball selection,
// the element a combination point makes, the pause menu's bands and texts,
// the reclaim countdown text, and ball colours by animation name.

#include <gtest/gtest.h>

#include "game/brenlow_DesClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"

namespace {

using Brenlow::Element;

// Colours are numbers here: 1 red, 2 blue, 3 green, 4 yellow.
TEST(PlayRules, SelectionCyclesRedBlueYellowAndNeverGreen) {
  struct Row {
    int from, next, previous;
  };
  // Next runs 1, 2, 4 and back to 1, and previous runs the other way. Green is not part of the
  // ring, but a selection that starts on 3 still gets out of it, to 4 or to 2.
  const Row rows[] = {{1, 2, 4}, {2, 4, 1}, {4, 1, 2}, {3, 4, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.from);
    EXPECT_EQ(Brenlow::NextBallColor(row.from), row.next);
    EXPECT_EQ(Brenlow::PreviousBallColor(row.from), row.previous);
  }
  int color = 1;
  // Twelve steps go round the ring of three colours four times, feeding each result back in.
  for (int i = 0; i < 12; ++i) {
    color = Brenlow::NextBallColor(color);
    EXPECT_NE(color, 3);
  }
}

// Several rules can fit the same counts, so their order decides the element and the rows pin that
// order down.
TEST(PlayRules, TheFirstElementRuleThatHoldsWins) {
  struct Row {
    int r, b, g, y;
    Element element;
  };
  // Two reds with two greens give None because green is tested before red, while two reds with one
  // yellow make an Explosion. Two reds alone are still too few.
  const Row rows[] = {
      {1, 1, 0, 0, Element::None},       // fewer than three in all
      {2, 0, 0, 0, Element::None},
      {3, 0, 0, 0, Element::Explosion},  // a red point and two red balls
      {1, 1, 0, 1, Element::Rain},       // red and blue: rain whatever else
      {2, 2, 2, 2, Element::Rain},
      {1, 0, 0, 2, Element::Lightning},
      {0, 0, 2, 2, Element::Lightning},  // yellow before green
      {2, 0, 2, 0, Element::None},       // green before red
      {0, 3, 0, 0, Element::Ice},
      {0, 2, 1, 0, Element::Ice},
      {2, 0, 0, 1, Element::Explosion},
      {0, 0, 1, 1, Element::None},
      {1, 0, 1, 1, Element::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.r << row.b << row.g << row.y);
    EXPECT_EQ(Brenlow::ElementFor(row.r, row.b, row.g, row.y), row.element);
  }
}

// Entry 0 means that the mouse is on no entry.
TEST(PlayRules, PauseBandsAreSixtyFivePixelsBelowTheCentreLine) {
  struct Row {
    int mx, my, entry;
  };
  // Rows sit on both sides of each edge. Entry 2 covers 0 down to -64, which is 65 values, and
  // entry 3 starts at -65. Sideways 199 still hits and 200 misses, on the left as on the right.
  const Row rows[] = {{0, 64, 1},    {0, 1, 1},     {0, 0, 2},      {0, -64, 2},    {0, -65, 3},   {0, -129, 3},
                      {0, -130, 4},  {0, -194, 4},  {0, -195, 0},   {0, 65, 0},     {199, 0, 2},   {-199, -130, 4},
                      {200, 0, 0},   {-200, 10, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mx << "," << row.my);
    EXPECT_EQ(Brenlow::PauseEntryAt(row.mx, row.my), row.entry);
  }
  // The markers replace blanks around the chosen label, so the label keeps its column; entry 0
  // marks none.
  EXPECT_STREQ(Brenlow::PauseText(0), "== GAME PAUSED ==\n\n      Help\n     Restart\n    Main Menu\n  Return to Game");
  EXPECT_STREQ(Brenlow::PauseText(2), "== GAME PAUSED ==\n\n      Help\n>    Restart     <\n    Main Menu\n  Return to Game");
  EXPECT_STREQ(Brenlow::PauseText(4), "== GAME PAUSED ==\n\n      Help\n     Restart\n    Main Menu\n> Return to Game <");
}

TEST(PlayRules, TheReclaimTextCountsDownInHundredths) {
  struct Row {
    int frames;
    const char* text;
  };
  // Sixty frames are one second. Tenths are cut, not rounded: 119 frames are 198 hundredths and
  // show 1.9. The last frame before zero therefore shows 0.0s, and the prompt appears only at 0.
  const Row rows[] = {{0, "Press R to Reclaim Balls"},
                      {120, "Reclaim available in: 2.0s"},
                      {119, "Reclaim available in: 1.9s"},  // 198 hundredths
                      {60, "Reclaim available in: 1.0s"},   // 100
                      {6, "Reclaim available in: 0.1s"},    // 10
                      {1, "Reclaim available in: 0.0s"}};   // 1
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frames);
    EXPECT_EQ(Brenlow::ReclaimText(row.frames), row.text);
  }
}

// The name must match in upper case; a name that is not known gives 0, which is no colour.
TEST(PlayRules, BallColoursComeFromTheAnimationName) {
  EXPECT_EQ(Brenlow::BallColorOfName("REDBALL"), 1);
  EXPECT_EQ(Brenlow::BallColorOfName("BLUEBALL"), 2);
  EXPECT_EQ(Brenlow::BallColorOfName("GREENBALL"), 3);
  EXPECT_EQ(Brenlow::BallColorOfName("YELLOWBALL"), 4);
  EXPECT_EQ(Brenlow::BallColorOfName("redball"), 0);
  EXPECT_EQ(Brenlow::BallColorOfName(""), 0);
}

TEST(PlayRules, EveryColourHasItsOwnStockAndOthersAreIgnored) {
  Brenlow::PlayerClass player;
  // The loop steps past both ends on purpose: 0 and 5 are no colours, and the amounts given for
  // them must be dropped.
  for (int color = 0; color <= 5; ++color) player.AddStock(color, color * 10);
  EXPECT_EQ(player.GetStock(1), 10);
  EXPECT_EQ(player.GetStock(4), 40);  // yellow has a slot of its own
  EXPECT_EQ(player.reclaimCooldown, 0);
  EXPECT_EQ(player.GetStock(0), 0);
  EXPECT_EQ(player.GetStock(5), 0);
  player.ReleaseResources();
}

}  // namespace
