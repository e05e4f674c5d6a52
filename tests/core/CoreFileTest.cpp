#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/Core_File.h"
#include "tests/core/CoreClassesSupport.h"

using HalvexTest::Leaf;
using HalvexTest::Link;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Append(Bytes& bytes, std::initializer_list<int> values) {
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
}
void AppendU32(Bytes& bytes, std::uint32_t v) { Append(bytes, {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }
void AppendName(Bytes& bytes, const std::string& name) {
  AppendU32(bytes, static_cast<std::uint32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
}

Core::MemoryFile FileOf(const Bytes& bytes) {
  return Core::MemoryFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + name + std::to_string(getpid());
}

}  // namespace

TEST(ObjectStream, WritesEachObjectBodyOnceWithIdsFromOne) {
  Core::SmartPtr<Leaf> a = new Leaf(7);
  Core::SmartPtr<Leaf> b = new Leaf(8);
  Core::MemoryFile file;
  file.WriteObject(a.Get());
  file.WriteObject(nullptr);
  file.WriteObject(b.Get());
  file.WriteObject(a.Get());

  Bytes expected;
  Append(expected, {1});
  AppendName(expected, "HalvexTest::Leaf");
  AppendU32(expected, 1);
  AppendU32(expected, 7);
  Append(expected, {0});
  Append(expected, {1});
  AppendName(expected, "HalvexTest::Leaf");
  AppendU32(expected, 2);
  AppendU32(expected, 8);
  Append(expected, {1});
  AppendName(expected, "HalvexTest::Leaf");
  AppendU32(expected, 1);  // a again: name and id only
  EXPECT_EQ(file.Bytes(), expected);
}

TEST(ObjectStream, SharedObjectsAndCyclesRoundTrip) {
  const int links = Link::liveCount;
  {
    // x -> (y, leaf), y -> (x, leaf): a cycle plus a shared leaf.
    Core::SmartPtr<Link> x = new Link();
    Core::SmartPtr<Link> y = new Link();
    Core::SmartPtr<Leaf> leaf = new Leaf(42);
    x->first = y.Get();
    x->second = leaf.Get();
    y->first = x.Get();
    y->second = leaf.Get();

    Core::MemoryFile file;
    file.WriteObject(x.Get());
    const Bytes written = file.Bytes();

    Core::MemoryFile reader = FileOf(written);
    Core::SmartPtr<Link> rx = reader.ReadObjectAs<Link>();
    ASSERT_TRUE(rx);
    ASSERT_FALSE(reader.Failed());
    auto* ry = dynamic_cast<Link*>(rx->first.Get());
    ASSERT_NE(ry, nullptr);
    EXPECT_NE(ry, y.Get());
    EXPECT_EQ(ry->first.Get(), rx.Get());
    EXPECT_EQ(rx->second.Get(), ry->second.Get());
    EXPECT_EQ(static_cast<Leaf*>(rx->second.Get())->value, 42u);

    // Writing the copy again gives the same bytes.
    Core::MemoryFile again;
    again.WriteObject(rx.Get());
    EXPECT_EQ(again.Bytes(), written);

    // Break the cycles so the counts can reach zero.
    x->first.Reset();
    y->first.Reset();
    ry->first.Reset();
  }
  EXPECT_EQ(Link::liveCount, links);
}

TEST(ObjectStream, SelfReferenceRoundTrips) {
  Core::SmartPtr<Link> self = new Link();
  self->first = self.Get();
  Core::MemoryFile file;
  file.WriteObject(self.Get());
  Core::MemoryFile reader = FileOf(file.Bytes());
  Core::SmartPtr<Link> copy = reader.ReadObjectAs<Link>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->first.Get(), copy.Get());
  self->first.Reset();
  copy->first.Reset();
}

TEST(ObjectStream, StringsAreLengthThenBytes) {
  Core::MemoryFile file;
  file << Core::String("") << Core::String("ab");
  Bytes expected;
  AppendU32(expected, 0);
  AppendU32(expected, 2);
  Append(expected, {'a', 'b'});
  EXPECT_EQ(file.Bytes(), expected);

  Core::String first = "x", second;
  file >> first >> second;
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "ab");

  // A string stops at the first zero byte among its bytes.
  Bytes withZero;
  AppendU32(withZero, 4);
  Append(withZero, {'h', 'i', 0, 'x'});
  Core::MemoryFile zeroFile = FileOf(withZero);
  Core::String text;
  zeroFile >> text;
  EXPECT_EQ(text, "hi");
  EXPECT_FALSE(zeroFile.Failed());
}

