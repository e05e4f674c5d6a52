/*
 * Computes sound effects and music from formulas as 16-bit samples and wraps samples as a mono WAV
 * file. SynthesiseSound turns the entry's stem into a table key through SoundBaseName, then runs
 * the function stored there. Effects go through Render, which applies Fade and ToPcm to each
 * sample; the three tunes go through Tune, which shapes its own notes. Noise generators are
 * created afresh with constant seeds on each call, so no state carries over from one sound to the
 * next. EncodeWav is a separate step that takes the finished samples.
 */
#include "tools/resources/Tools_Sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace Tools {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A fixed-seed noise source, so every build writes the same bytes.
class Noise {
public:
  // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state is never 0, so the result lies strictly between -1 and 1.
    return state_ / 2147483648.0 - 1.0;
  }

private:
  std::uint32_t state_;
};

std::size_t Samples(double seconds) { return static_cast<std::size_t>(seconds * kSampleRate); }

// Clamping first keeps the cast in range: 1.0 becomes 32767, -1.0 becomes -32767, and anything
// louder is cut off there.
std::int16_t ToPcm(double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Zero at both ends so an effect neither starts nor stops with a click.
double Fade(std::size_t i, std::size_t n, double attack = 0.004, double release = 0.01) {
  const double t = static_cast<double>(i) / kSampleRate;
  const double left = static_cast<double>(n - 1 - i) / kSampleRate;
  // The lowest of the two ramps and 1 wins. With the defaults, 2 ms after the start or 5 ms before
  // the last sample gives 0.5. i must be below n, since n - 1 - i is unsigned.
  return std::min({1.0, t / attack, left / release});
}

using Synth = std::function<std::vector<std::int16_t>()>;

// Calls f exactly once per sample in rising order. The noise, filter and phase variables that
// callers capture by reference depend on that.
std::vector<std::int16_t> Render(double seconds, const std::function<double(double t, std::size_t i, std::size_t n)>& f) {
  const std::size_t n = Samples(seconds);
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = ToPcm(f(static_cast<double>(i) / kSampleRate, i, n) * Fade(i, n));
  return out;
}

std::vector<std::int16_t> Click() {
  return Render(0.08, [](double t, std::size_t, std::size_t) { return 0.6 * std::sin(kTwoPi * 880 * t) * std::exp(-t * 60); });
}

// Low-passed noise whose loudness follows envelope(t).
std::vector<std::int16_t> FilteredNoise(double seconds, std::uint32_t seed, double smoothing,
                                        const std::function<double(double)>& envelope) {
  Noise noise(seed);
  double low = 0.0;
  return Render(seconds, [&](double t, std::size_t, std::size_t) {
    // One-pole low-pass: low moves a fraction of the way to each new noise value. A small fraction
    // sounds duller, so Boom uses 0.08 and Rain 0.6.
    low += smoothing * (noise.Next() - low);
    // Filtering weakens the noise, so it is amplified by 2.5 and clamped before the envelope sets
    // the loudness.
    return std::clamp(low * 2.5, -1.0, 1.0) * envelope(t);
  });
}

std::vector<std::int16_t> Fire() {
  return FilteredNoise(0.5, 0x5eed0001u, 0.35, [](double t) { return 0.7 * std::min(1.0, t * 40) * std::exp(-t * 5); });
}

std::vector<std::int16_t> Boom() {
  return FilteredNoise(0.5, 0x5eed0002u, 0.08, [](double t) { return 0.9 * std::exp(-t * 7); });
}

std::vector<std::int16_t> Rain() {
  // Rises over the first 0.125 s and falls over the last; the 0.6 in the envelope must match the
  // duration.
  return FilteredNoise(0.6, 0x5eed0003u, 0.6, [](double t) { return 0.35 * std::min({1.0, t * 8, (0.6 - t) * 8}); });
}

std::vector<std::int16_t> Chime() {
  return Render(0.4, [](double t, std::size_t, std::size_t) {
    return 0.5 * std::exp(-t * 9) * (std::sin(kTwoPi * 1320 * t) + 0.4 * std::sin(kTwoPi * 1980 * t));
  });
}

std::vector<std::int16_t> Spark() {
  Noise noise(0x5eed0004u);
  double crackle = 1.0;
  return Render(0.3, [&](double t, std::size_t i, std::size_t) {
    // Draws a new loudness between 0.4 and 1.0 every 220 samples, the first at sample 0.
    if (i % 220 == 0) crackle = 0.4 + 0.6 * std::abs(noise.Next());
    const double square = std::sin(kTwoPi * 1760 * t) >= 0 ? 1.0 : -1.0;
    return 0.3 * square * crackle * std::exp(-t * 4);
  });
}

std::vector<std::int16_t> Footstep() {
  return Render(0.06, [](double t, std::size_t, std::size_t) { return 0.8 * std::sin(kTwoPi * 200 * t) * std::exp(-t * 50); });
}

// A falling, wobbling tone: the player's death.
std::vector<std::int16_t> Groan() {
  double phase = 0.0;
  return Render(0.8, [&](double t, std::size_t, std::size_t) {
    // The pitch falls evenly by ratio, from 600 Hz to 150 Hz: halfway, at 0.4 s, it is 300 Hz. The
    // wobble adds up to 4 percent either way, nine times a second.
    const double f = 600.0 * std::pow(150.0 / 600.0, t / 0.8) * (1.0 + 0.04 * std::sin(kTwoPi * 9 * t));
    // The phase is summed step by step because the frequency keeps changing; sin(kTwoPi * f * t)
    // would give the wrong pitch.
    phase += kTwoPi * f / kSampleRate;
    return 0.5 * (std::sin(phase) + 0.3 * std::sin(2 * phase));
  });
}

std::vector<std::int16_t> Growl() {
  Noise noise(0x5eed0005u);
  double phase = 0.0;
  return Render(1.0, [&](double t, std::size_t, std::size_t) {
    phase += kTwoPi * (110 + 6 * std::sin(kTwoPi * 3 * t)) / kSampleRate;
    // The fraction of the current cycle, 0 to 1, is stretched to -1 to 1 to make a sawtooth.
    const double saw = std::fmod(phase / kTwoPi, 1.0) * 2.0 - 1.0;
    const double tremolo = 0.6 + 0.4 * std::sin(kTwoPi * 7 * t);
    return 0.55 * tremolo * (0.85 * saw + 0.15 * noise.Next()) * std::min(1.0, (1.0 - t) * 4);
  });
}

// Eight seconds of sixteen half-second notes over a bass line of four bars.
// Every frequency is a whole number of hertz and each note fades to silence
// inside its slot, so the end runs into the start without a seam.
std::vector<std::int16_t> Tune(const int (&melody)[16], const int (&bass)[4], double brightness) {
  std::vector<std::int16_t> out(kMusicSamples);
  // kMusicSamples must be a multiple of 16; a remainder would make i / slot reach 16 and read past
  // the melody.
  const std::size_t slot = kMusicSamples / 16;
  const std::size_t bar = kMusicSamples / 4;
  for (std::size_t i = 0; i < kMusicSamples; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const std::size_t inSlot = i % slot;
    const double ts = static_cast<double>(inSlot) / kSampleRate;
    const int note = melody[i / slot];
    double v = 0.0;
    // A 0 in the melody is a rest; the bass goes on underneath.
    if (note > 0) {
      // A 10 ms attack, then a decay, times a straight line that reaches zero at the end of the
      // slot.
      const double envelope = std::min(1.0, ts / 0.01) * std::exp(-ts * 5) * (1.0 - static_cast<double>(inSlot) / slot);
      v += 0.22 * envelope * (std::sin(kTwoPi * note * t) + brightness * std::sin(kTwoPi * 2 * note * t));
    }
    const std::size_t inBar = i % bar;
    // Ramps over 200 samples at both ends of a bar, so the bass is silent when its frequency
    // changes.
    const double barFade = std::min({1.0, inBar / 200.0, (bar - 1 - inBar) / 200.0});
    v += 0.12 * barFade * std::sin(kTwoPi * bass[i / bar] * t);
    out[i] = ToPcm(v);
  }
  return out;
}

std::vector<std::int16_t> RealDeal() {
  static constexpr int melody[16] = {330, 392, 440, 392, 330, 294, 262, 294, 330, 392, 523, 440, 392, 330, 294, 0};
  static constexpr int bass[4] = {110, 87, 98, 82};
  return Tune(melody, bass, 0.35);
}

std::vector<std::int16_t> SoleGroove() {
  static constexpr int melody[16] = {220, 0, 220, 262, 233, 0, 196, 0, 220, 0, 220, 294, 262, 233, 196, 175};
  static constexpr int bass[4] = {55, 55, 49, 58};
  return Tune(melody, bass, 0.6);
}

std::vector<std::int16_t> Distinction() {
  static constexpr int melody[16] = {523, 0, 440, 0, 392, 0, 440, 330, 349, 0, 440, 0, 523, 494, 440, 0};
  static constexpr int bass[4] = {131, 175, 147, 98};
  return Tune(melody, bass, 0.15);
}

// Keys are exact file stems. std::less<> lets SoundBaseName look up a string_view without building
// a string.
const std::map<std::string, Synth, std::less<>>& Synths() {
  static const std::map<std::string, Synth, std::less<>> table = {
      {"Menu_Click04", Click},
      {"Magic_Spell_Fire2", Fire},
      {"IceSword_Form1", Chime},
      {"Electricity_Spark_Activate", Spark},
      {"Rain_Loop04", Rain},
      {"Foot_Conc_ShoesRun06", Footstep},
      {"Cartoon_Male_Vomit1", Groan},
      {"Explosion CTE01_56.2", Boom},
      {"Zombie01_Growl4", Growl},
      {"30 - Real Deal", RealDeal},
      {"46 - Sole Groove", SoleGroove},
      {"14 - Distinction", Distinction},
  };
  return table;
}

}  // namespace

