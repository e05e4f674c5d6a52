#pragma once
// Counts the OpenGL state queries made in this process: the test
// executable defines glGetIntegerv, glGetTexEnviv, glIsEnabled,
// glGetTexParameteriv and glGetTexLevelParameteriv itself, in front of the
// driver's, and hands every call on to the driver.

#include <cstdint>

namespace RendererTest {

// Calls of those so far.
std::uint64_t GlStateQueries();

}  // namespace RendererTest
