// Addresses, broadcast destinations and the loopback guard.
#include "pal/PAL_Net.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using Network::Hvx_Session;
using Network::NetAddress;

// A literal that does not parse fails the test without stopping it, as ASSERT_TRUE cannot be used
// in a function that returns a value.
std::uint32_t Ip(const char* text) {
  std::uint32_t address = 0;
  EXPECT_TRUE(PAL::ParseIPv4(text, address)) << text;
  return address;
}

struct AddressCase {
  const char* host;
  int port;
  const char* expectedAddress;
  std::uint16_t expectedPort;
};

class NetAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NetAddressTable, SetKeepsOnlyLowPortsAndResolvesThroughTheResolver) {
  const AddressCase& c = GetParam();
  NetAddress address;
  // Gives the null host case a text to leave alone; the other cases expect it replaced, even where
  // the name does not resolve.
  address.SetHostText("previous");
  address.Set(c.host, c.port);
  EXPECT_EQ(address.GetSockaddr().sin_family, AF_INET);
  EXPECT_EQ(address.GetIPv4(), Ip(c.expectedAddress));
  EXPECT_EQ(address.GetPort(), c.expectedPort);
  EXPECT_EQ(Core::ToStdString(address.GetHost()), c.host ? c.host : "previous");
}

INSTANTIATE_TEST_SUITE_P(Cases, NetAddressTable,
                         ::testing::Values(AddressCase{nullptr, 0, "0.0.0.0", 0},
                                           AddressCase{"10.1.2.3", 4000, "10.1.2.3", 4000},
                                           AddressCase{"10.1.2.3", 40000, "10.1.2.3", 0},
                                           AddressCase{"10.1.2.3", 32767, "10.1.2.3", 32767},
                                           AddressCase{"10.1.2.3", -5, "10.1.2.3", 0},
                                           AddressCase{"localhost", 1234, "127.0.0.1", 1234},
                                           AddressCase{"hvx-test-host", 1235, "127.0.0.1", 1235},
                                           AddressCase{"no-such-host.invalid", 80, "0.0.0.0", 80},
                                           AddressCase{"255.255.255.255", 80, "0.0.0.0", 80},
                                           AddressCase{"", 80, "0.0.0.0", 80}));

TEST(NetAddress, EqualityIgnoresTextAndRefreshWritesDottedForm) {
  NetAddress a("localhost", 3000);
  NetAddress b("127.0.0.1", 3000);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == NetAddress("127.0.0.1", 3001));
  EXPECT_FALSE(a == NetAddress("127.0.0.2", 3000));
  a.SetHostFromAddress();
  EXPECT_EQ(Core::ToStdString(a.GetHost()), "127.0.0.1");
}

struct BroadcastCase {
  std::uint32_t mode;
  const char* expected;
};

class BroadcastDestinationTable : public ::testing::TestWithParam<BroadcastCase> {};

TEST_P(BroadcastDestinationTable, FillsTheHostPartByMode) {
  EXPECT_EQ(Hvx_Session::BroadcastDestination(Ip("192.168.1.20"), GetParam().mode), Ip(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Modes, BroadcastDestinationTable,
                         ::testing::Values(BroadcastCase{1, "192.168.1.255"}, BroadcastCase{2, "192.168.255.255"},
                                           BroadcastCase{3, "192.255.255.255"}, BroadcastCase{0, "255.255.255.255"},
                                           BroadcastCase{7, "255.255.255.255"}));

TEST(LoopbackGuard, RefusesAndCountsEveryDestinationOutsideLoopback) {
  // Stops the test here, since with the guard off the calls below could reach addresses outside
  // this machine.
  ASSERT_TRUE(PAL::IsLoopbackGuardOn());
  PAL::ResetLoopbackGuardRefusals();
  PAL::Socket datagram(PAL::NetOpenSocket(2));
  ASSERT_TRUE(datagram.IsValid());
  PAL::Socket stream(PAL::NetOpenSocket(1));
  ASSERT_TRUE(stream.IsValid());
  char byte = 0;

  const char* outside[] = {"255.255.255.255", "192.0.2.1", "10.0.0.1"};
  for (const char* text : outside) {
    NetAddress to(text, 9);
    // Cleared so that an EACCES left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(PAL::NetSendTo(datagram.Get(), &byte, 1, 0, to.GetSockaddr()), -1) << text;
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_EQ(PAL::NetConnect(stream.Get(), NetAddress("192.0.2.1", 9).GetSockaddr()), -1);
  // Three refused sends and one refused connect make four.
  EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 4u);

  // The whole 127/8 range passes.
  EXPECT_EQ(PAL::NetSendTo(datagram.Get(), &byte, 1, 0, NetAddress("127.1.2.3", 9).GetSockaddr()), 1);
  EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 4u);
  // Leaves the count at zero, so the refusals provoked here are not charged to a later test.
  PAL::ResetLoopbackGuardRefusals();
}

}  // namespace
