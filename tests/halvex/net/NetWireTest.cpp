// Wire records of the network API and the packet stream: exact layouts,
// and payloads that lie about their own lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_NetWire.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {
namespace net_wire_test {

using namespace Halvex;
using namespace Halvex::Internal;
using Bytes = std::vector<std::uint8_t>;

// The bytes of the text alone, with no zero byte after them, so the tests can also build strings
// whose terminator is absent.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
using NetApiTest::U32;
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Address(std::uint16_t port) {
  return {2, 0, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port), 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
}
Bytes Text(const std::string& text) { return Cat({Of(text), Bytes{0}}); }

// The id goes out low byte first, so 0x01020304 is 4, 3, 2, 1. Then come one byte for the host
// flag, the 16 address bytes and the name with its zero byte: 4 + 1 + 16 + 1 = 22 bytes besides
// the name's letters.
TEST(NetWire, PlayerRecordIsWrittenFieldByField) {
  Bytes out;
  WritePlayerRecord(out, 0x01020304u, true, Network::NetAddress("127.0.0.1", 0x1234), "ann");
  EXPECT_EQ(out, Cat({Bytes{4, 3, 2, 1, 1}, Address(0x1234), Text("ann")}));
  EXPECT_EQ(out.size(), 22u + 3u);

  PayloadReader reader(out.data(), static_cast<std::uint32_t>(out.size()));
  PlayerRecord record;
  ASSERT_TRUE(ReadPlayerRecord(reader, record));
  EXPECT_EQ(record.id, 0x01020304u);
  EXPECT_EQ(record.host, 1);
  EXPECT_EQ(record.address.GetPort(), 0x1234);
  EXPECT_EQ(Core::ToStdString(record.address.GetHost()), "127.0.0.1");
  EXPECT_EQ(record.name, "ann");
}

// The fixed part is 16 + 4 + 4 + 1 = 25 bytes; the name's length L follows at offset 25 and the
// name at 29. The network id takes whatever follows the name and needs its own zero byte, so the
// id starts at 29 + L.
TEST(NetWire, AdvertisementLayoutAndItsLengthChecks) {
  Advertisement ad;
  ad.address = Network::NetAddress("127.0.0.1", 3001);
  ad.maxPlayers = 4;
  ad.players = 1;
  ad.hasPassword = 1;
  ad.sessionName = "";
  ad.networkID = "game";
  Bytes out;
  WriteAdvertisement(out, ad);
  // An empty name is L = 1 and one zero byte at offset 29.
  EXPECT_EQ(out, Cat({Address(3001), U32(4), U32(1), Bytes{1}, U32(1), Bytes{0}, Text("game")}));
  // 29 bytes up to the name, one zero byte for the name and one for the id make 31; the letters of
  // the name (0) and of the id (4) come on top.
  EXPECT_EQ(out.size(), 31u + 0u + 4u);
  Advertisement back;
  ASSERT_TRUE(ParseAdvertisement(out.data(), static_cast<std::uint32_t>(out.size()), back));
  EXPECT_EQ(back.networkID, "game");
  EXPECT_EQ(back.maxPlayers, 4u);

  // The 25 bytes before L, good in themselves, so that each longer case below fails only through
  // its L or its id.
  const Bytes head = Cat({Address(1), U32(4), U32(1), Bytes{0}});
  struct Case {
    const char* what;
    Bytes payload;
  };
  // The wrapping case has 34 bytes: in 32 bits 29 + 0xFFFFFFFF is 28, which would pass a plain
  // comparison with the size. In the last case 29 + 2 is exactly the size of 31, so not even an
  // empty id's zero byte is left.
  const Case bad[] = {
      {"shorter than 29", Bytes(head.begin(), head.end() - 1)},
      {"L runs past the end", Cat({head, U32(10), Of("abc")})},
      {"L passes the end by wrapping", Cat({head, U32(0xFFFFFFFFu), Text("x"), Text("id")})},
      {"29 + L fits but the id has no terminator", Cat({head, U32(2), Text("a"), Of("id")})},
      {"no id at all", Cat({head, U32(2), Text("a")})},
  };
  for (const Case& c : bad) {
    Advertisement parsed;
    EXPECT_FALSE(ParseAdvertisement(c.payload.data(), static_cast<std::uint32_t>(c.payload.size()), parsed)) << c.what;
  }
  // A name without its own zero byte ends with its L bytes.
  const Bytes unterminated = Cat({head, U32(3), Of("abc"), Text("id")});
  Advertisement parsed;
  ASSERT_TRUE(ParseAdvertisement(unterminated.data(), static_cast<std::uint32_t>(unterminated.size()), parsed));
  EXPECT_EQ(parsed.sessionName, "abc");
}

// Each parser gets one payload it must take and several that stop short of a field, lack a
// terminator or claim more bytes than they hold.
TEST(NetWire, EveryParserRefusesPayloadsThatDoNotHoldTheirFields) {
  const Bytes record = Cat({U32(0), Bytes{0}, Address(5), Text("bob")});
  struct Case {
    const char* what;
    std::function<bool(const Bytes&)> parse;
    Bytes good;
    std::vector<Bytes> bad;
  };
  // The parsers write into these shared objects through the lambdas' captures, so they hold what
  // the latest call left there. A check of parsed values has to run its good payload again first.
  JoinRequestPayload join;
  TextPayload text;
  DataPayload data;
  CreateGroupPayload group;
  std::uint32_t a = 0, b = 0;
  Core::String name;
  auto size = [](const Bytes& bytes) { return static_cast<std::uint32_t>(bytes.size()); };
  // The checks after the loop pick "data" and "create group" by their positions, 2 and 3, so a new
  // case belongs at the end. The data payload has a 16-byte head, and 16 + 0xFFFFFFF0 wraps to 0
  // in 32 bits; the sum must not be what is compared.
  const Case cases[] = {
      {"join", [&](const Bytes& p) { return ParseJoinRequest(p.data(), size(p), join); }, Cat({Text("pw"), record}),
       {Of("pw"), Cat({Text("pw"), U32(0)}), Cat({Text("pw"), U32(0), Bytes{0}, Address(5), Of("bob")})}},
      {"text", [&](const Bytes& p) { return ParseText(p.data(), size(p), text); }, Cat({U32(2), U32(1), Text("hi")}),
       {Bytes{}, U32(2), Cat({U32(2), U32(1)}), Cat({U32(2), U32(1), Of("hi")})}},
      {"data", [&](const Bytes& p) { return ParseData(p.data(), size(p), data); }, Cat({U32(2), U32(1), U32(9), U32(3), Of("abc")}),
       {Cat({U32(2), U32(1), U32(9)}), Cat({U32(2), U32(1), U32(9), U32(4), Of("abc")}),
        Cat({U32(2), U32(1), U32(9), U32(0xFFFFFFF0u), Of("abc")})}},
      {"create group", [&](const Bytes& p) { return ParseCreateGroup(p.data(), size(p), group); },
       Cat({U32(2), U32(7), Text("g"), U32(1), U32(2), Bytes{9, 9, 9}}), {Cat({U32(2), U32(7), Of("g")}), U32(2)}},
      {"pair", [&](const Bytes& p) { return ParsePair(p.data(), size(p), a, b); }, Cat({U32(1), U32(2)}), {Bytes{}, Bytes(7, 0)}},
      {"leading id", [&](const Bytes& p) { return ParseLeadingU32(p.data(), size(p), a); }, U32(1), {Bytes{}, Bytes(3, 0)}},
      {"level name", [&](const Bytes& p) { return ParseLevelName(p.data(), size(p), name); }, Text("Stage 1"), {Bytes{}, Of("Stage 1")}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.parse(c.good)) << c.what;
    for (const Bytes& bad : c.bad) EXPECT_FALSE(c.parse(bad)) << c.what << ", " << bad.size() << " bytes";
  }
  // Members to the end of the payload; a partial id after them is ignored.
  ASSERT_TRUE(cases[3].parse(cases[3].good));
  EXPECT_EQ(group.members, (std::vector<std::uint32_t>{1, 2}));
  // A length of zero is valid even with nothing after the head; the parser then gives a null
  // pointer instead of one to the payload's end.
  ASSERT_TRUE(cases[2].parse(Cat({U32(2), U32(1), U32(9), U32(0)})));
  EXPECT_EQ(data.data, nullptr);
}

// ---- The packet stream -------------------------------------------------------------------

TEST(NetworkFileStrings, LengthsAreCheckedAgainstTheBytesLeft) {
  // The explicit length of 3 keeps the zero byte inside the second string; built from the literal
  // alone it would stop at "a".
  NetworkFile writer;
  writer << std::string() << std::string("a\0b", 3) << std::string("tail");
  const Bytes bytes = writer.Bytes();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), U32(0));  // empty: the length alone

  NetworkFile reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  std::string kept = "kept";
  reader >> kept;
  EXPECT_EQ(kept, "kept");  // an empty string leaves the target
  std::string cut;
  reader >> cut;
  EXPECT_EQ(cut, "a");  // up to the zero byte, but the stream moves past all three
  std::string tail;
  reader >> tail;
  EXPECT_EQ(tail, "tail");
  EXPECT_FALSE(reader.Failed());

  // The three lengths catch different mistakes: 0xFFFFFFFF wraps when the 4 length bytes are
  // added, 0x80000000 is negative as a signed int, and 5 is just one more than the four bytes that
  // follow. Each must fail the stream and leave the target as it was.
  for (std::uint32_t lie : {0xFFFFFFFFu, 0x80000000u, 5u}) {
    const Bytes payload = Cat({U32(lie), Of("abcd")});
    NetworkFile hostile(payload.data(), static_cast<std::uint32_t>(payload.size()));
    std::string target = "old";
    hostile >> target;
    EXPECT_TRUE(hostile.Failed()) << lie;
    EXPECT_EQ(target, "old") << lie;
  }
}

