// Cameras as the sound listener, viewports' rectangles and saved form, and
// the level's viewport list, without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "input/Input_Keyboard.h"
#include "math/Math_Vector3D.h"
#include "pal/PAL_KeyMap.h"
#include "tests/input/FakeInputSourceSupport.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

using Halvex::Camera;
using Halvex::Viewport;

// Checks the listener, viewport and level rules through public calls, sending objects through
// in-memory files where their saved form matters. The active listener is static state shared by
// all cameras: the first camera built takes the role when nobody has it, so a camera left holding
// it would change the next test. SetUp therefore asserts that the role is free, and the tests
// release their listener before they end. Viewport records are tested both as the engine writes
// them and as bytes put together by hand, which allows values that Save would not produce.
class CameraTest : public HalvexTest::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(Camera::GetActiveListener(), nullptr);
  }

  // Writes the object with WriteObject and reads it back from a second file over the same bytes,
  // so out has to live until the read is done. A failed read is only an EXPECT here, so callers
  // check the returned pointer before using it.
  template <class T>
  static Core::SmartPtr<T> RoundTrip(T* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    Core::SmartPtr<T> loaded = in.ReadObjectAs<T>();
    EXPECT_FALSE(in.Failed());
    return loaded;
  }
};

TEST_F(CameraTest, TheFirstCameraBuiltIsTheListenerUntilItIsReleased) {
  Core::SmartPtr<Camera> first = new Camera(60.0f);
  Core::SmartPtr<Camera> second = new Camera(45.0f);
  EXPECT_TRUE(first->IsActiveListener());
  EXPECT_FALSE(second->IsActiveListener());
  EXPECT_EQ(first->GetEngineCamera()->GetParent(), first->GetNode());
  EXPECT_EQ(first->GetEngineCamera()->GetFOV(), 60.0f);

  // The role moves at once, although first has not been released.
  second->MakeActiveListener();
  EXPECT_EQ(Camera::GetActiveListener(), second.Get());
  first->ReleaseResources();  // not the listener: nothing changes
  EXPECT_EQ(Camera::GetActiveListener(), second.Get());

  second->ReleaseResources();
  EXPECT_EQ(Camera::GetActiveListener(), nullptr);
  // The values are not zero, so a call that returned false but still cleared the vector would
  // show.
  Math::Vector3D where(1, 2, 3);
  EXPECT_FALSE(Camera::GetListenerPosition(where));
  EXPECT_EQ(where.x, 1.0f);  // left as it was

  // A camera destroyed without a release lets go of the listener too.
  Core::SmartPtr<Camera> third = new Camera(45.0f);
  EXPECT_TRUE(third->IsActiveListener());
  // This drops the test's reference with no ReleaseResources before it, so the destructor itself
  // has to clear the static listener. Otherwise GetActiveListener would return a pointer to a dead
  // camera.
  third.Reset();
  EXPECT_EQ(Camera::GetActiveListener(), nullptr);
}

TEST_F(CameraTest, TheListenerHearsFromItsLayersDepthOrFromZeroOutsideAnyLayer) {
  Core::SmartPtr<Camera> camera = new Camera(45.0f);
  camera->SetPosition(30, -4);
  Math::Vector3D where;
  ASSERT_TRUE(Camera::GetListenerPosition(where));
  EXPECT_EQ(where.x, 30.0f);
  EXPECT_EQ(where.y, -4.0f);
  EXPECT_EQ(where.z, 0.0f);  // no layer
  EXPECT_EQ(Camera::GetListenerDepth(), 0.0f);

  Halvex::Layer& layer = MakeLayer();
  layer.SetZOrder(7.5f);
  layer.AddGameObject(camera.Get());
  // The layer runs one update before the test relies on the camera being in it. From then on the
  // listener's z is the layer's z order, 7.5, in place of 0.
  layer.InternalUpdate(0.01f);
  ASSERT_EQ(camera->GetLayer(), &layer);
  ASSERT_TRUE(Camera::GetListenerPosition(where));
  EXPECT_EQ(where.z, 7.5f);
  EXPECT_EQ(Camera::GetListenerDepth(), 7.5f);
  camera->ReleaseResources();
}

