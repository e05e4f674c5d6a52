// options.txt is whatever the player's folder holds: any bytes must read
// into sane values, and what the writer makes of them must read back as
// the same options.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/brenlow_Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Brenlow::OptionsRead read = Brenlow::ParseOptions(text);
  const Brenlow::Options& o = read.options;
  if (read.valuesRead < 0 || read.valuesRead > 5) std::abort();
  if (read.valuesRead > 0 && !read.headerOk) std::abort();
  if (o.mouseCycle != 0 && o.mouseCycle != 1) std::abort();
  if (o.soundOff != 0 && o.soundOff != 1) std::abort();
  if (!std::isfinite(o.volume)) std::abort();
  const Brenlow::OptionsRead again = Brenlow::ParseOptions(Brenlow::FormatOptions(o));
  if (again.valuesRead != 5 || again.options.gameMode != o.gameMode || again.options.mouseCycle != o.mouseCycle ||
      again.options.soundOff != o.soundOff || again.options.fullscreen != o.fullscreen ||
      !std::isfinite(again.options.volume))
    std::abort();
  return 0;
}
