/*
 * Turns the text of a stage's layer and rule files into LayerData and RuleTables, stopping at the
 * first fault. ForEachRow cuts the text into lines and SplitFields cuts each line into fields,
 * which go to a callback for that kind of file. Layer rows collect their fields as key=value pairs
 * in Fields and read them typed through RowReader, while rule rows take theirs by position. Fields
 * are views into the caller's text, so it must outlive the parse; strings in the results are
 * copies. Both parsers fill a local result and move it out only on success.
 */
#include "game/brenlow_StageData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>


namespace Brenlow {

namespace {

// A fault found while reading one row; the caller adds file and line.
struct RowFault {
  std::string message;
};

// Splits one line into its fields: runs of non-blank bytes, where a double
// quote opens a section that may hold blanks and backslash escapes. The
// fields keep their quotes; each value parser reads them again.
bool SplitFields(std::string_view line, std::vector<std::string_view>& fields, std::string& why) {
  // The line sprite name="a b" gives two fields, sprite and name="a b", because a quote may open
  // in the middle of a field and the blank inside it does not end the field.
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (quoted) {
        if (c == '\\') {
          // A backslash as the last byte has nothing to escape. Leaving the loop with quoted still
          // set makes the check below report an unclosed quote.
          if (i + 1 >= line.size()) break;
          // Steps over the escaped byte as well, so that \" does not end the quoted section.
          i += 2;
          continue;
        }
        if (c == '"') quoted = false;
      } else if (c == ' ' || c == '\t') {
        break;
      } else if (c == '"') {
        quoted = true;
      }
      ++i;
    }
    if (quoted) {
      why = "a quote is not closed";
      return false;
    }
    fields.push_back(line.substr(start, i - start));
  }
  return true;
}

// A cursor over one value.
class ValueReader {
public:
  explicit ValueReader(std::string_view text) : text_(text) {}

