/*
 * Turns the text of a scripted session into frame-stamped steps and feeds them to a GameDriver as
 * input. Play runs the whole path: ParseScenario splits the text at semicolons and ReadAction
 * turns each action into one or two steps, then Schedule registers a callback for each step, which
 * calls Apply on its frame. Parsing touches no driver, so a bad text is found before any input is
 * scheduled. The key and button tables are constant; the changing state lives in the driver and
 * the platform layer.
 */
#include "tests/game/ScriptedPlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "input/Input_KeyCodes.h"
#include "pal/PAL_InputSource.h"

namespace GameTest {

namespace {

struct NamedKey {
  // Must be lower case, because EngineKeyOfName lowers the name it is given before comparing; an
  // entry with a capital would never match.
  const char* name;
  int code;
};

// Engine key codes of the keys without a letter or digit of their own.
constexpr NamedKey kNamedKeys[] = {
    {"escape", Input::EngineKey::kEscape},
    {"space", Input::EngineKey::kSpace},
    {"enter", Input::EngineKey::kReturn},
    {"tab", Input::EngineKey::kTab},
    {"shift", Input::EngineKey::kShift},
    {"ctrl", Input::EngineKey::kControl},
    {"alt", Input::EngineKey::kAlt},
    {"left", Input::EngineKey::kLeft},
    {"up", Input::EngineKey::kUp},
    {"right", Input::EngineKey::kRight},
    {"down", Input::EngineKey::kDown},
    {"semicolon", Input::EngineKey::kOem1},
    {"numadd", Input::EngineKey::kAdd},
    {"numsubtract", Input::EngineKey::kSubtract},
    {"nummultiply", Input::EngineKey::kMultiply},
};


// Virtual keys of the mouse buttons: the platform layer reports a held
// button among the keys as well.
struct Button {
  const char* name;
  // The mask carried in PlayStep::value and set or cleared in the driver's buttons word.
  std::uint32_t bit;
  // Index of the same button in the driver's down array, which Apply keeps in step with the mask.
  std::uint8_t vk;
};
constexpr Button kButtons[] = {
    {"left", PAL::kMouseLeft, 0x01},
    {"right", PAL::kMouseRight, 0x02},
    {"middle", PAL::kMouseMiddle, 0x04},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char outside ASCII can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Accepts a whole decimal number with blanks around it. "-3" is read; "+3", "12a", an empty text
// and a number too large for int are refused. After a false return out must not be used: "12a" has
// already stored 12 in it.
bool ReadInt(std::string_view s, int& out) {
  s = Trim(s);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

const Button* ButtonOfName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const Button& b : kButtons) {
    if (lower == b.name) return &b;
  }
  return nullptr;
}

// One action, appended to steps at frame; false when it cannot be read.
bool ReadAction(std::string_view action, int frame, std::vector<PlayStep>& steps) {
  const std::size_t gap = action.find_first_of(" \t");
  const std::string verb = Lower(action.substr(0, gap));
  const std::string_view arg = gap == std::string_view::npos ? std::string_view() : Trim(action.substr(gap));
  // Each verb needs an argument, so a lone "tap" stops here, and so does the empty action left by
  // "10:".
  if (arg.empty()) return false;
  PlayStep step;
  step.frame = frame;
  if (verb == "down" || verb == "up" || verb == "tap") {
    const int code = EngineKeyOfName(arg);
    if (code < 0) return false;
    step.value = code;
    step.kind = verb == "up" ? PlayStep::Kind::kKeyUp : PlayStep::Kind::kKeyDown;
    steps.push_back(step);
    // The release is stamped one frame later, but the parser's current frame stays put. "5: tap A;
    // down B" therefore yields frames 5, 6, 5: steps are not sorted by frame.
    if (verb == "tap") steps.push_back({frame + 1, PlayStep::Kind::kKeyUp, code, 0});
    return true;
  }
  if (verb == "hold" || verb == "release" || verb == "click") {
    const Button* button = ButtonOfName(arg);
    if (!button) return false;
    step.value = static_cast<int>(button->bit);
    step.kind = verb == "release" ? PlayStep::Kind::kButtonUp : PlayStep::Kind::kButtonDown;
    steps.push_back(step);
    if (verb == "click") steps.push_back({frame + 1, PlayStep::Kind::kButtonUp, step.value, 0});
    return true;
  }
  if (verb == "mouse") {
    const std::size_t comma = arg.find(',');
    if (comma == std::string_view::npos) return false;
    // ReadInt trims, so "900, 400" works too. With "1,2,3" the second half is "2,3", which is
    // refused. A half-filled step does no harm, as it is only appended on success.
    if (!ReadInt(arg.substr(0, comma), step.value) || !ReadInt(arg.substr(comma + 1), step.y)) return false;
    step.kind = PlayStep::Kind::kPointer;
    steps.push_back(step);
    return true;
  }
  if (verb == "wheel") {
    const std::string lower = Lower(arg);
    int notches = 0;
    if (lower == "up") {
      notches = 1;
    } else if (lower == "down") {
      notches = -1;
    } else if (!ReadInt(arg, notches) || notches == 0) {
      return false;
    }
    step.kind = PlayStep::Kind::kWheel;
    // One notch is a delta of 120, so "wheel -3" becomes -360. Zero notches were refused above.
    step.value = notches * 120;
    steps.push_back(step);
    return true;
  }
  return false;
}

}  // namespace

int Scenario::LastFrame() const {
  int last = 0;
  // Takes the maximum rather than the last element, because the release of a tap or click can lie
  // after the steps that follow it. Without steps the result is 0.
  for (const PlayStep& s : steps) last = std::max(last, s.frame);
  return last;
}

int EngineKeyOfName(std::string_view name) {
  const std::string lower = Lower(Trim(name));
  if (lower.size() == 1) {
    const char c = lower[0];
    // Relies on the letter codes being consecutive: "d" gives kLetterA + 3. A lone "f" ends here
    // as a letter and never reaches the function key test.
    if (c >= 'a' && c <= 'z') return Input::EngineKey::kLetterA + (c - 'a');
    if (c >= '0' && c <= '9') return Input::EngineKey::kDigit0 + (c - '0');
  }
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) return k.code;
  }
  int n = 0;
  if (lower.size() >= 2 && lower[0] == 'f' && ReadInt(std::string_view(lower).substr(1), n) && n >= 1 && n <= 12) {
    return Input::EngineKey::Function(n);
  }
  return -1;
}

