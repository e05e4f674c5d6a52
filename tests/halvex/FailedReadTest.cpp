// One rule for every reader of a record with vectors or colours in it (and
// every halvex record that opens with a game object's or emitter's part): a
// read that fails, at whatever byte the stream ends or on a stream that had
// failed already, changes nothing, so a refused record leaves its object as
// it was. Checked the same way over every reader that needs no window: the
// object's own record before the failed read and after it are the same
// bytes. (A game sprite's record names pictures that only a window can
// load: gl/SpriteStreamTest.cpp holds it to the same rule.)

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_Text.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Line.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "tests/common/FailedReadSupport.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {
namespace failed_read_test {

using Core::SmartPtr;

// A vector or colour as an object, so that the values' own stream
// operators sit in the same table as the objects' records.
template <class Value>
class ValueObject : public Core::Object {
public:
  explicit ValueObject(const Value& value) : value_(value) {}
  void Save(Core::File& file) override { file << value_; }
  void Load(Core::File& file) override { file >> value_; }

private:
  Value value_;
};

using HalvexTest::RecordOf;

// Two objects of one class in different states: variant 0 and variant 1.
using Reader = HalvexTest::VariantReader;

SmartPtr<Engine::SpriteAnimation> EngineStrip(std::uint32_t frames) {
  std::vector<Engine::SpriteFrame> list;
  for (std::uint32_t i = 0; i < frames; ++i) list.push_back({i, 0, 0.1f});
  return new Engine::SpriteAnimation(nullptr, 32, 16, list);
}

// The game-object part of the halvex records differs between the variants
// too, so that a read failing in the shape's own fields after it has read
// that part shows whether the part was applied early.
template <class T>
SmartPtr<Core::Object> Placed(T* object, int v) {
  object->SetName(v ? "moved" : "still");
  object->SetPosition(v ? 40.0f : 1.0f, v ? -12.0f : 2.0f);
  return SmartPtr<Core::Object>(object);
}

// Likewise the script fields every emitter's record opens with.
template <class T>
SmartPtr<Core::Object> Scripted(T* emitter, int v) {
  if (v) emitter->SetScript("emitter.lua");
  return SmartPtr<Core::Object>(emitter);
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"Math::Vector2D",
       [](int v) -> SmartPtr<Core::Object> {
         return new ValueObject<Math::Vector2D>(v ? Math::Vector2D(-3.5f, 8.0f) : Math::Vector2D(1.0f, 2.0f));
       }},
      {"Math::Color",
       [](int v) -> SmartPtr<Core::Object> {
         return new ValueObject<Math::Color>(v ? Math::Color{0.1f, 0.2f, 0.3f, 0.4f} : Math::Color::White);
       }},
      {"Engine::Sprite",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Engine::Sprite> sprite = new Engine::Sprite({EngineStrip(v ? 3 : 2)});
         if (v) sprite->SetModulationColor(0.5f, 0.25f, 1.0f, 0.75f);
         sprite->SetOpacity(v ? 0.5f : 1.0f);
         sprite->SetName(v ? "runner" : "sitter");
         return SmartPtr<Core::Object>(sprite.Get());
       }},
      {"Engine::Text",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Engine::Text> text = new Engine::Text(v ? "other words" : "words", v != 0);
         text->SetColor(v ? Math::Color{0.5f, 0.25f, 1.0f, 0.75f} : Math::Color::Black);
         text->SetOffset(v ? Math::Vector2D(4.0f, -6.0f) : Math::Vector2D(1.0f, 1.0f));
         text->SetOpacity(v ? 0.5f : 1.0f);
         return SmartPtr<Core::Object>(text.Get());
       }},
      {"Halvex::Viewport",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::Viewport> viewport = v ? new Halvex::Viewport(5, 6, 300, 200) : new Halvex::Viewport();
         viewport->SetClearColor(v ? Math::Color{0.5f, 0.25f, 1.0f, 0.75f} : Math::Color::Black);
         return SmartPtr<Core::Object>(viewport.Get());
       }},
      {"Halvex::GameObject",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
         object->SetName(v ? "moved" : "still");
         object->SetPosition(v ? 40.0f : 1.0f, v ? -12.0f : 2.0f);
         object->SetVelocity(Math::Vector2D(v ? 3.0f : 0.0f, v ? 4.0f : 0.0f));
         object->SetOpacity(v ? 0.25f : 1.0f);
         return SmartPtr<Core::Object>(object.Get());
       }},
      {"Halvex::Text",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::Text> text = new Halvex::Text();
         text->SetText(v ? "other words" : "words");
         text->SetName(v ? "caption" : "label");
         text->SetPosition(v ? 40.0f : 1.0f, v ? -12.0f : 2.0f);
         return SmartPtr<Core::Object>(text.Get());
       }},
      {"Halvex::Line",
       [](int v) {
         return Placed(v ? new Halvex::Line(Math::Vector2D(-5.0f, 3.0f), Math::Vector2D(20.0f, 9.0f))
                         : new Halvex::Line(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(1.0f, 1.0f)),
                       v);
       }},
      {"Halvex::Circle", [](int v) { return Placed(new Halvex::Circle(v ? 12.5f : 3.0f), v); }},
      {"Halvex::Camera", [](int v) { return Placed(new Halvex::Camera(v ? 75.0f : 45.0f), v); }},
      // A layer's own fields; the objects it lists join it as they are read.
      {"Halvex::Layer",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::Layer> layer = new Halvex::Layer(v ? 3.0f : 1.0f);
         layer->SetName(v ? "front" : "back");
         if (v) {
           layer->SetScale(2.0f, 0.5f);
           layer->SetCollisionDataColor(Math::Color{0.5f, 0.25f, 1.0f, 0.75f});
           layer->SetLayerPartitionColor(Math::Color{0.1f, 0.2f, 0.3f, 0.4f});
           layer->SetCollisionProperties(Math::Vector2D(-64.0f, 32.0f), 8, 4, 16);
         }
         return SmartPtr<Core::Object>(layer.Get());
       }},
      // The player's settings; a load that went on past the music list
      // would start the box over on a "Default" playlist of its own.
      {"Halvex::JukeBox",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::JukeBox> box = new Halvex::JukeBox();
         box->SetRepeat(v != 0);
         box->SetShuffle(v != 0);
         box->SetFadeTime(v ? 0.5f : 0.0f);
         return SmartPtr<Core::Object>(box.Get());
       }},
      // A level's layers, viewports, JukeBox and own fields.
      {"Halvex::Level",
       [](int v) -> SmartPtr<Core::Object> {
         SmartPtr<Halvex::Level> level = new Halvex::Level();
         if (v) {
           SmartPtr<Halvex::Layer> layer = new Halvex::Layer(3.0f);
           layer->SetName("front");
           level->AddLayer(layer.Get());
           level->AddViewport(new Halvex::Viewport(5, 6, 300, 200));
           SmartPtr<Halvex::JukeBox> box = new Halvex::JukeBox();
           box->SetRepeat(true);
           level->SetJukeBox(box.Get());
           level->SetName("stage");
           level->SetClearColor(Math::Color{0.5f, 0.25f, 1.0f, 0.75f});
         }
         return SmartPtr<Core::Object>(level.Get());
       }},
      {"Halvex::ParticleEmitter", [](int v) { return Scripted(new Halvex::ParticleEmitter(), v); }},
      {"Halvex::PointEmitter",
       [](int v) {
         return Scripted(new Halvex::PointEmitter(Math::Vector2D(v ? 7.0f : 0.0f, 2.0f), v ? 10.0f : 0.0f, 90.0f), v);
       }},
      {"Halvex::LineEmitter",
       [](int v) {
         return Scripted(new Halvex::LineEmitter(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(v ? 9.0f : 1.0f, 4.0f)), v);
       }},
      {"Halvex::CircleEmitter",
       [](int v) { return Scripted(new Halvex::CircleEmitter(Math::Vector2D(1.0f, 2.0f), v ? 8.0f : 2.0f), v); }},
      {"Halvex::DiskEmitter",
       [](int v) { return Scripted(new Halvex::DiskEmitter(Math::Vector2D(1.0f, 2.0f), v ? 8.0f : 2.0f), v); }},
      {"Halvex::RectangleEmitter",
       [](int v) { return Scripted(new Halvex::RectangleEmitter(0.0f, 0.0f, v ? 30.0f : 10.0f, 10.0f), v); }},
      {"Halvex::FilledRectangleEmitter",
       [](int v) { return Scripted(new Halvex::FilledRectangleEmitter(0.0f, 0.0f, v ? 30.0f : 10.0f, 10.0f), v); }},
  };
  return readers;
}