// Each malformed stream must give a failed read and a null object, never a
// crash, a huge allocation or a read past the buffer.
TEST(ObjectStream, MalformedStreamsFailCleanly) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b;
    Append(b, {1});
    cases.push_back({"truncated after presence byte", b});
  }
  {
    Bytes b;
    Append(b, {1});
    AppendU32(b, 0xFFFFFFF0u);
    cases.push_back({"name length beyond the buffer", b});
  }
  {
    Bytes b;
    Append(b, {1});
    AppendName(b, "NoSuchClass");
    AppendU32(b, 1);
    AppendU32(b, 5);
    cases.push_back({"unregistered class", b});
  }
  {
    Bytes b;
    Append(b, {1});
    AppendName(b, "HalvexTest::Leaf");
    AppendU32(b, 1);
    Append(b, {7, 0});
    cases.push_back({"truncated body", b});
  }
  {
    Bytes b;
    Append(b, {7});
    cases.push_back({"bad presence byte", b});
  }
  {
    Bytes b;
    Append(b, {1});
    AppendName(b, "HalvexTest::Leaf");
    AppendU32(b, 0);
    AppendU32(b, 5);
    cases.push_back({"id zero", b});
  }
  for (const Case& c : cases) {
    Core::MemoryFile file = FileOf(c.bytes);
    Core::SmartPtr<Core::Object> object = file.ReadObject();
    EXPECT_TRUE(file.Failed()) << c.what;
    if (std::string(c.what) != "truncated body") {
      EXPECT_FALSE(object) << c.what;
    }
    EXPECT_EQ(file.ReadObject(), nullptr) << c.what << ": a failed stream stays failed";
  }
}

TEST(ObjectStream, BackReferenceToAnotherClassIsRefused) {
  // Link #1 whose first field claims to be a Leaf with Link's id.
  Bytes b;
  Append(b, {1});
  AppendName(b, "HalvexTest::Link");
  AppendU32(b, 1);
  Append(b, {1});
  AppendName(b, "HalvexTest::Leaf");
  AppendU32(b, 1);
  Append(b, {0});
  Core::MemoryFile file = FileOf(b);
  Core::SmartPtr<Link> link = file.ReadObjectAs<Link>();
  EXPECT_TRUE(file.Failed());
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->first);
}

TEST(ObjectStream, ReadObjectAsRejectsTheWrongClass) {
  Core::SmartPtr<Leaf> leaf = new Leaf(1);
  Core::MemoryFile file;
  file.WriteObject(leaf.Get());
  Core::MemoryFile reader = FileOf(file.Bytes());
  EXPECT_EQ(reader.ReadObjectAs<Link>(), nullptr);
  EXPECT_TRUE(reader.Failed());
}

TEST(ObjectStream, DeepNestingFailsInsteadOfOverflowingTheStack) {
  Bytes b;
  for (std::uint32_t i = 1; i <= Core::File::kMaxObjectDepth + 10; ++i) {
    Append(b, {1});
    AppendName(b, "HalvexTest::Link");
    AppendU32(b, i);
  }
  Core::MemoryFile file = FileOf(b);
  Core::SmartPtr<Core::Object> top = file.ReadObject();
  EXPECT_TRUE(file.Failed());
}