Scenario ParseScenario(std::string_view text) {
  Scenario scenario;
  int frame = 1;
  std::size_t start = 0;
  // The <= lets an empty text make one harmless pass. The last piece ends at text.size(), which
  // puts start one past it and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view step = Trim(text.substr(start, end - start));
    start = end + 1;
    // Empty pieces are skipped, so a trailing semicolon or a doubled one is no error.
    if (step.empty()) continue;
    // Copied before the frame prefix is cut off, so that the error quotes the step as written.
    const std::string whole(step);
    const std::size_t colon = step.find(':');
    if (colon != std::string_view::npos) {
      int at = 0;
      // An equal frame is allowed: after "10:" another "10:" is fine, while "9:" is an error.
      if (!ReadInt(step.substr(0, colon), at) || at < 1 || at < frame) {
        scenario.error = "bad frame in \"" + whole + "\" (frames start at 1 and never go back)";
        return scenario;
      }
      frame = at;
      step = Trim(step.substr(colon + 1));
    }
    if (!ReadAction(step, frame, scenario.steps)) {
      scenario.error = "cannot read \"" + whole + "\"";
      return scenario;
    }
  }
  return scenario;
}

void Apply(GameDriver& driver, const PlayStep& step) {
  switch (step.kind) {
    case PlayStep::Kind::kKeyDown:
      driver.Press(step.value);
      break;
    case PlayStep::Kind::kKeyUp:
      driver.Release(step.value);
      break;
    case PlayStep::Kind::kPointer:
      driver.PointerAt(step.value, step.y);
      break;
    case PlayStep::Kind::kButtonDown:
    case PlayStep::Kind::kButtonUp: {
      const auto bit = static_cast<std::uint32_t>(step.value);
      const bool down = step.kind == PlayStep::Kind::kButtonDown;
      // Only this button's bit changes, so other held buttons stay held.
      driver.input.buttons = down ? (driver.input.buttons | bit) : (driver.input.buttons & ~bit);
      for (const Button& b : kButtons) {
        if (b.bit == bit) driver.input.down[b.vk] = down ? 0x80 : 0;
      }
      break;
    }
    case PlayStep::Kind::kWheel:
      PAL::DispatchWheel(step.value);
      break;
  }
}

void Schedule(GameDriver& driver, const Scenario& scenario) {
  // Read once, so all steps count from the same frame: with an origin of 7, step frame 1 lands on
  // 8.
  const int origin = driver.FrameNumber();
  for (const PlayStep& step : scenario.steps) {
    // The step is copied into the callback because the scenario may be gone by then, as Play's
    // local one is. The driver is held by reference and must still exist when the callback runs.
    driver.At(origin + step.frame, [&driver, step] { Apply(driver, step); });
  }
}

int Play(GameDriver& driver, std::string_view text) {
  const Scenario scenario = ParseScenario(text);
  // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
  // returning int; the explicit return below stops the work instead.
  EXPECT_EQ(scenario.error, "") << text;
  if (!scenario.error.empty()) return 0;
  Schedule(driver, scenario);
  return scenario.LastFrame();
}

}  // namespace GameTest
