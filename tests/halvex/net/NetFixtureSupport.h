#pragma once
// What every test of the network API over real sockets starts and ends
// with: an empty journal and empty counters, and at its end the check that
// nothing it did tried to leave the loopback range.

#include <gtest/gtest.h>

#include "halvex/net/Halvex_HvxNet.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"

namespace NetApiTest {

template <class Base = ::testing::Test>
class OnLoopback : public Base {
protected:
  void SetUp() override {
    PAL::ResetLoopbackGuardRefusals();
    Log() = {};
    Halvex::HvxNet::ResetCountersForTesting();
  }
  void TearDown() override { EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 0u) << "something left the loopback range"; }
};

}  // namespace NetApiTest