class FailedReadTest : public HalvexTest::EngineFixture, public ::testing::WithParamInterface<Reader> {};

// The other variant's record, cut at every byte, read into the object.
TEST_P(FailedReadTest, ARecordCutAnywhereLeavesTheObjectAsItWas) {
  HalvexTest::ExpectEveryCutLeavesTheObjectAsItWas(GetParam());
}

TEST_P(FailedReadTest, AStreamThatHadFailedAlreadyIsNotRead) { HalvexTest::ExpectAFailedStreamIsNotRead(GetParam()); }

class LevelRecordTest : public HalvexTest::EngineFixture {};

// A level record that names one layer twice is refused whole: none of its
// layers joins the level, not even the first of the two.
TEST_F(LevelRecordTest, ARecordNamingOneLayerTwiceAddsNoLayer) {
  SmartPtr<Halvex::Level> twice = new Halvex::Level();
  SmartPtr<Halvex::Layer> front = new Halvex::Layer(1.0f);
  SmartPtr<Halvex::Layer> back = new Halvex::Layer(2.0f);
  for (Halvex::Layer* layer : {front.Get(), back.Get(), front.Get()}) twice->AddLayer(layer);
  const std::vector<std::uint8_t> incoming = RecordOf(*twice);

  SmartPtr<Halvex::Level> target = new Halvex::Level();
  const std::vector<std::uint8_t> before = RecordOf(*target);
  Core::MemoryFile in(incoming.data(), static_cast<std::uint32_t>(incoming.size()));
  target->Load(in);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(target->GetLayersCount(), 0u);
  EXPECT_EQ(RecordOf(*target), before);
}

INSTANTIATE_TEST_SUITE_P(Readers, FailedReadTest, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ':') c = '_';
                           }
                           return name;
                         });

}  // namespace failed_read_test
}  // namespace
