// Listeners for advertisements share their port: every game on a machine
// hears the sessions, whichever of them opened the port first.
#include "tests/network/NetworkTestSupport.h"

namespace {

using namespace NetTest;
using Network::Hvx_Session;

TEST_F(NetworkTest, TwoSessionsListenForBroadcastsOnOnePortAndBothHearABroadcast) {
  const int port = TestPort(21056);
  Hvx_Session* first = NewSession("first");
  Hvx_Session* second = NewSession("second");
  ASSERT_TRUE(first->ListenForBroadcasts(port));
  ASSERT_TRUE(second->ListenForBroadcasts(port)) << "the port is shared, not taken";
  // The loopback network's own broadcast address reaches every listener.
  Hvx_Session* host = NewSession("host");
  ASSERT_TRUE(host->StartBroadcast(static_cast<std::uint16_t>(port), 3, 5, 77, "hi", 2, 0));
  auto heard = [](Hvx_Session* listener) {
    for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, listener))
      if (event.payload == "hi" && event.messageKind == 77) return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil({first, second, host}, [&] { return heard(first) && heard(second); }));
  // A listener that goes and comes back takes the port again.
  ASSERT_TRUE(first->StopListeningForBroadcasts(true));
  EXPECT_TRUE(first->ListenForBroadcasts(port));
}

}  // namespace
