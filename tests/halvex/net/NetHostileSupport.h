#pragma once
// The hostile-peer suites: payloads as a peer puts them on the wire, and the
// fixture of the tests over sockets, which checks that nothing a test did
// tried to leave the loopback range.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_NetAddress.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"

namespace NetHostile {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
inline Bytes Text(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}
inline Bytes JoinRequest(const std::string& password, const std::string& name, std::uint8_t hostFlag = 0) {
  Bytes record;
  Halvex::Internal::WritePlayerRecord(record, 0, hostFlag != 0, Network::NetAddress("10.1.2.3", 999), name.c_str());
  return Cat({Text(password), record});
}

// One fixture for every suite file that has tests of this name.
class HostileSockets : public ::testing::Test {
protected:
  void SetUp() override {
    PAL::ResetLoopbackGuardRefusals();
    NetApiTest::Log() = {};
    Halvex::HvxNet::ResetCountersForTesting();
  }
  void TearDown() override { EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 0u); }
};

}  // namespace NetHostile
