// The speaker icon's two tables: the volume bar it writes into "soundtext",
// and what a click does at a point relative to the icon's centre.

#include <gtest/gtest.h>

#include <string>

#include "game/brenlow_SoundClass.h"

namespace {

using Brenlow::SoundClickZone;

TEST(SoundControl, TheVolumeBarCountsTwoPerBarOnStrictComparisons) {
  struct Case {
    bool muted;
    float volume;
    const char* bar;
  };
  const Case cases[] = {
      {false, 10.0f, "-|||||+"}, {false, 9.01f, "-|||||+"}, {false, 9.0f, "-|||| +"}, {false, 7.5f, "-|||| +"},
      {false, 7.0f, "-|||  +"},  {false, 5.0f, "-||   +"},  {false, 3.0f, "-|    +"}, {false, 1.01f, "-|    +"},
      {false, 1.0f, "-     +"},  {false, 0.0f, "-     +"},  {false, -1.0f, "-     +"},
      // Muted: no bars at any volume.
      {true, 10.0f, "-     +"}, {true, 5.0f, "-     +"}, {true, 0.0f, "-     +"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.muted ? " muted" : ""));
    const std::string bar = Brenlow::GetVolumeBar(c.muted, c.volume);
    EXPECT_EQ(bar, c.bar);
    EXPECT_EQ(bar.size(), 7u);
  }
}

TEST(SoundControl, ClickZonesAroundTheIcon) {
  struct Case {
    double dx, dy;
    SoundClickZone zone;
  };
  const Case cases[] = {
      {0, 0, SoundClickZone::Mute},          {-15, -15, SoundClickZone::Mute},
      {15, 15, SoundClickZone::Mute},        // the shared edge belongs to the icon
      {-16, 0, SoundClickZone::None},        {0, 16, SoundClickZone::None},
      {0, -16, SoundClickZone::None},        {15.5, 0, SoundClickZone::VolumeDown},
      {16, -15, SoundClickZone::VolumeDown}, {30, 0, SoundClickZone::VolumeDown},
      {31, 0, SoundClickZone::None},         {81, 0, SoundClickZone::None},
      {82, 0, SoundClickZone::VolumeUp},     {97, 15, SoundClickZone::VolumeUp},
      {97.5, 0, SoundClickZone::None},       {90, 16, SoundClickZone::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(Brenlow::GetSoundClickZone(c.dx, c.dy), c.zone);
  }
}

}  // namespace