TEST(ObjectStream, ReadCountChecksWhatRemains) {
  Bytes b;
  AppendU32(b, 3);
  Append(b, {1, 2, 3, 4, 5, 6});
  Core::MemoryFile ok = FileOf(b);
  EXPECT_EQ(ok.ReadCount(10, 2), 3u);
  EXPECT_FALSE(ok.Failed());

  Core::MemoryFile tooMany = FileOf(b);
  EXPECT_EQ(tooMany.ReadCount(10, 4), 0u);  // 12 bytes claimed, 6 there
  EXPECT_TRUE(tooMany.Failed());

  Core::MemoryFile overMax = FileOf(b);
  EXPECT_EQ(overMax.ReadCount(2, 1), 0u);
  EXPECT_TRUE(overMax.Failed());
}

TEST(MemoryFile, ReadingPastTheEndZeroFillsAndFails) {
  const std::uint8_t data[] = {1, 2};
  Core::MemoryFile file(data, 2);
  std::uint8_t out[4] = {9, 9, 9, 9};
  file.Read(out, 4);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
  EXPECT_TRUE(file.Failed());
}

TEST(DiskFile, RoundTripsAndRestartsIdsOnReopen) {
  const std::string path = TempPath("halvex_diskfile");
  Core::SmartPtr<Leaf> leaf = new Leaf(77);
  {
    Core::DiskFile file(Core::String(path.c_str()), Core::DiskFile::kWrite);
    ASSERT_FALSE(file.HasError());
    file.WriteObject(leaf.Get());
    file.Close();
    file.Open(Core::String(path.c_str()), Core::DiskFile::kWrite);
    file.WriteObject(leaf.Get());  // a fresh stream: body again, id 1
  }
  Core::DiskFile reader(Core::String(path.c_str()), Core::DiskFile::kRead);
  ASSERT_FALSE(reader.HasError());
  Core::SmartPtr<Leaf> copy = reader.ReadObjectAs<Leaf>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->value, 77u);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(reader.ReadObject(), nullptr);
  EXPECT_TRUE(reader.HasError());
  std::remove(path.c_str());
}

TEST(DiskFile, AReopenedFileReadsAfreshAfterAFailedRead) {
  const std::string path = TempPath("halvex_diskfile_reread");
  Core::SmartPtr<Leaf> leaf = new Leaf(41);
  {
    Core::DiskFile file(Core::String(path.c_str()), Core::DiskFile::kWrite);
    file.WriteObject(leaf.Get());
  }
  Core::DiskFile reader(Core::String(path.c_str()), Core::DiskFile::kRead);
  ASSERT_TRUE(reader.ReadObjectAs<Leaf>());
  EXPECT_EQ(reader.ReadObject(), nullptr);  // past the end: the stream fails
  ASSERT_TRUE(reader.Failed());
  reader.Close();
  reader.Open(Core::String(path.c_str()), Core::DiskFile::kRead);
  EXPECT_FALSE(reader.Failed());
  Core::SmartPtr<Leaf> again = reader.ReadObjectAs<Leaf>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->value, 41u);
  std::remove(path.c_str());
}

TEST(DiskFile, MissingFilesAndBadModesReportErrors) {
  Core::DiskFile missing(Core::String("/nonexistent/halvex/file"), Core::DiskFile::kRead);
  EXPECT_TRUE(missing.HasError());
  std::uint8_t byte = 5;
  missing.Read(&byte, 1);
  EXPECT_EQ(byte, 0);
  EXPECT_TRUE(missing.Failed());

  Core::DiskFile badMode(Core::String(TempPath("halvex_mode").c_str()), 7);
  EXPECT_TRUE(badMode.HasError());
}

TEST(ObjectStream, AnObjectOfTheWrongKindIsNeitherLoadedNorLeaked) {
  Core::SmartPtr<Leaf> leaf = new Leaf(1);
  Core::MemoryFile file;
  file.WriteObject(leaf.Get());
  const int before = Leaf::liveCount;
  Core::MemoryFile reader = FileOf(file.Bytes());
  EXPECT_EQ(reader.ReadObjectAs<Link>(), nullptr);
  EXPECT_EQ(Leaf::liveCount, before);
  EXPECT_EQ(reader.Remaining(), 4u);  // the body was not read
}

