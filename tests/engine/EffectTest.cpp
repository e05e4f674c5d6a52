/*
 * Checks how render states get from an effect to the renderer and how the renderer gets its old
 * ones back. An effect holds techniques, a technique holds passes, and a pass holds a list of
 * states with one entry per class, which Apply sends on in list order. CollectResetStates has to
 * run after the passes are added and before Begin, because Begin and End save and restore just the
 * classes it gathered. A RecordingRenderer shows the outcome in two ways: its fields hold the
 * current settings, and its calls list holds the names of the calls made. The BuiltInEffects tests
 * then pin down what the ready-made factories put into their passes.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Effect.h"
#include "tests/engine/RecordingRendererSupport.h"

namespace {

using Core::SmartPtr;
using namespace Renderer;

// Lists the dynamic class of each state in slot order, so a test can compare a whole pass with one
// expected vector. typeid gives the derived class here because it is applied to a reference to a
// polymorphic object, not to a pointer.
std::vector<std::type_index> ClassesOf(const Pass& pass) {
  std::vector<std::type_index> kinds;
  for (std::uint32_t i = 0; i < pass.GetStateCount(); ++i) {
    const auto& state = *pass.GetState(i);
    kinds.emplace_back(typeid(state));
  }
  return kinds;
}

// AddState returns the slot the state ended up in. A class already present keeps its slot and only
// the object changes: the second DepthBufferState comes back as 1 and the count stays at 3.
TEST(Pass, AddStateReplacesTheSameClassInPlace) {
  SmartPtr<Pass> pass = new Pass();
  EXPECT_EQ(pass->AddState(new TextureUnit0State()), 0u);
  EXPECT_EQ(pass->AddState(new DepthBufferState()), 1u);
  EXPECT_EQ(pass->AddState(new AlphaBlendingState()), 2u);
  SmartPtr<DepthBufferState> second = new DepthBufferState();
  // A value set on the replacement only; the pointer comparison below proves that the new object,
  // not the first one, now sits in slot 1.
  second->function = kCompareAlways;
  EXPECT_EQ(pass->AddState(second), 1u);
  ASSERT_EQ(pass->GetStateCount(), 3u);
  EXPECT_EQ(pass->GetState(1).Get(), second.Get());
  EXPECT_EQ(ClassesOf(*pass), (std::vector<std::type_index>{typeid(TextureUnit0State), typeid(DepthBufferState),
                                                             typeid(AlphaBlendingState)}));
  // Each texture unit is a class of its own.
  EXPECT_EQ(pass->AddState(new TextureUnit1State()), 3u);
  // With unit 1 appended as slot 3, another unit 0 state still goes back to slot 0, so the count
  // stops at 4.
  EXPECT_EQ(pass->AddState(new TextureUnit0State()), 0u);
  EXPECT_EQ(pass->GetStateCount(), 4u);
}

// Order matters because states are sent one by one; the recorded names must match the order of the
// AddState calls.
TEST(Pass, AppliesItsStatesInOrder) {
  EngineTest::RecordingRenderer renderer;
  SmartPtr<Pass> pass = new Pass();
  pass->AddState(new Material(Math::Color(), Math::Color(), Math::Color(), Math::Color(), 1.0f));
  pass->AddState(new FogState());
  pass->AddState(new LineState());
  pass->Apply(&renderer);
  EXPECT_EQ(renderer.Names(), (std::vector<std::string>{"SetMaterial", "SetFogState", "SetLineState"}));
}

// The two passes hold five states of three classes, in different orders. The technique must keep
// one reset state for each class, however many passes use it.
TEST(Technique, CollectsOneResetStatePerClassOfItsPasses) {
  SmartPtr<Technique> technique = new Technique();
  SmartPtr<Pass> a = new Pass();
  a->AddState(new DepthBufferState());
  a->AddState(new AlphaBlendingState());
  SmartPtr<Pass> b = new Pass();
  b->AddState(new AlphaBlendingState());
  b->AddState(new FogState());
  b->AddState(new DepthBufferState());
  technique->AddPass(a);
  technique->AddPass(b);
  technique->CollectResetStates();
  ASSERT_EQ(technique->GetResetStateCount(), 3u);
  std::vector<std::type_index> kinds;
  for (std::uint32_t i = 0; i < 3; ++i) {
    const auto& state = *technique->GetResetState(i);
    kinds.emplace_back(typeid(state));
  }
  // The reset states are kept sorted by type_index. That order is up to the implementation, so the
  // expected list is sorted the same way instead of being written out in a fixed order.
  EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
  std::vector<std::type_index> expected{typeid(DepthBufferState), typeid(AlphaBlendingState), typeid(FogState)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kinds, expected);
  // A second call adds only classes that are new.
  SmartPtr<Pass> c = new Pass();
  c->AddState(new FogState());
  c->AddState(new LineState());
  technique->AddPass(c);
  technique->CollectResetStates();
  // FogState was collected the first time and only LineState is new, so 3 becomes 4. Calling
  // CollectResetStates again after adding a pass is therefore allowed and makes no duplicates.
  EXPECT_EQ(technique->GetResetStateCount(), 4u);
}

// Runs the full cycle of Begin, Apply and End. The renderer starts with values the pass does not
// mention, so a restore that wrote class defaults, or only the fields the pass changed, would be
// caught.
TEST(Technique, BeginApplyEndLeavesEveryTouchedStateAsItWas) {
  EngineTest::RecordingRenderer renderer;
  renderer.blending.source = kBlendOne;
  renderer.blending.destination = kBlendZero;
  renderer.depth.function = kCompareGreater;
  renderer.unit3.filter = kFilterLinear;
  // The pass never sets spare, yet applying its unit 3 state replaces the whole block. The 77 can
  // only come back if Begin saved every field of the class, this one included.
  renderer.unit3.spare = 77;

  SmartPtr<Technique> technique = new Technique();
  SmartPtr<Pass> pass = new Pass();
  SmartPtr<AlphaBlendingState> blend = new AlphaBlendingState();
  blend->enabled = true;
  pass->AddState(blend);
  SmartPtr<DepthBufferState> depth = new DepthBufferState();
  depth->writeEnabled = false;
  pass->AddState(depth);
  SmartPtr<TextureUnit3State> unit = new TextureUnit3State();
  unit->environmentMode = kTextureReplace;
  pass->AddState(unit);
  technique->AddPass(pass);
  // Without this call the technique has no reset states, and Begin and End would leave the pass's
  // settings in place.
  technique->CollectResetStates();

  technique->Begin(&renderer);
  pass->Apply(&renderer);
  EXPECT_TRUE(renderer.blending.enabled);
  EXPECT_FALSE(renderer.depth.writeEnabled);
  // Cleared here so that the count and names checked below belong to End alone, not to Begin or
  // Apply.
  renderer.calls.clear();
  technique->End(&renderer);

  EXPECT_FALSE(renderer.blending.enabled);
  EXPECT_EQ(renderer.blending.source, static_cast<std::uint32_t>(kBlendOne));
  EXPECT_EQ(renderer.blending.destination, static_cast<std::uint32_t>(kBlendZero));
  EXPECT_TRUE(renderer.depth.writeEnabled);
  EXPECT_EQ(renderer.depth.function, static_cast<std::uint32_t>(kCompareGreater));
  EXPECT_EQ(renderer.unit3.filter, static_cast<std::uint32_t>(kFilterLinear));
  EXPECT_EQ(renderer.unit3.spare, 77u);
  // The pass switched this to kTextureReplace; kTextureDecal is the value the recording renderer
  // started with.
  EXPECT_EQ(renderer.unit3.environmentMode, static_cast<std::uint32_t>(kTextureDecal));
  // Only the touched classes are written back.
  EXPECT_EQ(renderer.calls.size(), 3u);
  for (const char* call : renderer.calls) {
    const std::string name = call;
    EXPECT_TRUE(name == "SetAlphaBlendingState" || name == "SetDepthBufferState" || name == "SetTextureUnit3State")
        << name;
  }
}

// The pass has a state, but nothing was collected for it, so Begin and End must not call the
// renderer at all. Adding a pass does not collect by itself.
TEST(Technique, WithoutCollectedResetStatesBeginAndEndDoNothing) {
  EngineTest::RecordingRenderer renderer;
  SmartPtr<Technique> technique = new Technique();
  SmartPtr<Pass> pass = new Pass();
  pass->AddState(new FogState());
  technique->AddPass(pass);
  technique->Begin(&renderer);
  technique->End(&renderer);
  EXPECT_TRUE(renderer.calls.empty());
}

// A clone gets its own techniques, passes and states, so editing one effect cannot change the
// other, while textures are shared by pointer.
TEST(Effect, CloneIsDeepForStatesAndSharesTextures) {
  SmartPtr<Effect> effect = CreateSpriteEffect();
  SmartPtr<Renderer::ITexture> texture = new EngineTest::FakeTexture();
  effect->SetTexture(1, texture);
  SmartPtr<Effect> copy = static_cast<Effect*>(effect->Clone());
  // Clone hands back a raw pointer, and the smart pointer here must be its only owner; a higher
  // count would mean the copy is never freed.
  EXPECT_EQ(copy->GetReferenceCount(), 1u);
  EXPECT_TRUE(copy->blended);
  EXPECT_EQ(copy->GetTexture(1).Get(), texture.Get());
  SmartPtr<State> copied = copy->GetTechnique(0)->GetPass(0)->GetState(0);
  SmartPtr<State> original = effect->GetTechnique(0)->GetPass(0)->GetState(0);
  EXPECT_NE(copied.Get(), original.Get());
  // The cast relies on the sprite effect keeping its CurrentColorState in slot 0. Blacking out the
  // copy must leave the original white.
  static_cast<CurrentColorState*>(copied.Get())->color = Math::Color(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(static_cast<CurrentColorState*>(original.Get())->color, Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
  // Slots past the last are ignored rather than written out of bounds.
  effect->SetTexture(32, texture);
  EXPECT_FALSE(effect->GetTexture(32));
}

// One row of the factory table: the function to call, the state classes its pass must hold in
// exact slot order, and the expected blended flag.
struct FactoryCase {
  const char* name;
  SmartPtr<Effect> (*make)();
  std::vector<std::type_index> states;
  bool blended;
};

// CreateParticleEffect yields a ParticleEffect, and a function pointer must match its return type
// exactly, so this wrapper converts the result to the type FactoryCase and UnitCase store.
SmartPtr<Effect> MakeParticle() { return CreateParticleEffect(); }

// Order is part of the check, since ClassesOf compares slot by slot. Inserting a state into a
// factory's pass shifts the later slots and breaks code that fetches states by index, as the
// particle test does with slot 3.
TEST(BuiltInEffects, EachFactoryBuildsExactlyItsPass) {
  using T0 = TextureUnit0State;
  const std::vector<FactoryCase> cases = {
      {"default", CreateDefaultEffect, {typeid(DepthBufferState), typeid(AlphaBlendingState), typeid(CullingState)}, true},
      {"text",
       CreateTextEffect,
       {typeid(T0), typeid(DepthBufferState), typeid(AlphaBlendingState), typeid(AlphaTestingState),
        typeid(LightingState), typeid(CullingState)},
       false},
      {"sharp text",
       CreateSharpTextEffect,
       {typeid(T0), typeid(DepthBufferState), typeid(AlphaBlendingState), typeid(AlphaTestingState),
        typeid(LightingState)},
       false},
      {"background", CreateBackgroundEffect, {typeid(T0), typeid(DepthBufferState)}, false},
      {"sprite",
       CreateSpriteEffect,
       {typeid(CurrentColorState), typeid(T0), typeid(DepthBufferState), typeid(AlphaBlendingState),
        typeid(AlphaTestingState), typeid(LightingState), typeid(CullingState)},
       true},
      {"particle",
       MakeParticle,
       {typeid(CurrentColorState), typeid(T0), typeid(DepthBufferState), typeid(AlphaBlendingState),
        typeid(AlphaTestingState), typeid(LightingState), typeid(CullingState)},
       true},
      {"line",
       CreateLineEffect,
       {typeid(CurrentColorState), typeid(LightingState), typeid(DepthBufferState), typeid(AlphaBlendingState),
        typeid(AlphaTestingState)},
       false},
      {"point",
       CreatePointEffect,
       {typeid(CurrentColorState), typeid(LightingState), typeid(DepthBufferState), typeid(AlphaBlendingState),
        typeid(AlphaTestingState)},
       false},
  };
  for (const FactoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<Effect> effect = c.make();
    // A second product of the same factory, used to show that neither the effect nor its first
    // state is a shared object. Changing one effect's states must not leak into another.
    SmartPtr<Effect> again = c.make();
    EXPECT_NE(effect.Get(), again.Get());
    EXPECT_EQ(effect->blended, c.blended);
    ASSERT_EQ(effect->GetTechniqueCount(), 1u);
    SmartPtr<Technique> technique = effect->GetTechnique(0);
    ASSERT_EQ(technique->GetPassCount(), 1u);
    SmartPtr<Pass> pass = technique->GetPass(0);
    EXPECT_EQ(ClassesOf(*pass), c.states);
    // The classes within a pass are distinct, so equal counts mean the factory has already
    // collected the reset states and callers can go straight to Begin.
    EXPECT_EQ(technique->GetResetStateCount(), c.states.size());
    EXPECT_NE(pass->GetState(0).Get(), again->GetTechnique(0)->GetPass(0)->GetState(0).Get());
    for (std::uint32_t slot = 0; slot < Effect::kTextureSlots; ++slot) EXPECT_FALSE(effect->GetTexture(slot));
    // Every state except the depth one keeps its class's depth defaults.
    for (std::uint32_t i = 0; i < pass->GetStateCount(); ++i) {
      // The cast gives null for other classes, so these checks run only on the state they concern.
      // All eight passes test depth without writing it.
      if (auto* depth = dynamic_cast<DepthBufferState*>(pass->GetState(i).Get())) {
        EXPECT_TRUE(depth->testEnabled);
        EXPECT_FALSE(depth->writeEnabled);
      }
      if (auto* test = dynamic_cast<AlphaTestingState*>(pass->GetState(i).Get())) {
        EXPECT_EQ(test->function, static_cast<std::uint32_t>(kCompareNotEqual));
        EXPECT_TRUE(test->enabled);
      }
    }
  }
}

TEST(BuiltInEffects, TextureUnitSettingsOfEachEffect) {
  struct UnitCase {
    const char* name;
    SmartPtr<Effect> (*make)();
    std::uint32_t filter, mode, wrap;
  };
  const UnitCase cases[] = {
      {"text", CreateTextEffect, kFilterLinear, kTextureModulate, kWrapRepeat},
      {"sharp text", CreateSharpTextEffect, kFilterNearest, kTextureModulate, kWrapClampToEdge},
      {"background", CreateBackgroundEffect, kFilterLinear, kTextureReplace, kWrapRepeat},
      {"sprite", CreateSpriteEffect, kFilterLinear, kTextureModulate, kWrapClampToEdge},
      {"particle", MakeParticle, kFilterLinear, kTextureModulate, kWrapRepeat},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The effect is a temporary that is released at the end of this statement; the smart pointer
    // to the pass keeps the states alive for the checks below.
    SmartPtr<Pass> pass = c.make()->GetTechnique(0)->GetPass(0);
    TextureUnit0State* unit = nullptr;
    // Searches by class instead of by index because the slot differs: the text effects have unit 0
    // first, while sprite and particle have the current colour before it.
    for (std::uint32_t i = 0; i < pass->GetStateCount(); ++i) {
      if (!unit) unit = dynamic_cast<TextureUnit0State*>(pass->GetState(i).Get());
    }
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->enabled);
    EXPECT_EQ(unit->filter, c.filter);
    EXPECT_EQ(unit->environmentMode, c.mode);
    EXPECT_EQ(unit->wrapS, c.wrap);
    EXPECT_EQ(unit->wrapT, c.wrap);
  }
}

// The effect keeps a second pointer to the blending state inside its pass. UpdateStates copies the
// two factors through it, so it must run after the factors change and before Apply.
TEST(BuiltInEffects, ParticleEffectWritesItsFactorsIntoThePassItShares) {
  EngineTest::RecordingRenderer renderer;
  SmartPtr<ParticleEffect> effect = CreateParticleEffect();
  SmartPtr<Pass> pass = effect->GetTechnique(0)->GetPass(0);
  EXPECT_EQ(pass->GetState(3).Get(), effect->blendingState.Get());
  EXPECT_EQ(effect->sourceFactor, static_cast<std::uint32_t>(kBlendSourceAlpha));
  effect->sourceFactor = kBlendOne;
  effect->destinationFactor = kBlendOne;
  effect->UpdateStates();
  pass->Apply(&renderer);
  EXPECT_EQ(renderer.blending.source, static_cast<std::uint32_t>(kBlendOne));
  EXPECT_EQ(renderer.blending.destination, static_cast<std::uint32_t>(kBlendOne));

  // A clone owns copies of its states: its UpdateStates has nothing to write.
  SmartPtr<ParticleEffect> clone = static_cast<ParticleEffect*>(effect->Clone());
  EXPECT_FALSE(clone->blendingState);
  // With blendingState null, UpdateStates must do nothing. The cloned state keeps kBlendOne,
  // copied from the original after its update, and never sees this kBlendZero.
  clone->sourceFactor = kBlendZero;
  clone->UpdateStates();
  auto* cloned = static_cast<AlphaBlendingState*>(clone->GetTechnique(0)->GetPass(0)->GetState(3).Get());
  EXPECT_EQ(cloned->source, static_cast<std::uint32_t>(kBlendOne));
}

// The background pass holds only a texture unit and a depth state, so whatever blending, lighting
// and culling the caller has set stays in force while it is drawn.
TEST(BuiltInEffects, BackgroundEffectTouchesNoBlendingLightingOrCulling) {
  EngineTest::RecordingRenderer renderer;
  renderer.blending.enabled = true;
  renderer.lighting.enabled = true;
  renderer.culling.enabled = false;
  SmartPtr<Effect> effect = CreateBackgroundEffect();
  SmartPtr<Technique> technique = effect->GetTechnique(0);
  technique->Begin(&renderer);
  technique->GetPass(0)->Apply(&renderer);
  technique->End(&renderer);
  for (const char* call : renderer.calls) {
    const std::string name = call;
    EXPECT_EQ(name.find("Blending"), std::string::npos);
    EXPECT_EQ(name.find("Lighting"), std::string::npos);
    EXPECT_EQ(name.find("Culling"), std::string::npos);
  }
  // The pass turns depth writes off, so finding them on again shows that End restored the depth
  // state.
  EXPECT_TRUE(renderer.depth.writeEnabled);
}

}  // namespace