TEST_F(CameraTest, FieldOfViewSurvivesCloneSaveAndLoad) {
  Core::SmartPtr<Camera> camera = new Camera(45.0f);
  camera->SetFOV(70.0f);
  EXPECT_EQ(camera->GetEngineCamera()->GetFOV(), 70.0f);

  Core::SmartPtr<Camera> clone = static_cast<Camera*>(camera->Clone());
  EXPECT_EQ(clone->GetFOV(), 70.0f);
  // The clone needs an engine camera of its own under its own node. Sharing the original's would
  // make the two cameras move and zoom together.
  EXPECT_EQ(clone->GetEngineCamera()->GetParent(), clone->GetNode());
  EXPECT_NE(clone->GetEngineCamera(), camera->GetEngineCamera());
  // The original is still the listener, and cloning must not take the role from it.
  EXPECT_FALSE(clone->IsActiveListener());

  Core::SmartPtr<Camera> loaded = RoundTrip(camera.Get());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::string(loaded->GetClassName()), "Halvex::Camera");
  EXPECT_EQ(loaded->GetFOV(), 70.0f);
  EXPECT_EQ(loaded->GetEngineCamera()->GetFOV(), 70.0f);

  // The saved game's listener record names the camera again.
  Core::MemoryFile out;
  // The record is written while the original is the listener. The role then passes to loaded, so
  // that the read below has to replace a different listener and not just find the right one in
  // place.
  Camera::WriteActiveListener(out);
  loaded->MakeActiveListener();
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Camera> restored;
  {
    Camera::ReadActiveListener(in);
    // Takes a reference to the new listener at once, so the test can inspect it and release it.
    restored = Camera::GetActiveListener();
  }
  EXPECT_FALSE(in.Failed());
  EXPECT_NE(restored.Get(), loaded.Get());  // a new camera read from the record
  EXPECT_EQ(restored->GetFOV(), 70.0f);
  restored->ReleaseResources();
  camera->ReleaseResources();
  loaded->ReleaseResources();
}

TEST_F(CameraTest, HoldingUpFliesTheSharedDebugPositionForward) {
  InputTest::FakeInputSource input;
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::Create();
  // The debug position is static and outlives any one camera, so it is put back first. The
  // expected distance below counts from zero.
  Camera::ResetKeyboardControl();
  Core::SmartPtr<Camera> camera = new Camera(45.0f);
  keyboard->Update();  // a new keyboard waits for one poll with every key up
  input.down[PAL::VK::UP] = 1;
  // Each frame polls the keyboard before the camera reads it. Ten frames with UP held end at z =
  // -40, which is 4 units a frame.
  for (int frame = 0; frame < 10; ++frame) {
    keyboard->Update();
    camera->UpdateFromKeyboard();
  }
  const Math::Vector3D at = Camera::GetKeyboardControlPosition();
  EXPECT_NEAR(at.x, 0.0f, 1e-4f);
  EXPECT_NEAR(at.y, 0.0f, 1e-4f);
  EXPECT_NEAR(at.z, -40.0f, 1e-4f);  // forward is -z
  // UP is let go before R is pressed, so that the frame that resets the position has no forward
  // step in it.
  input.ReleaseAll();
  input.down[PAL::VK::KEY_A + ('R' - 'A')] = 1;  // back to the start
  keyboard->Update();
  camera->UpdateFromKeyboard();
  // Compared exactly, because the position is set back and not walked back in steps.
  EXPECT_EQ(Camera::GetKeyboardControlPosition().z, 0.0f);
  camera->ReleaseResources();
}

TEST_F(CameraTest, ViewportRectangleNeverHoldsANegativeSize) {
  // Only sizes are clamped: width -5 becomes 0 while 300 stays. Positions may be negative, as the
  // Set call below shows with -3 and -4.
  Core::SmartPtr<Viewport> viewport = new Viewport(10, 20, -5, 300);
  EXPECT_EQ(viewport->GetWidth(), 0);
  EXPECT_EQ(viewport->GetHeight(), 300);
  EXPECT_EQ(viewport->GetPosition().x, 10.0f);
  EXPECT_EQ(viewport->GetPosition().y, 20.0f);
  EXPECT_EQ(viewport->GetCamera(), nullptr);
  EXPECT_EQ(viewport->GetClearColor().a, 1.0f);

  viewport->Set(-3, -4, 50, -1);
  EXPECT_EQ(viewport->GetPositionX(), -3);
  EXPECT_EQ(viewport->GetPositionY(), -4);
  EXPECT_EQ(viewport->GetWidth(), 50);
  EXPECT_EQ(viewport->GetHeight(), 0);
  viewport->SetWidth(-9);
  viewport->SetHeight(12);
  EXPECT_EQ(viewport->GetWidth(), 0);
  EXPECT_EQ(viewport->GetHeight(), 12);

  // An object made by class name gets the default rectangle, 800 x 600.
  Core::SmartPtr<Core::Object> made = Core::CreateObject("Halvex::Viewport");
  auto* registryViewport = dynamic_cast<Viewport*>(made.Get());
  ASSERT_NE(registryViewport, nullptr);
  EXPECT_EQ(registryViewport->GetWidth(), 800);
  EXPECT_EQ(registryViewport->GetHeight(), 600);
}

