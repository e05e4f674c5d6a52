// The broadcast beacon, on loopback broadcast addresses only.
#include "tests/network/NetworkTestSupport.h"

namespace {

using namespace NetTest;
using Network::Hvx_Session;

class BeaconTest : public NetworkTest {
protected:
  // Searches the events recorded for the listener so far, so beacons still carrying an older
  // payload do no harm. Kind 77 is what the tests pass to StartBroadcast.
  bool WaitForPayload(Hvx_Session* listener, const std::string& payload) {
    return PumpUntil({listener}, [&] {
      for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, listener))
        if (event.payload == payload && event.messageKind == 77) return true;
      return false;
    });
  }
};

struct ModeCase {
  std::uint32_t mode;
  int port;
};

class BeaconModes : public BeaconTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BeaconModes, ReachesAListenerOnItsPortAndTakesNewPayloads) {
  const int port = TestPort(GetParam().port);
  Hvx_Session* host = NewSession("host");
  Hvx_Session* seeker = NewSession("seeker");
  ASSERT_TRUE(seeker->ListenForBroadcasts(port));
  ASSERT_TRUE(host->StartBroadcast(static_cast<std::uint16_t>(port), GetParam().mode, 5, 77, "v1", 2, 0));
  // A second start is refused while the first beacon runs.
  EXPECT_FALSE(host->StartBroadcast(static_cast<std::uint16_t>(port), GetParam().mode, 5, 77, "v1", 2, 0));
  ASSERT_TRUE(WaitForPayload(seeker, "v1"));
  Recorded first = Recorder::Get().OfKind(Network::DataReceived, seeker)[0];
  EXPECT_EQ(first.socketId, 1);
  EXPECT_EQ(Core::ToStdString(first.address.GetHost()), "127.0.0.1");

  // The payload grows from 2 to 16 bytes, then shrinks to 1 and 0. Whole payloads are compared, so
  // bytes left over from a longer one would make the wait fail.
  ASSERT_TRUE(host->UpdateBroadcast("a longer payload", 16));
  ASSERT_TRUE(WaitForPayload(seeker, "a longer payload"));
  ASSERT_TRUE(host->UpdateBroadcast("s", 1));
  ASSERT_TRUE(WaitForPayload(seeker, "s"));
  ASSERT_TRUE(host->UpdateBroadcast(nullptr, 0));
  ASSERT_TRUE(WaitForPayload(seeker, ""));

  EXPECT_TRUE(seeker->StopListeningForBroadcasts(true));
}

// Each mode has its own port, so a listener does not pick up another case's beacon.
INSTANTIATE_TEST_SUITE_P(Loopback, BeaconModes,
                         ::testing::Values(ModeCase{1, 21050}, ModeCase{2, 21051}, ModeCase{3, 21052}));

TEST_F(BeaconTest, RefusesWithoutABeaconOrWhenSocketZeroIsTaken) {
  Hvx_Session* host = NewSession("host");
  EXPECT_FALSE(host->UpdateBroadcast("x", 1));
  // Occupies socket id 0, which makes StartBroadcast fail.
  ASSERT_NE(host->OpenSocket(0, Network::SocketDatagram, Loopback(0), 0, 0), nullptr);
  EXPECT_FALSE(host->StartBroadcast(TestPort(21053), 1, 5, 77, "x", 1, 0));
  EXPECT_FALSE(host->IsBroadcasting());
}

TEST_F(BeaconTest, TheGuardCatchesAnAllOnesBroadcast) {
  Hvx_Session* host = NewSession("host");
  ASSERT_TRUE(host->StartBroadcast(TestPort(21054), 0, 2, 77, "x", 1, 0));
  ASSERT_TRUE(PumpUntil({host}, [] { return PAL::GetLoopbackGuardRefusals() > 0; }));
  // Closed before the count is reset, as a beacon still running could add another refusal
  // afterwards.
  ASSERT_TRUE(manager.CloseSession(host));
  PAL::ResetLoopbackGuardRefusals();  // expected here; TearDown checks nothing else leaked out
}

}  // namespace
