#pragma once
// An IPv4 endpoint with the text it was made from.

#include <cstdint>

#include "core/Core_String.h"
#include "pal/PAL_Net.h"

namespace Network {

class NetAddress {
public:
  NetAddress();
  NetAddress(const char* host, int port);

  // Only ports 1 to 32767 take effect; 0 and anything from 32768 up leave
  // port 0. Without text the address is 0.0.0.0 and the text stays as it
  // was; a name goes through the host resolver, and a name it does not know
  // (or the all-ones address) gives 0.0.0.0 without an error.
  void Set(const char* host, int port);
  // Text := the dotted form of the stored address.
  void SetHostFromAddress();

  // Port and address count; the text does not.
  bool operator==(const NetAddress& other) const;
  bool operator!=(const NetAddress& other) const { return !(*this == other); }

  const sockaddr_in& GetSockaddr() const { return address_; }
  sockaddr_in& GetSockaddr() { return address_; }
  std::uint16_t GetPort() const;                          // host order
  std::uint32_t GetIPv4() const { return address_.sin_addr.s_addr; }  // network order
  void SetIPv4(std::uint32_t networkOrder) { address_.sin_addr.s_addr = networkOrder; }
  void SetPort(std::uint16_t hostOrder);
  const Core::String& GetHost() const { return host_; }
  void SetHostText(const Core::String& text) { host_ = text; }
  // Address and port without the text (for 0.0.0.0 this is empty).
  Core::String ToString() const;

private:
  sockaddr_in address_{};
  Core::String host_;
};

}  // namespace Network
