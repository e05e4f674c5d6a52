/*
 * Turns the text table of collision actors into specs, and a spec into a heap-built collision
 * actor. ParseCollisionActorTable cuts the text into lines: an actor line goes to ParseActorLine,
 * which creates the frames, and a shapes line, joined with its continuations, goes through
 * ParseSelector for the frames and ParseShape for their contents. FinishActor checks an actor
 * before it moves into the table, so an actor line has to come before its shapes. Parsing stops at
 * the first error, and the actors finished by then stay in the result beside the message.
 */
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_HvxRect.h"
#include "game/brenlow_CollisionActorTable.h"
#include "math/Math_Vector2D.h"

namespace Brenlow {

namespace {

// A cursor over one line of the table.
class LineReader {
public:
  // Keeps a view, not a copy, so the text must outlive the reader and stay unchanged while it is
  // read.
  explicit LineReader(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  // Compares a prefix, not a whole word: "a" matches the start of "a0", which lets Integer read
  // the 0 next. Blanks before the word are skipped even when it does not match.
  bool Peek(std::string_view word) {
    SkipSpace();
    return text_.substr(pos_, word.size()) == word;
  }
  bool Accept(std::string_view word) {
    if (!Peek(word)) return false;
    pos_ += word.size();
    return true;
  }
  // Fixed notation takes no exponent: "1e5" reads as 1 and leaves "e5" for the next check to
  // reject. On failure the position stays at the number's start.
  bool Number(float& out) {
    SkipSpace();
    const char* begin = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    const auto [next, error] = std::from_chars(begin, end, out, std::chars_format::fixed);
    if (error != std::errc() || next == begin) return false;
    pos_ += static_cast<std::size_t>(next - begin);
    return true;
  }
  // Stops at the first character that is not a digit, so in "f1-3" the first call reads 1 and
  // leaves "-3" for the range check in ParseSelector.
  bool Integer(long& out) {
    SkipSpace();
    const char* begin = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    const auto [next, error] = std::from_chars(begin, end, out, 10);
    if (error != std::errc() || next == begin) return false;
    pos_ += static_cast<std::size_t>(next - begin);
    return true;
  }
  bool UserId(std::uint32_t& out) {
    long value = 0;
    if (!Integer(value) || value < 0 || value > 0xFFFFFFFFL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
  }
  // A word up to white space.
  std::string_view Word() {
    // Commas do not end a word, so "ICE,ICEMELT" comes back whole; at the end of the line the
    // result is empty.
    SkipSpace();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t') ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Four numbers joined by sep ("T/L/R/B", "L,B,R,T").
  bool Four(char sep, float (&v)[4]) {
    // A failure partway leaves the earlier numbers written and the position advanced, so callers
    // give up the line instead of trying another form.
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && !Accept(std::string_view(&sep, 1))) return false;
      if (!Number(v[i])) return false;
    }
    return true;
  }
  bool Point(float& x, float& y) { return Accept("(") && Number(x) && Accept(",") && Number(y) && Accept(")"); }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

struct PendingActor {
  ActorSpec spec;
  bool perFrameRect = false;
  // Both counters are indexed [animation][frame] like spec.animations, and ParseActorLine sizes
  // them once the frame counts are known.
  std::vector<std::vector<int>> named;  // how often each frame was named
  std::vector<std::vector<int>> rectSet;
};

std::string Fail(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// The frames a selector names, as (animation, first, last).
bool ParseSelector(LineReader& r, const PendingActor& actor, int& animation, int& first, int& last, bool& every) {
  // For "every" the animation and range outputs are left untouched; the caller must test this flag
  // before using them.
  every = false;
  if (r.Accept("every")) {
    every = true;
    return r.Accept(":");
  }
  long a = 0;
  if (!r.Accept("a") || !r.Integer(a)) return false;
  if (a < 0 || a >= static_cast<long>(actor.spec.animations.size())) return false;
  animation = static_cast<int>(a);
  const int count = static_cast<int>(actor.spec.animations[a].size());
  first = 0;
  // Without an "f" part the whole animation is meant: 5 frames give 0 to 4.
  last = count - 1;
  if (r.Accept("f")) {
    long f0 = 0, f1 = 0;
    if (!r.Integer(f0)) return false;
    f1 = f0;
    if (r.Accept("-") && !r.Integer(f1)) return false;
    // The last frame is inclusive, so with 4 frames "f1-3" passes and "f1-4" fails. A single
    // number has f1 equal to f0.
    if (f0 < 0 || f1 < f0 || f1 >= count) return false;
    first = static_cast<int>(f0);
    last = static_cast<int>(f1);
  }
  return r.Accept(":");
}

// One shape into every selected frame. False on a malformed shape.
bool ParseShape(LineReader& r, PendingActor& actor, const std::vector<std::pair<int, int>>& frames, std::string& why) {
  auto each = [&](auto&& fn) {
    for (const auto& [a, f] : frames) fn(actor.spec.animations[a][f], a, f);
  };
  // Adds nothing, but the caller has already marked the frames as named, so a later line cannot
  // give them shapes.
  if (r.Accept("none")) return true;
  if (r.Accept("rect")) {
    float v[4];
    // A specific reason is set here alone; the other failures leave why empty and the caller
    // reports a malformed shape.
    if (!actor.perFrameRect) {
      why = "a per-frame rectangle in an actor with one rectangle";
      return false;
    }
    if (!r.Four('/', v)) return false;
    each([&](FrameSpec& frame, int a, int f) {
      frame.top = v[0];
      frame.left = v[1];
      frame.right = v[2];
      frame.bottom = v[3];
      // Counted rather than flagged, so that FinishActor can tell a second rectangle for the same
      // frame from the first.
      ++actor.rectSet[a][f];
    });
    return true;
  }
  if (r.Accept("box")) {
    float v[4];
    if (!r.Four(',', v)) return false;
    std::uint32_t ids[4] = {0, 0, 0, 0};
    if (r.Accept("ids")) {
      for (int i = 0; i < 4; ++i) {
        if (i > 0 && !r.Accept("/")) return false;
        if (!r.UserId(ids[i])) return false;
      }
    }
    // The corners come as L,B,R,T but the ids as top, left, right, bottom. "box -65,-86,65,86 ids
    // 10/0/0/56" gives a top segment (-65,86)->(65,86) with id 10 and a bottom segment
    // (65,-86)->(-65,-86) with id 56.
    const float left = v[0], bottom = v[1], right = v[2], top = v[3];
    each([&](FrameSpec& frame, int, int) {
      frame.segments.push_back({left, top, right, top, ids[0]});
      frame.segments.push_back({left, bottom, left, top, ids[1]});
      frame.segments.push_back({right, top, right, bottom, ids[2]});
      frame.segments.push_back({right, bottom, left, bottom, ids[3]});
    });
    return true;
  }
  if (r.Accept("seg")) {
    SegmentSpec s;
    if (!r.Point(s.ax, s.ay) || !r.Accept("->") || !r.Point(s.bx, s.by)) return false;
    if (r.Accept("#") && !r.UserId(s.userId)) return false;
    each([&](FrameSpec& frame, int, int) { frame.segments.push_back(s); });
    return true;
  }
  if (r.Accept("circle")) {
    CircleSpec c;
    if (!r.Point(c.x, c.y) || !r.Accept("r") || !r.Number(c.radius) || c.radius <= 0) return false;
    if (r.Accept("#") && !r.UserId(c.userId)) return false;
    each([&](FrameSpec& frame, int, int) { frame.circles.push_back(c); });
    return true;
  }
  return false;
}

// Returns an empty string on success. It runs when the next actor begins or the text ends, so the
// line in its message is that one; the actor and frame numbers point to the real place.
std::string FinishActor(PendingActor& actor, int line) {
  if (!actor.perFrameRect) return {};
  for (std::size_t a = 0; a < actor.rectSet.size(); ++a)
    for (std::size_t f = 0; f < actor.rectSet[a].size(); ++f)
      if (actor.rectSet[a][f] != 1)
        return Fail(line, "actor " + std::to_string(actor.spec.index) + " a" + std::to_string(a) + " f" +
                              std::to_string(f) + " needs exactly one rectangle");
  return {};
}

std::string ParseActorLine(LineReader& r, PendingActor& actor, int expectedIndex, int line) {
  long index = 0;
  if (!r.Integer(index) || index != expectedIndex)
    return Fail(line, "actor " + std::to_string(expectedIndex) + " expected");
  actor.spec.index = static_cast<int>(index);
  const std::string_view pictures = r.Word();
  std::size_t start = 0;
  // The <= lets a trailing comma through to the empty-name check: for "A," the second pass starts
  // at the end and fails. "ICE,ICEMELT" gives "ICE", then continues at 4 for "ICEMELT".
  while (start <= pictures.size()) {
    const std::size_t comma = pictures.find(',', start);
    const std::string_view name = pictures.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (name.empty()) return Fail(line, "empty picture name");
    actor.spec.pictures.emplace_back(name);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!r.Accept("frames")) return Fail(line, "'frames' expected");
  do {
    long count = 0;
    if (!r.Integer(count) || count < 1 || count > 64) return Fail(line, "bad frame count");
    // Creates the animation with that many default frames; shapes lines later fill these frames
    // and never add new ones.
    actor.spec.animations.emplace_back(static_cast<std::size_t>(count));
  } while (r.Accept("+"));
  if (actor.spec.animations.size() != actor.spec.pictures.size())
    return Fail(line, "one picture per animation expected");
  if (!r.Accept("rect")) return Fail(line, "'rect' expected");
  if (r.Accept("per-frame")) {
    actor.perFrameRect = true;
  } else {
    // One rectangle is copied into all frames of the actor, so later steps need not know which
    // form the table used.
    float v[4];
    if (!r.Four('/', v)) return Fail(line, "rectangle T/L/R/B expected");
    for (auto& animation : actor.spec.animations)
      for (auto& frame : animation) {
        frame.top = v[0];
        frame.left = v[1];
        frame.right = v[2];
        frame.bottom = v[3];
      }
  }
  if (!r.AtEnd()) return Fail(line, "unexpected text after the rectangle");
  for (const auto& animation : actor.spec.animations) {
    actor.named.emplace_back(animation.size(), 0);
    actor.rectSet.emplace_back(animation.size(), 0);
  }
  return {};
}

}  // namespace

ActorTable ParseCollisionActorTable(std::string_view text) {
  ActorTable table;
  PendingActor actor;
  bool haveActor = false;
  int lineNumber = 0;
  std::string logical;  // a shapes line with its continuations
  int logicalLine = 0;
  auto finish = [&](int line) -> bool {
    // At the first actor line nothing is pending, which is no error.
    if (!haveActor) return true;
    table.error = FinishActor(actor, line);
    if (!table.error.empty()) return false;
    table.actors.push_back(std::move(actor.spec));
    // Only the spec was moved out; without a fresh PendingActor the counters and the per-frame
    // flag would carry over into the next actor.
    actor = PendingActor{};
    haveActor = false;
    return true;
  };
  auto shapesLine = [&](std::string_view content, int line) -> bool {
    if (!haveActor) {
      table.error = Fail(line, "shapes before the first actor");
      return false;
    }
    LineReader r(content);
    int animation = 0, first = 0, last = 0;
    bool every = false;
    if (!ParseSelector(r, actor, animation, first, last, every)) {
      table.error = Fail(line, "bad frame selector");
      return false;
    }
    std::vector<std::pair<int, int>> frames;
    for (int a = 0; a < static_cast<int>(actor.spec.animations.size()); ++a) {
      if (!every && a != animation) continue;
      const int count = static_cast<int>(actor.spec.animations[a].size());
      for (int f = every ? 0 : first; f <= (every ? count - 1 : last); ++f) {
        // The count lasts for the whole actor, so an overlap between two shapes lines is caught
        // too: "a0 f0-4" followed by "a0 f4" fails at frame 4.
        if (++actor.named[a][f] > 1) {
          table.error = Fail(line, "a" + std::to_string(a) + " f" + std::to_string(f) + " named twice");
          return false;
        }
        frames.emplace_back(a, f);
      }
    }
    // The same frame list serves all shapes of the line, which keeps them in written order within
    // each frame.
    do {
      std::string why;
      if (!ParseShape(r, actor, frames, why)) {
        table.error = Fail(line, why.empty() ? "malformed shape" : why);
        return false;
      }
    } while (r.Accept(";"));
    if (!r.AtEnd()) {
      table.error = Fail(line, "unexpected text after a shape");
      return false;
    }
    return true;
  };

  std::size_t pos = 0;
  // The <= gives one more, empty line after a final newline, so a continuation left open there is
  // reported. Setting pos to size + 1 ends the loop.
  while (pos <= text.size()) {
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    std::size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
    line.remove_prefix(lead);
    if (!logical.empty()) {
      // A shapes line ending in ';' goes on in the next line.
      if (line.empty()) {
        table.error = Fail(logicalLine, "a continued line ends at an empty line or the end of the table");
        return table;
      }
      // The space keeps the joined tokens apart. A joined line is not tested for '#' or "actor ",
      // so it is read as shapes whatever it starts with.
      logical += ' ';
      logical += line;
    } else {
      if (line.empty() || line.front() == '#') continue;
      if (line.substr(0, 6) == "actor ") {
        // The previous actor must be pushed first, because the size of table.actors is the index
        // expected next: with 3 actors stored, the line has to say "actor 3".
        if (!finish(lineNumber)) return table;
        LineReader r(line.substr(6));
        table.error = ParseActorLine(r, actor, static_cast<int>(table.actors.size()), lineNumber);
        if (!table.error.empty()) return table;
        haveActor = true;
        continue;
      }
      logical = line;
      // Errors in a joined line are reported at its first line.
      logicalLine = lineNumber;
    }
    if (!logical.empty() && logical.back() == ';') continue;
    if (!shapesLine(logical, logicalLine)) return table;
    logical.clear();
  }
  // Reached when the text ends in ';' without a final newline, as the loop then has no empty line
  // to stop at.
  if (!logical.empty()) {
    table.error = Fail(logicalLine, "a continued line ends at an empty line or the end of the table");
    return table;
  }
  // No actor line follows the last actor, so it is finished here; a failure is already in
  // table.error.
  finish(lineNumber);
  return table;
}

const std::vector<ActorSpec>& GetCollisionActorSpecs() {
  // Parsed on the first call; the returned reference stays valid until the program's statics are
  // destroyed.
  static const std::vector<ActorSpec> specs = [] {
    ActorTable table = ParseCollisionActorTable(kCollisionActorTable);
    // The parser accepts any number of actors in order, so a table cut short shows up only in this
    // count.
    if (!table.error.empty() || table.actors.size() != static_cast<std::size_t>(kCollisionActorCount)) {
      std::fprintf(stderr, "brenlow: the collision actor table is broken (%s, %zu actors)\n", table.error.c_str(),
                   table.actors.size());
      std::abort();
    }
    return std::move(table.actors);
  }();
  return specs;
}

// The caller owns the result and releases it with DeleteCollisionActor.
Collision2D::CollisionActor* BuildCollisionActor(const ActorSpec& spec) {
  auto* actor = new Collision2D::CollisionActor();
  for (const auto& animationSpec : spec.animations) {
    auto* animation = new Collision2D::CollisionAnimation();
    for (const auto& f : animationSpec) {
      auto* frame = new Collision2D::CollisionFrame();
      frame->SetBoundingRectangle(Collision2D::HvxRect(f.top, f.left, f.right, f.bottom), true);
      for (const auto& s : f.segments)
        frame->AddLineSegment(Math::Vector2D(s.ax, s.ay), Math::Vector2D(s.bx, s.by), s.userId, true);
      for (const auto& c : f.circles) frame->AddCircle(Math::Vector2D(c.x, c.y), c.radius, c.userId, true);
      // Frames without shapes are added too, so frame indices match those in the spec.
      animation->AddCollisionFrame(frame);
    }
    actor->AddCollisionAnimation(animation);
  }
  return actor;
}

void DeleteCollisionActor(Collision2D::CollisionActor* actor) {
  if (!actor) return;
  // Children go first, since they are reached through their parent's lists. Null is accepted and
  // ignored.
  for (auto* animation : actor->animations) {
    for (auto* frame : animation->frames) delete frame;
    delete animation;
  }
  delete actor;
}

}  // namespace Brenlow