TEST(ObjectStream, AReferenceToAnObjectDestroyedMeanwhileFailsTheRead) {
  // Two records of one leaf: the reader's caller drops the first copy
  // before the back-reference arrives, so the id names nothing any more.
  Core::SmartPtr<Leaf> leaf = new Leaf(5);
  Core::MemoryFile writer;
  writer.WriteObject(leaf.Get());
  writer.WriteObject(leaf.Get());
  Core::MemoryFile reader = FileOf(writer.Bytes());
  {
    Core::SmartPtr<Leaf> first = reader.ReadObjectAs<Leaf>();
    ASSERT_TRUE(first);
  }
  EXPECT_EQ(reader.ReadObject(), nullptr);
  EXPECT_TRUE(reader.Failed());
}

TEST(ObjectStream, AnObjectDestroyedMeanwhileIsWrittenAfreshNotAsAStaleId) {
  Core::MemoryFile file;
  {
    Core::SmartPtr<Leaf> gone = new Leaf(1);
    file.WriteObject(gone.Get());
  }
  // A new object may take the freed block; it must get a body and id 2.
  Core::SmartPtr<Leaf> next = new Leaf(2);
  file.WriteObject(next.Get());
  Core::MemoryFile reader = FileOf(file.Bytes());
  Core::SmartPtr<Leaf> a = reader.ReadObjectAs<Leaf>();
  Core::SmartPtr<Leaf> b = reader.ReadObjectAs<Leaf>();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(b->value, 2u);
}

namespace {

// A stream of many leaves, every fifth one written twice (a back-reference),
// enough objects for the object table to grow several times.
void WriteLeaves(Core::File& file, const std::vector<Core::SmartPtr<Leaf>>& leaves) {
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    file.WriteObject(leaves[i].Get());
    if (i % 5 == 0) file.WriteObject(leaves[i / 2].Get());
  }
}

std::vector<Core::SmartPtr<Leaf>> MakeLeaves(std::uint32_t count) {
  std::vector<Core::SmartPtr<Leaf>> leaves;
  for (std::uint32_t i = 0; i < count; ++i) leaves.emplace_back(new Leaf(i * 3));
  return leaves;
}

}  // namespace

TEST(MemoryFile, AReusedOrReservedFileWritesAndReadsLikeAFreshOne) {
  const auto leaves = MakeLeaves(1500);
  const auto others = MakeLeaves(40);
  Core::MemoryFile fresh;
  WriteLeaves(fresh, leaves);
  const Bytes expected = fresh.Bytes();

  Core::MemoryFile reserved;
  reserved.Reserve(static_cast<std::uint32_t>(expected.size()));
  reserved.ReserveObjects(1500);
  WriteLeaves(reserved, leaves);
  EXPECT_EQ(reserved.Bytes(), expected);

  // A file that held another stream (sharing some objects) starts over.
  Core::MemoryFile reused;
  WriteLeaves(reused, others);
  reused.WriteObject(leaves[7].Get());
  reused.Clear();
  WriteLeaves(reused, leaves);
  EXPECT_EQ(reused.Bytes(), expected);

  // A reader that failed on a truncated stream reads the whole one after
  // Assign, with ids from 1 again.
  Core::MemoryFile reader(expected.data(), 40);
  while (reader.ReadObject()) {
  }
  ASSERT_TRUE(reader.Failed());
  reader.Assign(expected.data(), static_cast<std::uint32_t>(expected.size()));
  EXPECT_FALSE(reader.Failed());
  std::vector<Core::SmartPtr<Core::Object>> read;
  for (int i = 0; i < 1500 + 300; ++i) read.emplace_back(reader.ReadObject());
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(static_cast<Leaf*>(read[1].Get()), static_cast<Leaf*>(read[0].Get()));  // leaf 0 twice
  EXPECT_EQ(static_cast<Leaf*>(read.back().Get())->value, 1499u * 3);
}