  // Callers test this after String, which stops right behind a closing quote and does not look at
  // what follows it.
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Accept(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Gives a zero byte at the end of the text, so a caller can compare the result without testing
  // AtEnd first.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  // A quoted string (with escapes) or a bare run up to one of stops.
  bool String(std::string_view stops, std::string& out, std::string& why) {
    out.clear();
    if (Accept('"')) {
      while (pos_ < text_.size()) {
        const char c = text_[pos_++];
        if (c == '"') return true;
        if (c != '\\') {
          out.push_back(c);
          continue;
        }
        if (pos_ >= text_.size()) break;
        const char e = text_[pos_++];
        switch (e) {
          case 'n': out.push_back('\n'); break;
          case 't': out.push_back('\t'); break;
          case '"': out.push_back('"'); break;
          case '\\': out.push_back('\\'); break;
          default:
            why = std::string("unknown escape \\") + e;
            return false;
        }
      }
      // Reached when the text runs out before the closing quote, also when it ends directly after
      // a backslash.
      why = "a quote is not closed";
      return false;
    }
    const std::size_t start = pos_;
    // With empty stops the find matches nothing, so a bare value runs to the end of the text.
    while (pos_ < text_.size() && stops.find(text_[pos_]) == std::string_view::npos) {
      const char c = text_[pos_];
      // Only a quote at the very start opens a quoted string; one further in, as in ab"c", is
      // refused instead of being kept as a literal character.
      if (c == '"' || c == '\\') {
        why = "a quote or backslash inside a bare word (quote the whole string)";
        return false;
      }
      ++pos_;
    }
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  // The bare text up to one of stops, for numbers.
  std::string_view Word(std::string_view stops) {
    // Does not consume the stop character. Callers Accept it themselves, which is how they notice
    // a missing separator. The result is empty if a stop comes first.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && stops.find(text_[pos_]) == std::string_view::npos) ++pos_;
    return text_.substr(start, pos_ - start);
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Takes the whole word or nothing: 1.5 passes, 1.5x fails because from_chars ends before the x.
// from_chars does not depend on the locale, so the decimal point reads the same on every machine.
// It can also read inf and nan, which the isfinite test turns away. out is written only on
// success, so a default in it survives a fault.
bool ToFloat(std::string_view word, float& out) {
  if (word.empty()) return false;
  if (word.front() == '+') return false;
  float value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Takes the whole word as a decimal integer, so 12x and 1.0 fail, and a number too large for 64
// bits fails through ec. Negative numbers pass; callers check their own range.
bool ToInt(std::string_view word, std::int64_t& out) {
  if (word.empty()) return false;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  out = value;
  return true;
}

// Floats separated by commas, the whole value; count of 0 means any number
// from 1 to maxCount.
bool FloatList(std::string_view value, std::vector<float>& out, std::size_t maxCount) {
  // Each round reads one word up to the next comma: 0.1,0.2 gives two floats. An empty word fails,
  // so an empty value and a trailing comma as in 0.1, are both refused, and success means at least
  // one float. On failure out may hold the floats read so far.
  out.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    const std::string_view word = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
    float f = 0;
    if (!ToFloat(word, f) || out.size() >= maxCount) return false;
    out.push_back(f);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// The fields of one object row, by key.
class Fields {
public:
  bool Add(std::string_view field, std::string& why) {
    // Splits at the first equals sign, so a value may contain more of them: text="a=b" has the key
    // text and the value "a=b" with its quotes. A field that starts with = has no key and is
    // refused.
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      why = "field '" + std::string(field) + "' is not key=value";
      return false;
    }
    const std::string_view key = field.substr(0, eq);
    // A sprite lists its animations by repeating anim, so that key alone may occur more than once.
    // For the others a repeat would leave Get returning the first value and hiding the second.
    if (key != "anim") {
      for (const auto& [k, v] : fields_) {
        if (k == key) {
          why = "key '" + std::string(key) + "' given twice";
          return false;
        }
      }
    }
    fields_.emplace_back(key, field.substr(eq + 1));
    return true;
  }

  std::optional<std::string_view> Get(std::string_view key) {
    for (auto& [k, v] : fields_) {
      if (k == key) {
        // Remembers the key as asked for, whatever its value turns out to be, so that Unused can
        // point at keys no reader knows.
        used_.push_back(k);
        return v;
      }
    }
    return std::nullopt;
  }

  std::vector<std::string_view> All(std::string_view key) {
    // Keeps the order of the row, which becomes the order of the sprite's animations and so the
    // meaning of animindex.
    std::vector<std::string_view> values;
    for (auto& [k, v] : fields_) {
      if (k == key) values.push_back(v);
    }
    if (!values.empty()) used_.push_back(key);
    return values;
  }

  // The first key that no Get asked for.
  std::optional<std::string_view> Unused() const {
    // Catches misspelled optional keys. Without this a row with opacty=0.5 would load quietly with
    // the default opacity.
    for (const auto& [k, v] : fields_) {
      if (std::find(used_.begin(), used_.end(), k) == used_.end()) return k;
    }
    return std::nullopt;
  }

private:
  std::vector<std::pair<std::string_view, std::string_view>> fields_;
  std::vector<std::string_view> used_;
};

// Reads the typed values of one row; the first fault stops it.
class RowReader {
public:
  // Keeps a reference to fields and a view of kind, so both must outlive the reader.
  RowReader(Fields& fields, std::string_view kind) : fields_(fields), kind_(kind) {}

  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }
  void Fail(std::string message) {
    // Keeps the first message only. The readers below can therefore call one getter after another
    // without testing each, and the row still reports the fault that came first.
    if (fault_.empty()) fault_ = std::move(message);
  }

  std::optional<std::string_view> Raw(std::string_view key, bool required) {
    // After a fault every typed getter ends here and leaves its output as it was. A missing
    // optional key also gives nullopt but no fault, so the default already in the output stays.
    if (!ok()) return std::nullopt;
    auto v = fields_.Get(key);
    if (!v && required) Fail(std::string(kind_) + " without '" + std::string(key) + "'");
    return v;
  }

  void String(std::string_view key, bool required, std::string& out, bool allowEmpty = false) {
    auto v = Raw(key, required);
    if (!v) return;
    ValueReader r(*v);
    std::string why;
    // A bare value is taken to its end. A quoted one stops behind its closing quote, so the AtEnd
    // test below catches values such as "a"b.
    if (!r.String("", out, why)) {
      Fail(std::string(key) + ": " + why);
    } else if (!r.AtEnd()) {
      Fail(std::string(key) + ": text after the closing quote");
    } else if (out.empty() && !allowEmpty) {
      Fail(std::string(key) + " is empty");
    }
  }

  void Float(std::string_view key, bool required, float& out) {
    auto v = Raw(key, required);
    if (v && !ToFloat(*v, out)) Fail(std::string(key) + ": '" + std::string(*v) + "' is not a number");
  }

  void Int(std::string_view key, bool required, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    auto v = Raw(key, required);
    if (!v) return;
    // Parses into a local so that out keeps its old value when the number is malformed or out of
    // range. Both limits are inclusive.
    std::int64_t i = 0;
    if (!ToInt(*v, i) || i < lo || i > hi) {
      Fail(std::string(key) + ": '" + std::string(*v) + "' is not a whole number from " + std::to_string(lo) +
           " to " + std::to_string(hi));
      return;
    }
    out = i;
  }

  template <typename T>
  void Unsigned(std::string_view key, bool required, std::int64_t hi, T& out) {
    // Starts from the present value, so an absent key or a fault writes the same value back. The
    // cast is exact as long as hi fits T, which the caller has to see to.
    std::int64_t i = static_cast<std::int64_t>(out);
    Int(key, required, 0, hi, i);
    out = static_cast<T>(i);
  }

  void Bool(std::string_view key, bool required, bool& out) {
    auto v = Raw(key, required);
    if (!v) return;
    if (*v == "yes") {
      out = true;
    } else if (*v == "no") {
      out = false;
    } else {
      Fail(std::string(key) + ": '" + std::string(*v) + "' is neither yes nor no");
    }
  }

  // count values, or also alternative (0 for none).
  void Floats(std::string_view key, bool required, std::size_t count, std::size_t alternative, float* out) {
    // Accepts exactly count or exactly alternative numbers. An alternative of 0 matches nothing,
    // since FloatList yields at least one number on success.
    auto v = Raw(key, required);
    if (!v) return;
    std::vector<float> values;
    const std::size_t most = std::max(count, alternative);
    if (!FloatList(*v, values, most) || (values.size() != count && values.size() != alternative)) {
      Fail(std::string(key) + ": '" + std::string(*v) + "' is not " + std::to_string(count) +
           " numbers separated by commas");
      return;
    }
    // Fills all of out, repeating a shorter list from its start: with count 4 and alternative 2,
    // the value 1,2 becomes 1,2,1,2. out needs room for the larger of the two counts.
    for (std::size_t i = 0; i < most; ++i) out[i] = values[i % values.size()];
  }

  void Pair(std::string_view key, bool required, float& a, float& b) {
    // Loads the present values first, so that an absent key or a fault writes them back unchanged.
    float v[2] = {a, b};
    Floats(key, required, 2, 0, v);
    a = v[0];
    b = v[1];
  }

private:
  Fields& fields_;
  std::string_view kind_;
  std::string fault_;
};

// Reads values such as spark:4x2:0.1,0.1,0.2, which means the picture spark, 4 columns, 2 rows and
// three frame delays. A picture name containing a colon has to be quoted, because a bare one ends
// at the first colon. On failure out may be partly filled, and the caller then drops the row.
bool ParseAnimation(std::string_view value, AnimationRow& out, std::string& why) {
  ValueReader r(value);
  if (!r.String(":", out.picture, why)) return false;
  if (out.picture.empty()) {
    why = "anim: the picture name is missing";
    return false;
  }
  if (!r.Accept(':')) {
    why = "anim: expected PICTURE:CxR:DELAYS";
    return false;
  }
  std::int64_t columns = 0, rows = 0;
  // Stopping at the colon too keeps a grid without an x, such as 4:0.1, from swallowing the
  // delays; the Accept below then reports it.
  const std::string_view cw = r.Word("x:");
  if (!r.Accept('x')) {
    why = "anim: the grid is not columns x rows";
    return false;
  }
  const std::string_view rw = r.Word(":");
  if (!ToInt(cw, columns) || !ToInt(rw, rows) || columns < 1 || rows < 1 || columns > kMaxGridSide ||
      rows > kMaxGridSide) {
    why = "anim: the grid '" + std::string(cw) + "x" + std::string(rw) + "' is not from 1x1 to " +
          std::to_string(kMaxGridSide) + "x" + std::to_string(kMaxGridSide);
    return false;
  }
  if (!r.Accept(':')) {
    why = "anim: the delays are missing";
    return false;
  }
  const std::string_view dw = r.Word("");
  if (!FloatList(dw, out.delays, kMaxDelaysPerAnimation)) {
    why = "anim: the delays '" + std::string(dw) + "' are not numbers separated by commas (at most " +
          std::to_string(kMaxDelaysPerAnimation) + ")";
    return false;
  }
  out.columns = static_cast<std::int32_t>(columns);
  out.rows = static_cast<std::int32_t>(rows);
  // There may be fewer delays than cells but not more: a 4x2 grid takes 1 to 8. The number of
  // delays is what later counts as the animation's number of frames.
  if (out.delays.size() > static_cast<std::size_t>(columns * rows)) {
    why = "anim: " + std::to_string(out.delays.size()) + " delays for a grid of " + std::to_string(columns * rows) +
          " cells";
    return false;
  }
  for (float d : out.delays) {
    if (d < 0) {
      why = "anim: a negative delay";
      return false;
    }
  }
  return true;
}

// Reads none, or six parts split by slashes. For example 1/0.5/0/12/{0,12}/1 gives type 1,
// thickness 0.5, tile-map flag 0, Z group 12, the groups 0 and 12, and update-on-idle 1. For none,
// has becomes false and out is left alone.
bool ParseCollision(std::string_view value, bool& has, CollisionRow& out, std::string& why) {
  if (value == "none") {
    has = false;
    return true;
  }
  has = true;
  ValueReader r(value);
  // Reads one whole number together with the slash behind it, so each call leaves the cursor at
  // the next part. The last part has no slash and is read separately below.
  auto number = [&](std::int64_t hi, const char* what, std::int64_t& n) {
    const std::string_view w = r.Word("/");
    if (!ToInt(w, n) || n < 0 || n > hi || !r.Accept('/')) {
      why = std::string("collision: the ") + what + " '" + std::string(w) + "' is not from 0 to " + std::to_string(hi);
      return false;
    }
    return true;
  };
  std::int64_t type = 0, flag = 0, z = 0, idle = 0;
  if (!number(1, "type", type)) return false;
  const std::string_view tw = r.Word("/");
  if (!ToFloat(tw, out.thickness) || !r.Accept('/')) {
    why = "collision: the thickness '" + std::string(tw) + "' is not a number";
    return false;
  }
  if (!number(1, "tile-map flag", flag) || !number(254, "Z group", z)) return false;
  if (!r.Accept('{')) {
    why = "collision: the can-collide groups are not in braces";
    return false;
  }
  out.canCollide.clear();
  while (true) {
    // An empty word is no number, so {} is refused and a list holds at least one group. Blanks are
    // refused too, and outside quotes they would already have split the field.
    const std::string_view g = r.Word(",}");
    std::int64_t group = 0;
    if (!ToInt(g, group) || group < 0 || group > 254) {
      why = "collision: the group '" + std::string(g) + "' is not from 0 to 254";
      return false;
    }
    if (out.canCollide.size() >= 255) {
      why = "collision: more than 255 groups";
      return false;
    }
    out.canCollide.push_back(static_cast<std::uint8_t>(group));
    if (r.Accept('}')) break;
    if (!r.Accept(',')) {
      why = "collision: the group list is not closed";
      return false;
    }
  }
  if (!r.Accept('/')) {
    why = "collision: expected TYPE/THICKNESS/TILE/Z/{GROUPS}/IDLE";
    return false;
  }
  // Takes everything that is left, so extra text after the flag makes ToInt fail.
  const std::string_view iw = r.Word("");
  if (!ToInt(iw, idle) || idle < 0 || idle > 1) {
    why = "collision: the update-on-idle flag '" + std::string(iw) + "' is not 0 or 1";
    return false;
  }
  out.type = static_cast<std::uint8_t>(type);
  out.tileMapFlag = static_cast<std::uint8_t>(flag);
  out.z = static_cast<std::uint8_t>(z);
  out.updateOnIdle = static_cast<std::uint8_t>(idle);
  return true;
}

void ReadSound(RowReader& r, SoundRow& s) {
  // These keys are all required, so a sound row has no defaults to fall back on.
  r.String("file", true, s.file);
  r.Bool("loop", true, s.loop);
  r.Pair("pos", true, s.x, s.y);
  r.Float("volume", true, s.volume);
  r.Bool("plays", true, s.plays);
}

void ReadText(RowReader& r, TextRow& t) {
  r.String("class", true, t.className);
  if (r.ok() && !IsKnownTextClass(t.className)) r.Fail("unknown text class '" + t.className + "'");
  r.String("font", true, t.font);
  // The text is the one string here that may be empty, but its key must still be present.
  r.String("text", true, t.text, true);
  r.Pair("pos", true, t.x, t.y);
  r.Float("z", false, t.z);
}

void ReadSprite(RowReader& r, Fields& fields, SpriteRow& s, const ActorFrameCounts* actors) {
  r.String("class", true, s.className);
  // Checked only after a successful read; otherwise className would not hold the row's value.
  if (r.ok() && !IsKnownSpriteClass(s.className)) r.Fail("unknown sprite class '" + s.className + "'");
  if (!r.ok()) return;
  const auto anims = fields.All("anim");
  if (anims.empty()) return r.Fail("sprite without 'anim'");
  if (anims.size() > kMaxAnimationsPerSprite) {
    return r.Fail("more than " + std::to_string(kMaxAnimationsPerSprite) + " animations");
  }
  // Sized once up front so that index i matches the i-th anim field; animindex and the actor check
  // below rely on that order.
  s.animations.assign(anims.size(), {});
  for (std::size_t i = 0; i < anims.size(); ++i) {
    std::string why;
    if (!ParseAnimation(anims[i], s.animations[i], why)) return r.Fail(why);
  }
  std::int64_t actor = 0;
  r.Int("actor", true, 0, kStageActorCount - 1, actor);
  s.actor = static_cast<std::int32_t>(actor);
  if (auto v = r.Raw("collision", true)) {
    std::string why;
    if (!ParseCollision(*v, s.hasCollision, s.collision, why)) r.Fail(why);
  }
  r.Pair("pos", true, s.x, s.y);
  r.Bool("physics", true, s.physics);
  r.Float("rot", false, s.rotation);
  r.Pair("scale", false, s.scaleX, s.scaleY);
  r.Float("z", false, s.z);
  r.Float("opacity", false, s.opacity);
  r.Bool("play", false, s.play);
  // The upper limit is the last animation's index. The list is known not to be empty here, so the
  // limit is at least 0.
  r.Unsigned("animindex", false, static_cast<std::int64_t>(s.animations.size()) - 1, s.animationIndex);
  if (!r.ok()) return;
  // The limit for frame depends on the animation chosen by animindex, which must therefore be read
  // first. If that animation has 4 delays, frame may be 0 to 3.
  const auto& current = s.animations[s.animationIndex].delays;
  r.Unsigned("frame", false, static_cast<std::int64_t>(current.size()) - 1, s.frameIndex);
  r.Bool("loop", false, s.loop);
  r.Float("speed", false, s.speed);
  r.Bool("fliph", false, s.flipH);
  r.Bool("flipv", false, s.flipV);
  // Without actor data the row is checked only against itself. With it, the sprite must agree with
  // its actor in the number of animations and in the frames of each one.
  if (!r.ok() || !actors) return;
  // The range check on the key uses kStageActorCount, while the list passed in may be shorter, so
  // it is tested again before indexing.
  if (static_cast<std::size_t>(s.actor) >= actors->size()) {
    return r.Fail("actor " + std::to_string(s.actor) + " does not exist");
  }
  const auto& frames = (*actors)[static_cast<std::size_t>(s.actor)];
  if (frames.size() != s.animations.size()) {
    return r.Fail(std::to_string(s.animations.size()) + " animations, but actor " + std::to_string(s.actor) +
                  " has " + std::to_string(frames.size()));
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] != s.animations[i].delays.size()) {
      return r.Fail("animation " + std::to_string(i) + " (" + s.animations[i].picture + ") has " +
                    std::to_string(s.animations[i].delays.size()) + " frames, but actor " + std::to_string(s.actor) +
                    " has " + std::to_string(frames[i]));
    }
  }
}

void ReadParticles(RowReader& r, ParticleRow& p) {
  r.String("class", true, p.className);
  if (r.ok() && !IsKnownParticleClass(p.className)) r.Fail("unknown particle class '" + p.className + "'");
  r.String("picture", true, p.picture);
  r.Pair("pos", true, p.x, p.y);
  r.Float("z", true, p.z);
  r.Unsigned("max", false, 100000, p.maxParticles);
  // Tests the final value, so it holds for a max from the row as well as for the default.
  if (r.ok() && p.maxParticles == 0) r.Fail("max: a particle system needs at least one particle");
  r.Float("size", false, p.size);
  r.Pair("gravity", false, p.gravityX, p.gravityY);
  r.Pair("emitpoint", false, p.emitX, p.emitY);
  r.Pair("angles", false, p.minAngle, p.maxAngle);
  r.Float("life", false, p.lifeTime);
  r.Float("rot", false, p.rotation);
  r.Pair("scale", false, p.scaleX, p.scaleY);
  r.Bool("visible", false, p.visible);
  r.Bool("recycle", false, p.recycle);
  r.Pair("rate", false, p.rateMin, p.rateMax);
  // Starts from the row's present factors, so they stay when blend is absent. The codes 0 to 10
  // are exact as floats, and the casts back lose nothing.
  float blend[2] = {static_cast<float>(p.srcBlend), static_cast<float>(p.dstBlend)};
  if (auto v = r.Raw("blend", false)) {
    const std::size_t comma = v->find(',');
    std::int64_t a = -1, b = -1;
    if (comma == std::string_view::npos || !ToInt(v->substr(0, comma), a) || !ToInt(v->substr(comma + 1), b) ||
        a < 0 || b < 0 || a > 10 || b > 10) {
      r.Fail("blend: '" + std::string(*v) + "' is not two factor codes from 0 to 10");
    } else {
      blend[0] = static_cast<float>(a);
      blend[1] = static_cast<float>(b);
    }
  }
  p.srcBlend = static_cast<std::uint32_t>(blend[0]);
  p.dstBlend = static_cast<std::uint32_t>(blend[1]);
  // Eight numbers, or four that serve for both halves of the array.
  r.Floats("startcolor", false, 8, 4, p.startColor.data());
  r.Floats("endcolor", false, 8, 4, p.endColor.data());
  r.Pair("plife", false, p.particleLifeMin, p.particleLifeMax);
  r.Pair("speed", false, p.speedMin, p.speedMax);
  // Read through a 64-bit integer, so the whole unsigned 32-bit range is accepted.
  r.Unsigned("direction", false, 0xffffffffll, p.direction);
  r.Floats("startscale", false, 4, 2, p.startScale.data());
  r.Floats("endscale", false, 4, 2, p.endScale.data());
  r.Bool("local", false, p.localCoordinates);
  r.Float("warmup", false, p.warmUp);
  // Also tests the default when the key is absent; both ends of the range are allowed.
  if (r.ok() && (p.warmUp < 0 || p.warmUp > 600)) r.Fail("warmup: not from 0 to 600 seconds");
}

// Calls row(fields, lineNumber) for every row of text; stops at the first
// fault, which it reports with the line.
template <typename RowFn>
bool ForEachRow(std::string_view text, std::string_view fileName, StageError& error, RowFn&& row) {
  // Clears any earlier error and names the file at once, so later faults only need to add a line
  // and a message.
  error = {std::string(fileName), 0, {}};
  if (text.size() > kStageFileMaxBytes) {
    error.message = "the file is larger than " + std::to_string(kStageFileMaxBytes) + " bytes";
    return false;
  }
  std::vector<std::string_view> fields;
  std::size_t rows = 0;
  std::uint32_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a line break this passes the end of the text, which ends the loop.
    pos = end + 1;
    // Drops the carriage return of Windows line ends, which the control character check below
    // would otherwise refuse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Set before the checks, so a fault found here, in SplitFields or in the callback carries the
    // right line.
    error.line = lineNumber;
    if (line.size() > kStageLineMaxBytes) {
      error.message = "the line is longer than " + std::to_string(kStageLineMaxBytes) + " bytes";
      return false;
    }
    for (char c : line) {
      // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
      // negative and count as control characters.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        error.message = "a control character (write a line break in a text as \\n)";
        return false;
      }
    }
    const std::size_t first = line.find_first_not_of(" \t");
    // Blank lines and comments count for the line number but not for the row limit. A # further
    // along a row is ordinary text. Since a line that gets past here has a non-blank byte, the
    // callback receives at least one field.
    if (first == std::string_view::npos || line[first] == '#') continue;
    if (++rows > kStageMaxRows) {
      error.message = "more than " + std::to_string(kStageMaxRows) + " rows";
      return false;
    }
    if (!SplitFields(line, fields, error.message)) return false;
    if (!row(fields, lineNumber, error.message)) return false;
  }
  error.line = 0;
  return true;
}