class NetworkFileObjects : public HalvexTest::EngineFixture {};

TEST_F(NetworkFileObjects, NullUnknownAndForeignClassesComeBackAsNull) {
  NetworkFile writer;
  writer.WriteNetworkObject(nullptr);
  // A null object is a single zero byte, with no class name after it.
  EXPECT_EQ(writer.Bytes(), Bytes{0});
  NetworkFile reader(writer.Bytes().data(), 1);
  EXPECT_EQ(reader.ReadNetworkObject(), nullptr);
  EXPECT_FALSE(reader.Failed());

  // Records built by hand: a 1 says that an object follows, then come its class name and four more
  // bytes. Neither name may yield an object, though the record starts just as a real one does.
  for (const char* name : {"No::SuchClass", "Engine::Node"}) {
    NetworkFile stream;
    Core::WriteU8(stream, 1);
    stream << std::string(name);
    Core::WriteU32(stream, 123);
    NetworkFile back(stream.Bytes().data(), static_cast<std::uint32_t>(stream.Bytes().size()));
    EXPECT_EQ(back.ReadNetworkObject(), nullptr) << name;
  }

  // The counterpart to the refusals: a GameObject does come back, as its own class and with its
  // name.
  Core::SmartPtr<GameObject> object = new GameObject();
  object->SetName("crate");
  NetworkFile stream;
  stream.WriteNetworkObject(object.Get());
  NetworkFile back(stream.Bytes().data(), static_cast<std::uint32_t>(stream.Bytes().size()));
  Core::SmartPtr<Core::Object> copy = back.ReadNetworkObject();
  ASSERT_NE(dynamic_cast<GameObject*>(copy.Get()), nullptr);
  EXPECT_EQ(static_cast<GameObject*>(copy.Get())->GetName(), "crate");

  // Cut anywhere, the record fails the stream instead of being read past.
  for (std::size_t cut = 1; cut < stream.Bytes().size(); cut += 7) {
    // Only the length passed in shrinks; the full record still lies in the buffer. A reader that
    // ignored the length would find the real bytes and return an object, and the check would show
    // it.
    NetworkFile shortStream(stream.Bytes().data(), static_cast<std::uint32_t>(cut));
    EXPECT_EQ(shortStream.ReadNetworkObject(), nullptr) << cut;
  }
}