TEST(ObjectStream, DestroyingManyObjectsForgetsExactlyThoseObjects) {
  // Every third of 2000 leaves goes after the first pass; in a second pass
  // every survivor must still be a back-reference (no body), and a new
  // object, possibly at a freed address, gets a body and a fresh id.
  auto leaves = MakeLeaves(2000);
  Core::MemoryFile file;
  for (const auto& leaf : leaves) file.WriteObject(leaf.Get());
  for (std::size_t i = 0; i < leaves.size(); i += 3) leaves[i].Reset();
  const std::size_t firstPass = file.Bytes().size();
  std::size_t survivors = 0;
  for (const auto& leaf : leaves) {
    if (!leaf) continue;
    file.WriteObject(leaf.Get());
    ++survivors;
  }
  const std::size_t reference = 1 + 4 + std::string("HalvexTest::Leaf").size() + 4;
  EXPECT_EQ(file.Bytes().size() - firstPass, survivors * reference);
  Core::SmartPtr<Leaf> late = new Leaf(9);
  file.WriteObject(late.Get());
  EXPECT_EQ(file.Bytes().size() - firstPass - survivors * reference, reference + 4);
  Bytes tail(file.Bytes().end() - 8, file.Bytes().end());
  Bytes expectedTail;
  AppendU32(expectedTail, 2001);
  AppendU32(expectedTail, 9);
  EXPECT_EQ(tail, expectedTail);
}

TEST(ObjectStream, IdsOutOfOrderStillNameTheirObjects) {
  // Ids need not follow the table's order: 2, 1 and 9, then references to
  // each, read by a fresh reader and by one that has written objects of its
  // own (whose ids are not the stream's).
  Bytes b;
  const std::uint32_t ids[] = {2, 1, 9};
  for (std::uint32_t i = 0; i < 3; ++i) {
    Append(b, {1});
    AppendName(b, "HalvexTest::Leaf");
    AppendU32(b, ids[i]);
    AppendU32(b, 10 * (i + 1));
  }
  for (std::uint32_t id : {1u, 2u, 9u}) {
    Append(b, {1});
    AppendName(b, "HalvexTest::Leaf");
    AppendU32(b, id);
  }
  Core::SmartPtr<Leaf> written[2] = {new Leaf(1), new Leaf(2)};
  for (bool writesFirst : {false, true}) {
    SCOPED_TRACE(writesFirst);
    Core::MemoryFile file;
    if (writesFirst) {
      for (const auto& leaf : written) file.WriteObject(leaf.Get());
    }
    file.Write(b.data(), static_cast<std::uint32_t>(b.size()));
    if (writesFirst) {
      Bytes skip(file.Bytes().size() - b.size());
      file.Read(skip.data(), static_cast<std::uint32_t>(skip.size()));
    }
    std::vector<Core::SmartPtr<Leaf>> read;
    for (int i = 0; i < 6; ++i) read.emplace_back(file.ReadObjectAs<Leaf>());
    ASSERT_FALSE(file.Failed());
    EXPECT_EQ(read[0]->value, 10u);
    EXPECT_EQ(read[3].Get(), read[1].Get());  // id 1
    EXPECT_EQ(read[4].Get(), read[0].Get());  // id 2
    EXPECT_EQ(read[5].Get(), read[2].Get());  // id 9
    for (const auto& leaf : read) EXPECT_NE(leaf.Get(), written[0].Get());
  }
}