// The K of ".../layerK.txt", or -1.
int LayerNumberOf(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // layer2.txt has 10 characters: 5 for layer, one digit and 4 for .txt. The exact length rules
  // out names such as layer12.txt and keeps both substr calls within the name.
  if (base.size() != 10 || base.substr(0, 5) != "layer" || base.substr(6) != ".txt") return -1;
  const char k = base[5];
  return k >= '0' && k <= '3' ? k - '0' : -1;
}

// One name or a {set} of names.
bool ParseNames(std::string_view field, std::vector<std::string>& names, std::string& why) {
  names.clear();
  ValueReader r(field);
  if (!r.Accept('{')) {
    std::string name;
    // A field without braces is a single name, which may be empty if written as "".
    if (!r.String("", name, why)) return false;
    if (!r.AtEnd()) {
      why = "text after the closing quote of a name";
      return false;
    }
    names.push_back(std::move(name));
    return true;
  }
  while (true) {
    std::string name;
    // Must be looked at before String consumes the quote, because afterwards a quoted empty name
    // and a missing entry both look like an empty string. So {a,""} holds two names, while {a,}
    // and {} are refused.
    const bool quoted = r.Peek() == '"';
    if (!r.String(",}", name, why)) return false;
    if (name.empty() && !quoted) {
      why = "an empty entry in a name set (write the empty name as \"\")";
      return false;
    }
    if (names.size() >= 256) {
      why = "a name set of more than 256 names";
      return false;
    }
    names.push_back(std::move(name));
    if (r.Accept('}')) break;
    if (!r.Accept(',')) {
      why = "a name set is not closed";
      return false;
    }
  }
  if (!r.AtEnd()) {
    why = "text after a name set";
    return false;
  }
  return true;
}

}  // namespace

