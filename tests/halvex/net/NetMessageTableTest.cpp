// The table of received messages: every row reachable, and each row's
// minimum length the least payload its reader takes, so that the early
// length check never drops a message its reader would have read.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetMessageTable.h"

namespace {
namespace net_message_table_test {

using namespace Halvex;
using namespace Halvex::Internal;

TEST(NetMessageTable, EveryRowIsTheOneItsSideAndIdFind) {
  const auto table = HvxNet::MessageTable();
  std::set<std::uint32_t> taken;
  for (const NetMessageRule& rule : table) {
    SCOPED_TRACE(rule.id);
    const bool server = IsReceivedByServer(rule.from);
    // A second row for the same side and id would never be reached.
    EXPECT_EQ(FindNetMessageRule(table, server, rule.id), &rule);
    EXPECT_LT(rule.id, 19u);
    ASSERT_NE(rule.read, nullptr);
    ASSERT_NE(rule.handle, nullptr);
    taken.insert(rule.id);
  }
  // Every message some peer sends is taken by one side or the other.
  EXPECT_EQ(taken.size(), 19u);
  EXPECT_EQ(FindNetMessageRule(table, true, 19), nullptr);
  EXPECT_EQ(FindNetMessageRule(table, false, 19), nullptr);
}

TEST(NetMessageTable, EachMinimumIsTheLeastPayloadItsReaderTakes) {
  for (const NetMessageRule& rule : HvxNet::MessageTable()) {
    SCOPED_TRACE(rule.id);
    SCOPED_TRACE(IsReceivedByServer(rule.from) ? "server" : "client");
    // Zero bytes are the shortest form of every field: numbers, empty
    // texts with their terminators, empty counts.
    const std::vector<std::uint8_t> least(rule.minSize, 0);
    EXPECT_TRUE(rule.read(least.empty() ? nullptr : least.data(), rule.minSize));
    // Readers that take an empty payload leave the packet-stream records to
    // their handlers; every other one must refuse a byte less.
    if (rule.minSize == 0 || rule.read(nullptr, 0)) continue;
    EXPECT_FALSE(rule.read(least.data(), rule.minSize - 1));
  }
}

}  // namespace net_message_table_test
}  // namespace