TEST(MemoryFile, ANewFileAfterEndedOnesStartsItsOwnGraph) {
  // Files that end leave their storage to the next file on the thread; the
  // next stream must still give every object a body and ids from 1, and a
  // reader must not find objects or ids of a reader that has ended.
  const auto leaves = MakeLeaves(3000);  // well past the byte buffer kept
  Bytes expected;
  {
    Core::MemoryFile first;
    WriteLeaves(first, leaves);
    expected = first.Bytes();
  }
  const auto others = MakeLeaves(50);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Core::MemoryFile file;
    Core::MemoryFile alongside;  // alive at the same time: its own storage
    WriteLeaves(alongside, others);
    WriteLeaves(file, leaves);
    EXPECT_EQ(file.Bytes(), expected);
    if (round == 1) {
      Core::MemoryFile small;
      small.WriteObject(leaves[0].Get());
    }
  }

  // Ids out of order (read through the id map), then a reader of another
  // stream using the same ids for new objects.
  Bytes outOfOrder;
  for (std::uint32_t id : {9u, 4u}) {
    Append(outOfOrder, {1});
    AppendName(outOfOrder, "HalvexTest::Leaf");
    AppendU32(outOfOrder, id);
    AppendU32(outOfOrder, id * 10);
  }
  Bytes again;
  Append(again, {1});
  AppendName(again, "HalvexTest::Leaf");
  AppendU32(again, 9);
  AppendU32(again, 77);
  Append(again, {1});
  AppendName(again, "HalvexTest::Leaf");
  AppendU32(again, 9);
  std::vector<Core::SmartPtr<Leaf>> kept;
  for (const Bytes* stream : {&expected, &outOfOrder}) {
    Core::MemoryFile reader = FileOf(*stream);
    while (reader.Remaining() > 0) kept.emplace_back(static_cast<Leaf*>(reader.ReadObject()));
    ASSERT_FALSE(reader.Failed());
    ASSERT_TRUE(kept.back());
  }
  Core::MemoryFile reader = FileOf(again);
  Core::SmartPtr<Leaf> fresh = reader.ReadObjectAs<Leaf>();
  Core::SmartPtr<Leaf> reference = reader.ReadObjectAs<Leaf>();
  ASSERT_TRUE(fresh && reference);
  EXPECT_EQ(fresh->value, 77u);
  EXPECT_EQ(reference.Get(), fresh.Get());
  for (const auto& leaf : kept) EXPECT_NE(leaf.Get(), fresh.Get());
}

TEST(MemoryFile, BytesOfTheFileItselfAreAppendedWhileItGrows) {
  Core::MemoryFile file;
  Bytes expected;
  for (int i = 0; i < 100; ++i) {
    const auto byte = static_cast<std::uint8_t>(i * 7);
    file.Write(&byte, 1);
    expected.push_back(byte);
  }
  for (int doubling = 0; doubling < 12; ++doubling) {
    const Bytes before = expected;
    expected.insert(expected.end(), before.begin(), before.end());
    file.Write(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
  }
  EXPECT_EQ(file.Bytes(), expected);
}

TEST(IndexMap, AgreesWithAPlainMapThroughInsertsErasesAndClears) {
  // Keys that collide in their home slots (multiples of a large power of
  // two) and spread ones, erased in runs and cleared many times over.
  Core::Internal::IndexMap map;
  std::unordered_map<std::uint64_t, std::size_t> plain;
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  };
  for (int step = 0; step < 40000; ++step) {
    const std::uint64_t r = next();
    const std::uint64_t key = (r % 2) ? (r % 300) << 40 : r % 3000;
    switch (next() % 16) {
      case 0:
        if (next() % 50 == 0) {
          map.Clear();
          plain.clear();
        }
        break;
      case 1: case 2: case 3: case 4: case 5:
        map.Erase(key);
        plain.erase(key);
        break;
      default:
        map.Insert(key, static_cast<std::size_t>(step));
        plain.emplace(key, static_cast<std::size_t>(step));
        break;
    }
    const auto found = plain.find(key);
    ASSERT_EQ(map.Find(key), found == plain.end() ? Core::Internal::IndexMap::kAbsent : found->second) << step;
    ASSERT_EQ(map.Size(), plain.size()) << step;
  }
  for (const auto& [key, index] : plain) EXPECT_EQ(map.Find(key), index);
}

namespace {

// Without counters of its own, so that threads may make them freely.
class Counted : public Core::Object {
  HVX_DECLARE_CLASS(Counted)
public:
  void Save(Core::File& file) override { Core::WriteU32(file, value); }
  void Load(Core::File& file) override { value = Core::ReadU32(file); }
  std::uint32_t value = 0;
};
HVX_REGISTER_CLASS(Counted, "HalvexTest::Counted")

}  // namespace

