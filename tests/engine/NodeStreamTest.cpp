/*
 * Checks how node trees are written to a stream and read back, and how loading copes with damaged
 * input. The round-trip tests write real nodes through a MemoryFile and compare the copy field by
 * field or byte by byte. The others assemble streams with StreamBuilder, whose calls must follow
 * the order of the format: reference header, matrix, parent, flags and name, then a group's child
 * count and children. Failed loads are judged by Failed() and by the target keeping its former
 * state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/engine/RecordingRendererSupport.h"

namespace {

using Core::SmartPtr;
using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;
using Bytes = std::vector<std::uint8_t>;

Bytes Written(Core::Object* object) {
  Core::MemoryFile file;
  file.WriteObject(object);
  return file.Bytes();
}

Core::MemoryFile Reader(const Bytes& bytes) {
  return Core::MemoryFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Hand-built streams: object headers and node bodies.
struct StreamBuilder {
  Bytes b;
  void U8(std::uint8_t v) { b.push_back(v); }
  // Little-endian, least significant byte first: 5 becomes 05 00 00 00.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The length goes in front and there is no terminating zero.
  void Str(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  // A marker byte of 1, the class name and the object's id. The body follows where an id appears
  // for the first time; a later header with the same id stands alone and points back to that
  // object.
  void Ref(const std::string& cls, std::uint32_t id) {
    U8(1);
    Str(cls);
    U32(id);
  }
  void Null() { U8(0); }
  // Transformation, then the parent (the caller writes it), then flags and
  // name.
  void Matrix() {
    // Sixteen floats written by their bit patterns, 64 bytes in all.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (float f : identity) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      U32(bits);
    }
  }
  void FlagsAndName(const std::string& name) {
    // Five flag bytes, all set.
    for (int i = 0; i < 5; ++i) U8(1);
    Str(name);
  }
};

TEST(NodeStream, TreesRoundTrip) {
  SmartPtr<TransformationGroup> root = new TransformationGroup();
  root->SetTransformation(Math::TranslationMatrix(1, 2, 3));
  root->hudObject = 1;
  root->visible = 0;
  SmartPtr<Group> group = new Group();
  SmartPtr<Node> leaf = new Node();
  // Set directly and never followed by an update, so the value found in the copy must come from
  // the stream.
  leaf->SetWorldTransformation(Math::ScaleMatrix(2, 3, 4));
  root->AddChild(group);
  group->AddChild(leaf);
  root->SetName("root");
  leaf->SetName("leaf");

  Core::MemoryFile in = Reader(Written(root.Get()));
  SmartPtr<TransformationGroup> copy = in.ReadObjectAs<TransformationGroup>();
  ASSERT_FALSE(in.Failed());
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy->GetLocalTransformation(), Math::TranslationMatrix(1, 2, 3));
  EXPECT_EQ(copy->GetName(), "root");
  EXPECT_EQ(copy->hudObject, 1);
  EXPECT_EQ(copy->visible, 0);
  EXPECT_EQ(copy->GetParent(), nullptr);
  ASSERT_EQ(copy->GetChildCount(), 1u);
  auto* copiedGroup = dynamic_cast<Group*>(copy->GetChild(0).Get());
  ASSERT_NE(copiedGroup, nullptr);
  EXPECT_EQ(copiedGroup->GetParent(), copy.Get());
  ASSERT_EQ(copiedGroup->GetChildCount(), 1u);
  EXPECT_EQ(copiedGroup->GetChild(0)->GetName(), "leaf");
  EXPECT_EQ(copiedGroup->GetChild(0)->WorldTransformation(), Math::ScaleMatrix(2, 3, 4));
  EXPECT_EQ(copiedGroup->GetChild(0)->GetParent(), copiedGroup);
  // Written again, the copy gives the same bytes.
  EXPECT_EQ(Written(copy.Get()), Written(root.Get()));
}

TEST(NodeStream, UnregisteredNodeKindsComeBackAsPlainNodes) {
  SmartPtr<Node> kinds[] = {new Engine::Camera(45, 0.1f, 100), new Engine::Circle(5, 90), new Engine::Lines()};
  for (auto& node : kinds) {
    // These kinds report the class name of their base, and that is the name under which they are
    // written.
    EXPECT_STREQ(node->GetClassName(), "Engine::Node");
    Core::MemoryFile in = Reader(Written(node.Get()));
    SmartPtr<Core::Object> copy = in.ReadObject();
    ASSERT_FALSE(in.Failed());
    const Core::Object& object = *copy;
    // Compares the exact dynamic type; a dynamic_cast to Node would accept a Camera as well.
    EXPECT_EQ(typeid(object), typeid(Node));
  }
}

TEST(NodeStream, ASceneGraphIsWrittenAsAnEmptyGroup) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  SmartPtr<Node> child = new Node();
  scene.AddChild(child);
  // A node's parent reference pulls its scene graph into the stream.
  Core::MemoryFile in = Reader(Written(child.Get()));
  SmartPtr<Node> copy = in.ReadObjectAs<Node>();
  ASSERT_FALSE(in.Failed());
  ASSERT_NE(copy->GetParent(), nullptr);
  auto* parent = dynamic_cast<Group*>(copy->GetParent());
  ASSERT_NE(parent, nullptr);
  // The child was in the scene's list, but the parent that comes back lists nothing.
  EXPECT_EQ(parent->GetChildCount(), 0u);
  EXPECT_EQ(in.Remaining(), 0u);
  delete parent;  // owned by nobody in the stream's graph
}

TEST(NodeStream, ChildCountsOfZeroOrLessReadNothingMore) {
  // Read as signed 32-bit numbers the last two are -1 and the lowest value there is, -2147483648.
  for (std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
    StreamBuilder s;
    s.Ref("Engine::Group", 1);
    s.Matrix();
    s.Null();
    s.FlagsAndName("g");
    s.U32(count);
    Core::MemoryFile in = Reader(s.b);
    SmartPtr<Group> group = in.ReadObjectAs<Group>();
    EXPECT_FALSE(in.Failed());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetChildCount(), 0u);
  }
}

// Each stream holds a group (id 1) whose child list is broken in one way.
struct BadCase {
  const char* name;
  void (*children)(StreamBuilder&);
};

// The parent is given as a bare header, so parentId has to name a group whose own header is
// already in the stream.
void ChildNode(StreamBuilder& s, std::uint32_t id, std::uint32_t parentId) {
  s.Ref("Engine::Node", id);
  s.Matrix();
  s.Ref("Engine::Group", parentId);
  s.FlagsAndName("n");
}

// The functions write what follows the name of group 1, starting with the child count. 0x7FFFFFFF
// is the largest positive signed count, so it does not fall under the zero-or-less rule.
const BadCase kBadCases[] = {
    {"count beyond the bytes left", [](StreamBuilder& s) { s.U32(1000); }},
    {"count beyond the sane maximum", [](StreamBuilder& s) { s.U32(0x7FFFFFFF); }},
    {"truncated child",
     [](StreamBuilder& s) {
       s.U32(1);
       s.Ref("Engine::Node", 2);
       // Stops where the child's parent, flags and name should come.
       s.Matrix();
     }},
    {"child of another class",
     [](StreamBuilder& s) {
       // The count is right and the header is whole; what is wrong is that the object cannot be a
       // child node.
       s.U32(1);
       s.Ref("Object", 2);
     }},
    {"unknown class",
     [](StreamBuilder& s) {
       s.U32(1);
       s.Ref("Engine::NoSuchNode", 2);
     }},
    {"the group as its own child",
     [](StreamBuilder& s) {
       s.U32(1);
       s.Ref("Engine::Group", 1);
     }},
    {"a child listed twice",
     [](StreamBuilder& s) {
       s.U32(2);
       ChildNode(s, 2, 1);
       // Refers back to the node just read, so the same child would be added a second time.
       s.Ref("Engine::Node", 2);
     }},
    {"a child that hangs in another group",
     [](StreamBuilder& s) {
       s.U32(2);
       // A group (id 2) with one child (id 3); then that child again here.
       s.Ref("Engine::Group", 2);
       s.Matrix();
       s.Ref("Engine::Group", 1);
       s.FlagsAndName("inner");
       s.U32(1);
       ChildNode(s, 3, 2);
       s.Ref("Engine::Node", 3);
     }},
    {"a child holding the group below it",
     [](StreamBuilder& s) {
       // Child group 2 names group 1 as its parent and lists group 1: a cycle.
       s.U32(1);
       // Group 2 is new and needs its full body; the last header refers back to group 1, which is
       // still being read.
       s.Ref("Engine::Group", 2);
       s.Matrix();
       s.Ref("Engine::Group", 1);
       s.FlagsAndName("loop");
       s.U32(1);
       s.Ref("Engine::Group", 1);
     }},
};

TEST(NodeStream, BadChildListsFailAndLeaveTheGroupAsItWas) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.name);
    StreamBuilder s;
    // The group's fields come before its children, so they are valid and already read when the
    // child list fails.
    s.Matrix();
    s.Null();
    s.FlagsAndName("loaded");
    c.children(s);
    // Read straight into a live group: a failure must not change it. The
    // object table knows it as id 1, as if the header had just been read.
    StreamBuilder whole;
    whole.Ref("Engine::Group", 1);
    whole.b.insert(whole.b.end(), s.b.begin(), s.b.end());
    Core::MemoryFile in = Reader(whole.b);
    SmartPtr<Group> group = in.ReadObjectAs<Group>();
    EXPECT_TRUE(in.Failed());
    // The reader may hand back no object after a failure; if it does return one, it must look
    // newly made.
    if (group) {
      EXPECT_EQ(group->GetChildCount(), 0u);
      // The stream holds the name "loaded", so an empty name shows that the fields were not
      // applied ahead of the children.
      EXPECT_EQ(group->GetName(), "");
      group->Update(0.0f);  // finite: no cycle was built
    }
  }
}

TEST(NodeStream, AFailedLoadKeepsTheNodesFields) {
  SmartPtr<TransformationGroup> group = new TransformationGroup();
  group->SetTransformation(Math::TranslationMatrix(4, 4, 4));
  group->AddChild(new Node());
  Core::MemoryFile source = Reader(Written(group.Get()));
  Bytes bytes = source.Bytes();
  // Every cut of a valid stream fails cleanly.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    Core::MemoryFile in = Reader(part);
    SmartPtr<Core::Object> loaded = in.ReadObject();
    EXPECT_TRUE(in.Failed()) << cut;
  }
  // Loading a body whose child count runs past the end into a live group
  // changes nothing.
  SmartPtr<TransformationGroup> live = new TransformationGroup();
  live->SetTransformation(Math::TranslationMatrix(9, 9, 9));
  SmartPtr<Node> keep = new Node();
  live->AddChild(keep);
  StreamBuilder body;
  body.Matrix();
  body.Null();
  body.FlagsAndName("other");
  // Announces five children with no bytes after it.
  body.U32(5);
  Core::MemoryFile in = Reader(body.b);
  // Load() is called on the node itself, so the body starts at the matrix without a reference
  // header.
  live->Load(in);
  EXPECT_TRUE(in.Failed());
  // The stream's identity matrix and its name "other" were readable, yet neither may replace what
  // the group had.
  EXPECT_EQ(*live->GetLocalTransformation(), Math::TranslationMatrix(9, 9, 9));
  EXPECT_EQ(live->GetName(), "");
  ASSERT_EQ(live->GetChildCount(), 1u);
  EXPECT_EQ(live->GetChild(0).Get(), keep.Get());
}

}  // namespace