// Expects the layer header first, then the objects numbered from 1, and the collisionfile row
// last. layerOut is written only when the whole file has passed. A null actors skips the
// comparison of sprites with their actors.
bool ParseLayerFile(std::string_view text, std::string_view fileName, const ActorFrameCounts* actors,
                    LayerData& layerOut, StageError& error) {
  // A name that does not match gives -1, which turns off the index comparison in the header and is
  // reported only once the rows have been read.
  const int expectedIndex = LayerNumberOf(fileName);
  LayerData layer;
  bool haveHeader = false, haveCollisionFile = false;
  const bool ok = ForEachRow(text, fileName, error, [&](const std::vector<std::string_view>& fields,
                                                        std::uint32_t lineNumber, std::string& why) {
    const std::string_view kind = fields[0];
    Fields keyed;
    // Field 0 is the row's kind, so the key=value fields start at 1.
    for (std::size_t i = 1; i < fields.size(); ++i) {
      if (!keyed.Add(fields[i], why)) return false;
    }
    RowReader r(keyed, kind);
    // Tested before the kind is looked at, so a second collisionfile row is refused as well.
    if (haveCollisionFile) {
      why = "a row after the collisionfile row, which must be the last";
      return false;
    }
    if (!haveHeader && kind != "layer") {
      why = "the first row must be the layer header";
      return false;
    }
    if (kind == "layer") {
      if (haveHeader) {
        why = "a second layer header";
        return false;
      }
      std::int64_t index = 0;
      r.Int("index", true, 0, 3, index);
      r.Bool("hud", true, layer.hud);
      if (r.ok() && expectedIndex >= 0 && index != expectedIndex) {
        r.Fail("index " + std::to_string(index) + " in the file of layer " + std::to_string(expectedIndex));
      }
      layer.index = static_cast<std::uint32_t>(index);
      haveHeader = true;
    } else if (kind == "collisionfile") {
      r.String("file", true, layer.collisionFile);
      haveCollisionFile = true;
    } else if (kind == "sound" || kind == "text" || kind == "sprite" || kind == "particles") {
      ObjectRow object;
      object.line = lineNumber;
      std::int64_t n = 0;
      r.Int("n", true, 1, static_cast<std::int64_t>(kStageMaxRows), n);
      // The numbers must follow on without a gap: after four objects the next row has to say n=5.
      // A row lost or repeated while editing shows up here.
      if (r.ok() && n != static_cast<std::int64_t>(layer.objects.size()) + 1) {
        r.Fail("n=" + std::to_string(n) + " where " + std::to_string(layer.objects.size() + 1) + " comes next");
      }
      std::string name;
      r.String("name", true, name);
      if (kind == "sound") {
        object.kind = ObjectKind::Sound;
        object.sound.name = name;
        ReadSound(r, object.sound);
      } else if (kind == "text") {
        object.kind = ObjectKind::Text;
        object.text.name = name;
        ReadText(r, object.text);
      } else if (kind == "sprite") {
        object.kind = ObjectKind::Sprite;
        object.sprite.name = name;
        // The other readers do nothing after a fault, but ReadSprite also works on keyed directly,
        // so it is entered only while the row is still good.
        if (r.ok()) ReadSprite(r, keyed, object.sprite, actors);
      } else {
        object.kind = ObjectKind::Particles;
        object.particles.name = name;
        ReadParticles(r, object.particles);
      }
      if (r.ok()) layer.objects.push_back(std::move(object));
    } else {
      why = "unknown row kind '" + std::string(kind) + "'";
      return false;
    }
    if (r.ok()) {
      // Has to come after all the reads, since a key counts as known only once a reader has asked
      // for it. After a fault it is skipped, because the remaining keys were not asked for.
      if (auto unused = keyed.Unused()) r.Fail("unknown key '" + std::string(*unused) + "' for " + std::string(kind));
    }
    if (!r.ok()) {
      why = r.fault();
      return false;
    }
    return true;
  });
  if (!ok) return false;
  if (expectedIndex < 0) {
    error.message = "a layer file must be named layer0.txt to layer3.txt";
    return false;
  }
  if (!haveHeader) {
    error.message = "no layer header";
    return false;
  }
  if (!haveCollisionFile) {
    error.message = "no collisionfile row at the end";
    return false;
  }
  layerOut = std::move(layer);
  return true;
}

