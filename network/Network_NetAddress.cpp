/*
 * Holds an IPv4 endpoint as a socket address in network byte order, with the host text beside it.
 * Set accepts dotted text or a name, and asks the resolver only when the text does not parse as an
 * address. The port accessors convert to and from host order.
 */
#include "network/Network_NetAddress.h"

#include <cstring>
#include <string>

#include "pal/PAL_Net.h"

namespace Network {

NetAddress::NetAddress() { Set(nullptr, 0); }

NetAddress::NetAddress(const char* host, int port) { Set(host, port); }

void NetAddress::Set(const char* host, int port) {
  std::memset(&address_, 0, sizeof address_);
  address_.sin_family = AF_INET;
  address_.sin_port = (port > 0 && port <= 32767) ? htons(static_cast<std::uint16_t>(port)) : 0;
  if (!host) return;
  host_ = host;
  std::uint32_t resolved = INADDR_NONE;
  if (!PAL::ParseIPv4(host, resolved)) {
    std::uint32_t looked = 0;
    if (*host && PAL::GetHostResolver().ResolveIPv4(host, looked)) resolved = looked;
  }
  address_.sin_addr.s_addr = resolved == INADDR_NONE ? 0 : resolved;
}

void NetAddress::SetHostFromAddress() { host_ = Core::ToCoreString(PAL::FormatIPv4(address_.sin_addr.s_addr)); }

bool NetAddress::operator==(const NetAddress& other) const {
  // The host text is left out: two names that resolved to one address compare equal if their ports
  // match.
  return address_.sin_port == other.address_.sin_port && address_.sin_addr.s_addr == other.address_.sin_addr.s_addr;
}

std::uint16_t NetAddress::GetPort() const { return ntohs(address_.sin_port); }

void NetAddress::SetPort(std::uint16_t hostOrder) { address_.sin_port = htons(hostOrder); }

Core::String NetAddress::ToString() const {
  std::string text = PAL::FormatIPv4(address_.sin_addr.s_addr) + ":" + std::to_string(GetPort());
  return Core::ToCoreString(text);
}

}  // namespace Network