TEST_F(CameraTest, ViewportSavesItsCameraRectangleColourAndBackgroundFileName) {
  Core::SmartPtr<Camera> camera = new Camera(45.0f);
  Core::SmartPtr<Viewport> viewport = new Viewport(1, 2, 300, 200);
  viewport->SetName("main");
  viewport->SetCamera(camera.Get());
  viewport->SetClearColor(Math::Color(0.25f, 0.5f, 0.75f, 1.0f));
  // The missing picture is reported on stderr; capturing it keeps an expected message out of the
  // test's output.
  testing::internal::CaptureStderr();
  viewport->SetBackground("/nowhere/at/all/sky.png");  // kept, though not there
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(viewport->GetBackground(), "/nowhere/at/all/sky.png");
  EXPECT_FALSE(viewport->HasBackgroundPicture());

  Core::MemoryFile out;
  // The camera goes into the stream before the viewport, as in a saved level. The viewport's
  // record then refers to a camera already read, and both loads must end at the same object.
  out.WriteObject(camera.Get());
  out.WriteObject(viewport.Get());
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Camera> loadedCamera = in.ReadObjectAs<Camera>();
  testing::internal::CaptureStderr();
  Core::SmartPtr<Viewport> loaded = in.ReadObjectAs<Viewport>();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(in.Failed());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetName(), "main");
  EXPECT_EQ(loaded->GetCamera(), loadedCamera.Get());
  EXPECT_EQ(loaded->GetPositionX(), 1);
  EXPECT_EQ(loaded->GetPositionY(), 2);
  EXPECT_EQ(loaded->GetWidth(), 300);
  EXPECT_EQ(loaded->GetHeight(), 200);
  EXPECT_EQ(loaded->GetClearColor().b, 0.75f);
  // No game, no level name: the folder has no level part. Only the file
  // name travels.
  EXPECT_EQ(loaded->GetBackground(), Halvex::Game::GetDirectory() + "\\Resources\\Viewports Backgrounds\\\\sky.png");
  loadedCamera->ReleaseResources();
  camera->ReleaseResources();
}

// A saved viewport record as a file (or a peer) could hold it: every field
// written by hand.
std::vector<std::uint8_t> ViewportRecord(const Core::String& levelName, const Core::String& background,
                                         std::int32_t width) {
  // The order of these writes is the record's layout and must follow Viewport::Load: name, camera,
  // x, y, width, height, four colour floats, level name, background. A field added there has to be
  // added here too.
  Core::MemoryFile out;
  out << Core::String("v");
  out.WriteObject(nullptr);
  Core::WriteI32(out, 0);
  Core::WriteI32(out, 0);
  Core::WriteI32(out, width);
  Core::WriteI32(out, 10);
  for (int i = 0; i < 4; ++i) Core::WriteF32(out, 1.0f);
  out << levelName;
  out << background;
  return out.Bytes();
}