// Reads rows made of a kind, one or two name fields and, for some kinds, a value. Name sets are
// multiplied out, so the tables hold one entry for each single name or pair. rulesOut is written
// only when the whole file has passed.
bool ParseRulesFile(std::string_view text, std::string_view fileName, RuleTables& rulesOut, StageError& error) {
  RuleTables rules;
  std::size_t expanded = 0;
  const bool ok = ForEachRow(text, fileName, error, [&](const std::vector<std::string_view>& fields,
                                                        std::uint32_t, std::string& why) {
    const std::string_view kind = fields[0];
    struct Shape {
      std::string_view kind;
      int names;
      bool value;
    };
    // Says for each kind how many name fields it takes and whether a value follows. A new kind
    // needs an entry here and a line in the loops below, or its rows would be accepted without
    // storing anything.
    static constexpr Shape kShapes[] = {
        {"friction", 2, true},    {"restitution", 2, true},    {"veto", 2, false},   {"oneway", 2, false},
        {"geofriction", 1, true}, {"georestitution", 1, true}, {"geoveto", 1, false},
        {"geonocontact", 1, false},
    };
    const Shape* shape = nullptr;
    for (const auto& s : kShapes) {
      if (s.kind == kind) shape = &s;
    }
    if (!shape) {
      why = "unknown rule kind '" + std::string(kind) + "'";
      return false;
    }
    // The kind itself counts as a field: friction needs 1 + 2 + 1 = 4 fields and geoveto 1 + 1 + 0
    // = 2.
    const std::size_t want = 1 + static_cast<std::size_t>(shape->names) + (shape->value ? 1 : 0);
    if (fields.size() != want) {
      why = std::string(kind) + " takes " + std::to_string(shape->names) + (shape->names == 1 ? " name" : " names") +
            (shape->value ? " and a value" : "");
      return false;
    }
    std::vector<std::string> first, second;
    if (!ParseNames(fields[1], first, why)) return false;
    if (shape->names == 2 && !ParseNames(fields[2], second, why)) return false;
    // Gives kinds with one name a single placeholder partner, so the product and the inner loop
    // below run once for each first name. The placeholder is not stored.
    if (shape->names == 1) second.assign(1, std::string());
    float value = 0;
    if (shape->value && !ToFloat(fields[want - 1], value)) {
      why = "the value '" + std::string(fields[want - 1]) + "' is not a number";
      return false;
    }
    // Counts the rules after expansion and before storing them: {a,b} with {x,y,z} adds 6. The row
    // limit alone would not bound this, since two full sets of 256 names make 65536 rules from one
    // row.
    expanded += first.size() * second.size();
    if (expanded > kStageMaxRows) {
      why = "more than " + std::to_string(kStageMaxRows) + " rules";
      return false;
    }
    for (const auto& a : first) {
      for (const auto& b : second) {
        if (kind == "friction") rules.friction.push_back({a, b, value});
        if (kind == "restitution") rules.restitution.push_back({a, b, value});
        // Veto and one-way rules share one list, so their order relative to each other in the file
        // is kept.
        if (kind == "veto") rules.contacts.push_back({a, b, ContactOutcome::Veto});
        if (kind == "oneway") rules.contacts.push_back({a, b, ContactOutcome::OneWay});
        if (kind == "geofriction") rules.geometryFriction.push_back({a, value});
        if (kind == "georestitution") rules.geometryRestitution.push_back({a, value});
        if (kind == "geoveto") rules.geometryVeto.push_back(a);
        if (kind == "geonocontact") rules.geometryNoContact.push_back(a);
      }
    }
    return true;
  });
  if (!ok) return false;
  rulesOut = std::move(rules);
  return true;
}

}  // namespace Brenlow