std::string SoundBaseName(std::string_view stem) {
  // The whole stem is tried first, so a key containing underscores matches as it stands. Otherwise
  // one numeric ending is dropped: "30 - Real Deal_0" becomes "30 - Real Deal", while a second
  // such ending leaves no match and gives an empty string.
  if (Synths().count(stem)) return std::string(stem);
  const std::size_t underscore = stem.rfind('_');
  if (underscore == std::string_view::npos || underscore + 1 == stem.size()) return {};
  const std::string_view suffix = stem.substr(underscore + 1);
  if (!std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  const std::string_view base = stem.substr(0, underscore);
  return Synths().count(base) ? std::string(base) : std::string();
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  tag("RIFF");
  // This size leaves out the 8 bytes of the tag and the field itself: 100 samples make 200 data
  // bytes, 236 here and a file of 244.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);                // PCM
  put(1, 2);                // mono
  put(kSampleRate, 4);
  put(kSampleRate * 2, 4);  // bytes per second
  put(2, 2);                // block
  put(16, 2);               // bits
  tag("data");
  put(dataBytes, 4);
  // The cast to unsigned keeps the two's complement bits, so -1 is written as FF FF.
  for (const std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

bool SynthesiseSound(const ManifestEntry& entry, std::vector<std::int16_t>& samples, std::string& error) {
  const std::string base = SoundBaseName(entry.Stem());
  if (base.empty()) {
    error = "no sound known for \"" + entry.path + "\"";
    return false;
  }
  // find cannot miss, because SoundBaseName returns either a table key or an empty string.
  samples = Synths().find(base)->second();
  return true;
}

}  // namespace Tools
