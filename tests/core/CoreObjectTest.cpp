/*
 * Checks creation of objects by class name, reference counting through the smart pointer, and the
 * count a copied object starts with. The tests read results from two places: the count inside an
 * object, and the static live counters, which show when objects are destroyed. Those counters
 * outlast a single test, so tests compare them with a value taken at the start, not with zero.
 */
#include <gtest/gtest.h>

#include "core/Core_Object.h"
#include "tests/core/CoreClassesSupport.h"

using HalvexTest::Leaf;
using HalvexTest::Link;

TEST(ClassRegistry, CreatesRegisteredClassesOnlyByExactName) {
  Core::SmartPtr<Core::Object> root = Core::CreateObject("Object");
  ASSERT_TRUE(root);
  EXPECT_STREQ(root->GetClassName(), "Object");
  EXPECT_EQ(root->GetReferenceCount(), 1u);

  Core::SmartPtr<Core::Object> leaf = Core::CreateObject("HalvexTest::Leaf");
  ASSERT_TRUE(leaf);
  EXPECT_NE(dynamic_cast<Leaf*>(leaf.Get()), nullptr);

  const std::size_t before = Core::GetClassRegistry().Size();
  // Near misses of registered names: other case, a trailing space, a missing last letter. Lookup
  // must neither normalise a name nor accept a prefix.
  for (const char* name : {"NoSuchClass", "object", "halvextest::leaf", "HalvexTest::Leaf ", "", "HalvexTest::Lea"}) {
    EXPECT_EQ(Core::CreateObject(name), nullptr) << name;
    EXPECT_EQ(Core::CreateObject(name), nullptr) << name;  // and again: nothing was entered
  }
  EXPECT_EQ(Core::CreateObject(nullptr), nullptr);
  EXPECT_EQ(Core::GetClassRegistry().Size(), before);
}

TEST(ClassRegistry, FirstRegistrationOfANameWins) {
  // This factory returns null, so if the second registration replaced the first, the creation
  // below would yield an empty pointer.
  Core::ClassRegistration duplicate("HalvexTest::Leaf", []() -> Core::Object* { return nullptr; });
  Core::SmartPtr<Core::Object> leaf = Core::CreateObject("HalvexTest::Leaf");
  EXPECT_TRUE(leaf);
}

TEST(SmartPtr, CountsFollowCopiesAssignmentsAndReleases) {
  const int live = Leaf::liveCount;
  {
    Core::SmartPtr<Leaf> a = new Leaf(1);
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    Core::SmartPtr<Leaf> b = a;
    EXPECT_EQ(a->GetReferenceCount(), 2u);
    b = a;  // same object: nothing changes
    EXPECT_EQ(a->GetReferenceCount(), 2u);
    Core::SmartPtr<Leaf>& alias = a;
    a = alias;  // self-assignment through another name
    EXPECT_EQ(a->GetReferenceCount(), 2u);
    b.Reset();
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    Core::SmartPtr<Core::Object> moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->GetReferenceCount(), 1u);
  }
  EXPECT_EQ(Leaf::liveCount, live);
}

TEST(SmartPtr, AssigningRaisesTheNewObjectBeforeReleasingTheOld) {
  // B is kept alive only by A. Pointing A's only reference at B must leave B
  // alive and delete A.
  const int leaves = Leaf::liveCount;
  const int links = Link::liveCount;
  Core::SmartPtr<Core::Object> holder = new Link();
  static_cast<Link*>(holder.Get())->first = new Leaf(9);
  Core::Object* b = static_cast<Link*>(holder.Get())->first.Get();
  // The leaf's count goes from 1 to 2 as holder takes it, then back to 1 when the deleted Link
  // drops its reference. With the release first, the leaf would die with the Link and b would
  // dangle.
  holder = b;
  EXPECT_EQ(Link::liveCount, links);
  ASSERT_EQ(Leaf::liveCount, leaves + 1);
  EXPECT_EQ(static_cast<Leaf*>(holder.Get())->value, 9u);
  EXPECT_EQ(holder->GetReferenceCount(), 1u);
}

TEST(Object, CopiesAndClonesStartUnshared) {
  Leaf original(3);
  original.AddReference();
  original.AddReference();
  Leaf copy(original);
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  EXPECT_EQ(copy.value, 3u);

  Core::Object root;
  Core::SmartPtr<Core::Object> clone = root.Clone();
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.Get(), &root);
  EXPECT_STREQ(clone->GetClassName(), "Object");
  EXPECT_EQ(clone->GetReferenceCount(), 1u);
}