// A saved record's script tail is replaced by one that names a file, and a second object loads it.
// Loading must step over the tail without failing, yet saving the second object again must give
// the untouched tail.
TEST_F(NetworkFileObjects, APeersScriptNameIsNeverTaken) {
  Core::SmartPtr<GameObject> sender = new GameObject();
  NetworkFile plain;
  sender->NetworkSave(plain);
  // The record ends with the script fields: enabled, name, copied, started.
  Bytes record = plain.Bytes();
  ASSERT_GE(record.size(), 7u);
  // An object without a script ends in seven zero bytes: 1 for enabled, 4 for the length of an
  // empty name, 1 for copied and 1 for started. These are the bytes cut off and replaced below.
  EXPECT_EQ(Bytes(record.end() - 7, record.end()), Bytes(7, 0));
  record.resize(record.size() - 7);
  const std::string path = "../../etc/evil.lua";
  // Enabled and started: the values the sender's hook added follow (none).
  record = Cat({record, Bytes{1}, U32(static_cast<std::uint32_t>(path.size())), Of(path), Bytes{1, 1}, U32(0)});

  Core::SmartPtr<GameObject> replica = new GameObject();
  NetworkFile in(record.data(), static_cast<std::uint32_t>(record.size()));
  replica->NetworkLoad(in);
  EXPECT_FALSE(in.Failed());
  NetworkFile out;
  replica->NetworkSave(out);
  EXPECT_EQ(Bytes(out.Bytes().end() - 7, out.Bytes().end()), Bytes(7, 0)) << "the replica kept its own script fields";
}

// ---- Players, groups, sessions -----------------------------------------------------------