TEST_F(CameraTest, ASavedBackgroundThatIsNotABareNameLeavesTheViewportWithoutOne) {
  const struct {
    const char* level;
    const char* background;
    bool reported;
  } cases[] = {
      {"level21", "../../etc/passwd", true}, {"level21", "a/b.png", true},   {"level21", "a\\b.png", true},
      {"level21", "..", true},               {"..", "sky.png", true},        {"x/y", "sky.png", true},
      {"level21", "sky.png", true},  // a bare name that is not there
      {"level21", "", false},        // empty: the background is left alone
  };
  // Points the game at a folder that does not exist, so that even the bare sky.png cannot be found
  // and has to be reported.
  Halvex::Game::SetDirectoryForTesting("/nonexistent-halvex-tree");
  for (const auto& c : cases) {
    // The width of -5 checks in the same pass that a loaded size is clamped like one set by hand.
    const std::vector<std::uint8_t> bytes = ViewportRecord(c.level, c.background, -5);
    Core::SmartPtr<Viewport> viewport = new Viewport(0, 0, 10, 10);
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    testing::internal::CaptureStderr();
    viewport->Load(in);
    const std::string said = testing::internal::GetCapturedStderr();
    // A refused background is not a failed read: the stream stays good and the other fields are
    // applied.
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(viewport->GetWidth(), 0) << c.background;
    EXPECT_FALSE(viewport->HasBackgroundPicture()) << c.background;
    // Counts line ends, so a case that is reported must give exactly one line, not one for each
    // check it fails.
    const auto lines = std::count(said.begin(), said.end(), '\n');
    EXPECT_EQ(lines, c.reported ? 1 : 0) << c.level << " " << c.background << ": " << said;
    EXPECT_EQ(said.find('\\'), std::string::npos) << "a path half in the engine's form: " << said;
    const bool bare = Viewport::IsBareFileName(c.background) && Viewport::IsBareFileName(c.level);
    if (!bare) {
      EXPECT_TRUE(viewport->GetBackground().empty()) << c.background;
    }
  }
  // The directory is static, so the test's folder must not stay set for later tests. The loop uses
  // only EXPECTs, so a failing case still gets here.
  Halvex::Game::SetDirectoryForTesting("");
}

TEST_F(CameraTest, ACameraOnlyAViewportRecordHoldsIsDropped) {
  // A viewport record that brings a camera of its own (a saved level
  // writes its cameras with the layers first): nobody would own it.
  Core::SmartPtr<Camera> camera = new Camera(45.0f);
  Core::SmartPtr<Viewport> viewport = new Viewport(0, 0, 10, 10);
  viewport->SetCamera(camera.Get());
  Core::MemoryFile out;
  // Save writes the viewport's fields alone, to be read by Load into an existing viewport. The
  // camera has not been written before, so its whole record sits inside.
  viewport->Save(out);
  // Frees the listener role before the load. The camera read from the record could then take it,
  // and the null listener checked below shows that it did not keep it.
  camera->ReleaseResources();
  ASSERT_EQ(Camera::GetActiveListener(), nullptr);
  Core::SmartPtr<Viewport> loaded = new Viewport();
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  loaded->Load(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(loaded->GetCamera(), nullptr);
  EXPECT_EQ(Camera::GetActiveListener(), nullptr);
  // The width comes after the camera in the record, so this shows that reading went on correctly
  // past the dropped camera.
  EXPECT_EQ(loaded->GetWidth(), 10);
}

TEST_F(CameraTest, LevelKeepsEachViewportOnceInOrder) {
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  Core::SmartPtr<Viewport> a = new Viewport(0, 0, 10, 10), b = new Viewport(0, 0, 10, 10);
  a->SetName("a");
  b->SetName("b");
  level->AddViewport(a.Get());
  level->AddViewport(b.Get());
  // Adding a again neither adds an entry nor moves it to the end, and the null below is ignored,
  // so the count stays 2.
  level->AddViewport(a.Get());
  level->AddViewport(nullptr);
  ASSERT_EQ(level->GetViewportsCount(), 2u);
  EXPECT_EQ(level->GetViewport(0u), a.Get());
  EXPECT_EQ(level->GetViewport(1u), b.Get());
  // An index past the end gives null, as does an unknown name.
  EXPECT_EQ(level->GetViewport(2u), nullptr);
  EXPECT_EQ(level->GetViewport(Core::String("b")), b.Get());
  EXPECT_EQ(level->GetViewport(Core::String("c")), nullptr);
  level->RemoveViewport(a.Get());
  // Removal closes the gap: b moves from index 1 to 0.
  EXPECT_EQ(level->GetViewport(0u), b.Get());
  // Without a scene graph, rendering is a no-op and nothing is drawn.
  level->RenderViewports(0.01f);
  level->ReleaseResources();
  EXPECT_EQ(level->GetViewportsCount(), 0u);
  // Only the test's own reference is left, so the release gave up the level's.
  EXPECT_EQ(b->GetReferenceCount(), 1u);
  level->ReleaseResources();  // a second release does nothing
  EXPECT_TRUE(level->IsReleased());
}

}  // namespace
