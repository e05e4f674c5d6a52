#pragma once
// The name resolver of every program that talks over loopback only (the
// network tests, the network benchmarks): no name ever reaches a real name
// server.

#include <cstdint>
#include <string>

#include "pal/PAL_Net.h"

namespace NetTest {

// Answers "hvx-test-host" and "localhost" with 127.0.0.1 and knows no other
// name.
class LoopbackResolver : public PAL::HostResolver {
public:
  bool GetHostName(std::string& name) override;
  bool ResolveIPv4(const std::string& name, std::uint32_t& addressNetworkOrder) override;
  std::string hostName = "hvx-test-host";
  bool knowsHost = true;
  std::uint32_t hostAddress = 0x0100007Fu;  // 127.0.0.1 in network order
};
LoopbackResolver& Resolver();

// Resolves names with Resolver() and refuses any send or connect off
// loopback.
void KeepToLoopback();

}  // namespace NetTest