TEST(NetGroups, PlayersStayInIdOrderAndIdsAreUnique) {
  // Ids come from counters shared by the whole process, so without the reset the group's id would
  // depend on which tests ran before.
  HvxNet::ResetCountersForTesting();
  Core::SmartPtr<HvxGroup> group = new HvxGroup("g", nullptr);
  EXPECT_EQ(group->GetID(), 1u);
  // Added out of id order, with two players named "sam", so that both the sorting and the choice
  // between equal names show.
  const std::pair<std::uint32_t, const char*> players[] = {{5, "eve"}, {2, "sam"}, {9, "sam"}, {3, "ann"}};
  for (const auto& [id, name] : players) {
    // This pointer goes out of scope at the end of each pass, so the group must keep its players
    // alive by itself.
    Core::SmartPtr<HvxPlayer> player = new HvxPlayer(name, false, false, Network::NetAddress());
    player->SetID(id);
    EXPECT_TRUE(group->AddPlayer(player.Get()));
  }
  // Another object with another name but the id 5 that "eve" has: the id alone decides that it is
  // refused.
  Core::SmartPtr<HvxPlayer> twin = new HvxPlayer("twin", false, false, Network::NetAddress());
  twin->SetID(5);
  EXPECT_FALSE(group->AddPlayer(twin.Get()));
  EXPECT_FALSE(group->AddPlayer(nullptr));
  auto ids = [&] {
    std::vector<std::uint32_t> out;
    for (HvxPlayer* player : group->GetPlayers()) out.push_back(player->GetID());
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{2, 3, 5, 9}));
  EXPECT_EQ(group->GetClassSize(), 4u);
  // Of the two named "sam", id 2 goes and id 9 stays. The explicit Core::String selects removal by
  // name, the unsigned 42 below removal by id.
  EXPECT_TRUE(group->RemovePlayer(Core::String("sam")));  // the first in id order
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{3, 5, 9}));
  EXPECT_FALSE(group->RemovePlayer(42u));
}

TEST(NetSessions, AdvertisementsAreReplacedByAddressAndAgedOut) {
  HvxNet net;
  HvxBroadcast a;
  a.address = Network::NetAddress("127.0.0.1", 3001);
  a.hostName = "a";
  HvxBroadcast b = a;
  b.address = Network::NetAddress("127.0.0.1", 3002);
  net.UpdateOnlineSession(a);
  net.UpdateOnlineSession(b);
  // Both entries are now 0.375 old. Hearing a again sets it back to 0, so the next 0.125 takes b
  // to exactly 0.5, where it is dropped, and a only to 0.125. These fractions are exact in a
  // float, so rounding cannot blur the limit.
  net.AgeOnlineSessions(0.375f);
  a.hostName = "a2";
  net.UpdateOnlineSession(a);  // heard again: replaced in place, age 0
  ASSERT_EQ(net.broadcasts.size(), 2u);
  EXPECT_EQ(net.broadcasts[0].hostName, "a2");
  EXPECT_EQ(net.broadcasts[0].age, 0.0f);
  net.AgeOnlineSessions(0.125f);  // b reaches 0.5
  ASSERT_EQ(net.broadcasts.size(), 1u);
  EXPECT_EQ(net.broadcasts[0].hostName, "a2");
}

// The group of all players takes its id from the shared counter, so it is 1 only for the first
// network object after a reset. A lookup must compare with the group's real id: the second object
// knows 2 and has nothing under 1.
TEST(NetSessions, TheAllPlayersGroupIsFoundByItsOwnId) {
  HvxNet::ResetCountersForTesting();
  HvxNet first;
  HvxNet second;  // a second network object in the process: its group is not 1
  EXPECT_EQ(first.GetAllPlayers()->GetID(), 1u);
  EXPECT_EQ(second.GetAllPlayers()->GetID(), 2u);
  EXPECT_EQ(second.QueryGroup(2u), second.GetAllPlayers());
  EXPECT_EQ(second.QueryGroup(1u), nullptr);
  HvxNet::ResetCountersForTesting();
  HvxNet fresh;
  EXPECT_EQ(fresh.GetAllPlayers()->GetID(), 1u);
}

// The object is constructed but neither hosts nor joins, so every call must answer false at once,
// including the shutdown, which has nothing to end.
TEST(NetSessions, WithoutASessionEverythingIsRefused) {
  HvxNet net;
  EXPECT_FALSE(net.IsNetworkGame());
  EXPECT_FALSE(net.NetworkShutdown());
  EXPECT_FALSE(net.HostSession("p", 4, 1, 0.25f));
  EXPECT_FALSE(net.JoinNetworkGame("p", Network::NetAddress("127.0.0.1", 3000), ""));
  EXPECT_FALSE(net.Send(10, "x", 1, nullptr, true));
  EXPECT_FALSE(net.SendTextMessage(true, "x", true));
  EXPECT_FALSE(net.CreateGroup(new HvxGroup("g", nullptr)));
}

}  // namespace net_wire_test
}  // namespace