TEST(ObjectStream, StreamsOnSeveralThreadsAtOnceAndOneAfterAnotherAgree) {
  // Storage that ended streams leave behind is shared by the process: a
  // stream must never get storage another live stream holds, and a
  // thread's first stream must write and read what any other does.
  std::vector<Core::SmartPtr<Counted>> objects;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    objects.emplace_back(new Counted());
    objects.back()->value = i * 7;
  }
  auto write = [&objects](Core::MemoryFile& file) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      file.WriteObject(objects[i].Get());
      if (i % 3 == 0) file.WriteObject(objects[i / 2].Get());
    }
  };
  Bytes expected;
  {
    Core::MemoryFile file;
    write(file);
    expected = file.Bytes();
  }
  std::atomic<int> mismatches{0};
  auto streams = [&] {
    for (int round = 0; round < 6; ++round) {
      Core::MemoryFile file;
      write(file);
      if (file.Bytes() != expected) ++mismatches;
      Core::MemoryFile reader = FileOf(expected);
      std::vector<Core::SmartPtr<Core::Object>> read;
      while (reader.Remaining() > 0) read.emplace_back(reader.ReadObject());
      const auto* last = dynamic_cast<Counted*>(read.back().Get());
      if (reader.Failed() || read.size() != 4000 || read[1].Get() != read[0].Get() || !last ||
          last->value != 2999 * 7) {
        ++mismatches;
      }
    }
  };
  for (int threadsAtOnce : {1, 4}) {
    SCOPED_TRACE(threadsAtOnce);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadsAtOnce; ++t) threads.emplace_back(streams);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
  }
}

TEST(DiskFile, StreamsLongerThanItsBufferRoundTripWhateverTheSizeOfEachWrite) {
  // Blocks on both sides of the file's own buffer size, among small fields
  // and objects, read back as they were written and past the end.
  const std::string path = TempPath("halvex_diskfile_blocks");
  const auto leaves = MakeLeaves(2500);
  for (std::uint32_t block : {1u, 4095u, 32767u, 32768u, 100000u}) {
    SCOPED_TRACE(block);
    Bytes raw(block);
    for (std::uint32_t i = 0; i < block; ++i) raw[i] = static_cast<std::uint8_t>(i * 31 + block);
    Core::MemoryFile inMemory;
    {
      Core::DiskFile file(Core::String(path.c_str()), Core::DiskFile::kWrite);
      for (Core::File* out : {static_cast<Core::File*>(&file), static_cast<Core::File*>(&inMemory)}) {
        Core::WriteU8(*out, 9);
        out->Write(raw.data(), block);
        WriteLeaves(*out, leaves);
        out->Write(raw.data(), block);
        Core::WriteU32(*out, 0xDEADBEEF);
      }
      EXPECT_FALSE(file.HasError());
    }
    Core::DiskFile reader(Core::String(path.c_str()), Core::DiskFile::kRead);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(reader.Remaining(), inMemory.Bytes().size());
    EXPECT_EQ(Core::ReadU8(reader), 9);
    Bytes back(block);
    reader.Read(back.data(), block);
    EXPECT_EQ(back, raw);
    std::vector<Core::SmartPtr<Core::Object>> read;
    for (int i = 0; i < 2500 + 500; ++i) read.emplace_back(reader.ReadObject());
    EXPECT_EQ(static_cast<Leaf*>(read.back().Get())->value, 2499u * 3);
    std::fill(back.begin(), back.end(), 0);
    reader.Read(back.data(), block);
    EXPECT_EQ(back, raw);
    EXPECT_EQ(Core::ReadU32(reader), 0xDEADBEEFu);
    EXPECT_FALSE(reader.Failed());
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.Remaining(), 0u);
    std::uint8_t past[3] = {5, 5, 5};
    reader.Read(past, 3);
    EXPECT_EQ(past[0] | past[1] | past[2], 0);
    EXPECT_TRUE(reader.Failed());
    EXPECT_TRUE(reader.HasError());
  }
  std::remove(path.c_str());
}
