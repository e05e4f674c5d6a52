/*
 * Answers host lookups from fixed fields instead of the system, and hands PAL one shared resolver
 * together with its loopback guard.
 */
#include "tests/network/LoopbackResolverSupport.h"

#include <arpa/inet.h>

namespace NetTest {

bool LoopbackResolver::GetHostName(std::string& name) {
  name = hostName;
  return true;
}

bool LoopbackResolver::ResolveIPv4(const std::string& name, std::uint32_t& addressNetworkOrder) {
  // With knowsHost cleared, the test host's name no longer resolves, while localhost still does.
  if (name == hostName && knowsHost) {
    addressNetworkOrder = hostAddress;
    return true;
  }
  if (name == "localhost") {
    addressNetworkOrder = htonl(INADDR_LOOPBACK);
    return true;
  }
  return false;
}

LoopbackResolver& Resolver() {
  static LoopbackResolver resolver;
  return resolver;
}

void KeepToLoopback() {
  PAL::SetHostResolver(&Resolver());
  PAL::SetLoopbackGuard(true);
}

}  // namespace NetTest
