#pragma once
// Synthesised sound effects and music loops, written as RIFF/WAVE 16-bit PCM
// mono at 22,050 Hz. Effects are short and decoded whole; the music loops are
// long enough to be streamed and loop without a click.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/resources/Tools_Manifest.h"

namespace Tools {

constexpr std::uint32_t kSampleRate = 22050;
// Eight seconds: whole-hertz tones end where they began.
constexpr std::uint32_t kMusicSamples = kSampleRate * 8;

// The sound a file holds, without the stage suffix: "Menu_Click04_3" and
// "Menu_Click04" both give "Menu_Click04". Empty when the name is unknown.
std::string SoundBaseName(std::string_view stem);

// A canonical 44-byte header ("fmt " of 16 bytes) and the samples.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples);

// The samples of a sound or music entry; false with a message in error for
// names the synthesiser does not know.
bool SynthesiseSound(const ManifestEntry& entry, std::vector<std::int16_t>& samples, std::string& error);

}  // namespace Tools
