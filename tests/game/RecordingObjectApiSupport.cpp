/*
 * Records calls that build game objects as text instead of building anything, so that a sequence
 * of calls can be compared as lines. Each method formats its arguments in parameter order and
 * makes one Log call; the New methods also raise a counter and return a handle made from it. Later
 * calls pass that handle back, and its tag in the text shows which object they mean. The numbers
 * therefore depend on the order of creation, and an added or moved New call shifts the tags after
 * it.
 */
#include "tests/game/RecordingObjectApiSupport.h"

#include <cstdio>

namespace GameTest {

namespace {

// Prints up to six significant digits without trailing zeros: 5.0f gives 5 and 0.1f gives 0.1.
// Floats that differ only beyond the sixth digit look the same in the log. The longest results,
// such as -1.17549e-38, fit the buffer easily.
std::string N(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
// Writes the word, since std::to_string would turn a bool into 0 or 1.
std::string B(bool v) { return v ? "true" : "false"; }
// The separator goes before each value but the first, so {1, 0.5} gives "1, 0.5". An empty list
// gives an empty string, and the callers' brackets then read [].
std::string L(const std::vector<float>& values) {
  std::string s;
  for (float v : values) s += (s.empty() ? "" : ", ") + N(v);
  return s;
}
// Prints the pointer's own value as a decimal number and does not look at what it points to, so a
// handle needs no real object behind it.
template <typename T>
std::string Tag(char prefix, T* h) { return prefix + std::to_string(reinterpret_cast<std::uintptr_t>(h)); }
// The letter keeps the kinds apart, because each kind has its own counter: o1, a1 and c1 can stand
// in one log and mean three different things.
std::string O(Brenlow::BuiltObject* h) { return Tag('o', h); }
std::string A(Brenlow::BuiltAnimation* h) { return Tag('a', h); }
std::string C(Brenlow::BuiltCollision* h) { return Tag('c', h); }

}  // namespace

// The answer comes from the networkGame field and is logged with the question, so the log also
// shows when the building code asked.
bool RecordingObjectApi::IsNetworkGame() {
  Log("IsNetworkGame() = " + B(networkGame));
  return networkGame;
}

// Answers from its own field without looking at networkGame; the two have to be set to a
// combination that makes sense for the test.
bool RecordingObjectApi::IsServer() {
  Log("IsServer() = " + B(server));
  return server;
}

// The path is only logged, not opened. With a handle of value 1 the line reads "a1 =
// NewAnimation(x.png, 4, 1, [0.1, 0.2])".
Brenlow::BuiltAnimation* RecordingObjectApi::NewAnimation(const std::string& path, std::int32_t columns, std::int32_t rows, const std::vector<float>& delays) {
  const auto h = Handle<Brenlow::BuiltAnimation>(++animations_);
  Log(A(h) + " = NewAnimation(" + path + ", " + std::to_string(columns) + ", " + std::to_string(rows) + ", [" + L(delays) + "])");
  return h;
}

// Strings go into the line without quotes or escapes, so expected lines must leave them out too,
// and a comma inside a name looks like one more argument.
void RecordingObjectApi::SetAnimationName(Brenlow::BuiltAnimation* a, const std::string& name) {
  Log("SetAnimationName(" + A(a) + ", " + name + ")");
}

// The animations are listed in the order given, so the same set in another order makes a different
// line.
Brenlow::BuiltObject* RecordingObjectApi::NewSprite(const std::string& className, const std::vector<Brenlow::BuiltAnimation*>& animations) {
  std::string list;
  for (auto* a : animations) list += (list.empty() ? "" : ", ") + A(a);
  // Sprites, sounds, texts and particle systems share this counter: a sound made right after
  // sprite o1 is o2.
  const auto h = Handle<Brenlow::BuiltObject>(++objects_);
  Log(O(h) + " = NewSprite(" + className + ", [" + list + "])");
  return h;
}

// Nothing is freed and the animation counter stays as it is, so a released number is not given out
// again.
void RecordingObjectApi::ReleaseAnimations(const std::vector<Brenlow::BuiltAnimation*>& animations) {
  std::string list;
  for (auto* a : animations) list += (list.empty() ? "" : ", ") + A(a);
  Log("ReleaseAnimations([" + list + "])");
}

Brenlow::BuiltCollision* RecordingObjectApi::NewDynamicObject() {
  const auto h = Handle<Brenlow::BuiltCollision>(++collisions_);
  Log(C(h) + " = NewDynamicObject()");
  return h;
}

// The actor is signed and the other two are not: -1 logs as -1 for the actor, but as 4294967295
// when converted for the animation or frame.
void RecordingObjectApi::AddCollisionData(Brenlow::BuiltCollision* c, std::int32_t actor, std::uint32_t animation, std::uint32_t frame) {
  Log("AddCollisionData(" + C(c) + ", " + std::to_string(actor) + ", " + std::to_string(animation) + ", " + std::to_string(frame) + ")");
}

// std::to_string promotes the byte to int, so the value 1 is logged as the digit 1 and not as a
// control character.
void RecordingObjectApi::SetCollisionType(Brenlow::BuiltCollision* c, std::uint8_t v) {
  Log("SetCollisionType(" + C(c) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::SetCollisionThickness(Brenlow::BuiltCollision* c, float v) {
  Log("SetCollisionThickness(" + C(c) + ", " + N(v) + ")");
}

// A switch passed as a byte is logged as a number, while a bool parameter is logged as true or
// false; expected lines have to follow the parameter's type.
void RecordingObjectApi::SetBoundingRectangleCheckingTileMap(Brenlow::BuiltCollision* c, std::uint8_t v) {
  Log("SetBoundingRectangleCheckingTileMap(" + C(c) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::SetZCollision(Brenlow::BuiltCollision* c, std::uint8_t v) {
  Log("SetZCollision(" + C(c) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::SetCanCollid(Brenlow::BuiltCollision* c, std::uint8_t z, std::uint8_t v) {
  Log("SetCanCollid(" + C(c) + ", " + std::to_string(z) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::SetUpdateOnIdle(Brenlow::BuiltCollision* c, std::uint8_t v) {
  Log("SetUpdateOnIdle(" + C(c) + ", " + std::to_string(v) + ")");
}

// Invents an id that differs from the layer number: layer 2 gives 12, so a caller that passes the
// layer where the id belongs shows up in the AddCollision line. The sum fits the returned byte up
// to layer 245.
std::uint8_t RecordingObjectApi::GetCollisionId(std::uint32_t layer) {
  Log("GetCollisionId(" + std::to_string(layer) + ") = " + std::to_string(layer + 10));
  return static_cast<std::uint8_t>(layer + 10);
}

// Ties together what earlier lines made: the object, the collision and the id from GetCollisionId,
// as in "AddCollision(o1, c1, 12)" for layer 2.
void RecordingObjectApi::AddCollision(Brenlow::BuiltObject* o, Brenlow::BuiltCollision* c, std::uint8_t id) {
  Log("AddCollision(" + O(o) + ", " + C(c) + ", " + std::to_string(id) + ")");
}

void RecordingObjectApi::SetName(Brenlow::BuiltObject* o, const std::string& name) {
  Log("SetName(" + O(o) + ", " + name + ")");
}

void RecordingObjectApi::SetPosition(Brenlow::BuiltObject* o, float x, float y) {
  Log("SetPosition(" + O(o) + ", " + N(x) + ", " + N(y) + ")");
}

void RecordingObjectApi::SetLifeTime(Brenlow::BuiltObject* o, float v) {
  Log("SetLifeTime(" + O(o) + ", " + N(v) + ")");
}

// Logged on each call, even when the value is the one already set; no state is kept to compare
// with.
void RecordingObjectApi::SetVisible(Brenlow::BuiltObject* o, bool v) {
  Log("SetVisible(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetRotationAngle(Brenlow::BuiltObject* o, float v) {
  Log("SetRotationAngle(" + O(o) + ", " + N(v) + ")");
}

void RecordingObjectApi::SetScale(Brenlow::BuiltObject* o, float x, float y) {
  Log("SetScale(" + O(o) + ", " + N(x) + ", " + N(y) + ")");
}

void RecordingObjectApi::SetCenter(Brenlow::BuiltObject* o, float x, float y) {
  Log("SetCenter(" + O(o) + ", " + N(x) + ", " + N(y) + ")");
}

void RecordingObjectApi::SetOpacity(Brenlow::BuiltObject* o, float v) {
  Log("SetOpacity(" + O(o) + ", " + N(v) + ")");
}

// The order is a float, so 10.0f is logged as 10 and 2.5f as 2.5.
void RecordingObjectApi::SetZOrder(Brenlow::BuiltObject* o, float v) {
  Log("SetZOrder(" + O(o) + ", " + N(v) + ")");
}

void RecordingObjectApi::SetHUDObject(Brenlow::BuiltObject* o, bool v) {
  Log("SetHUDObject(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetCollisionActorIndex(Brenlow::BuiltObject* o, std::int32_t v) {
  Log("SetCollisionActorIndex(" + O(o) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::Play(Brenlow::BuiltObject* o, bool v) {
  Log("Play(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetCurrentAnimationIndex(Brenlow::BuiltObject* o, std::uint32_t i, bool r) {
  Log("SetCurrentAnimationIndex(" + O(o) + ", " + std::to_string(i) + ", " + B(r) + ")");
}

void RecordingObjectApi::SetCurrentFrameIndex(Brenlow::BuiltObject* o, std::uint32_t i, bool f) {
  Log("SetCurrentFrameIndex(" + O(o) + ", " + std::to_string(i) + ", " + B(f) + ")");
}

void RecordingObjectApi::SetLoop(Brenlow::BuiltObject* o, bool v) {
  Log("SetLoop(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetAnimationSpeed(Brenlow::BuiltObject* o, float v) {
  Log("SetAnimationSpeed(" + O(o) + ", " + N(v) + ")");
}

void RecordingObjectApi::SetFlipHorizontal(Brenlow::BuiltObject* o, bool v) {
  Log("SetFlipHorizontal(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetFlipVertical(Brenlow::BuiltObject* o, bool v) {
  Log("SetFlipVertical(" + O(o) + ", " + B(v) + ")");
}

// The four floats go through N and k through std::to_string, yet 1.0f and the integer 1 look alike
// in the line; only the position tells them apart.
void RecordingObjectApi::AddPhysicalProperties(Brenlow::BuiltObject* o, float m, float i, float cx, float cy, std::uint32_t k) {
  Log("AddPhysicalProperties(" + O(o) + ", " + N(m) + ", " + N(i) + ", " + N(cx) + ", " + N(cy) + ", " + std::to_string(k) + ")");
}

void RecordingObjectApi::SetVelocity(Brenlow::BuiltObject* o, float x, float y) {
  Log("SetVelocity(" + O(o) + ", " + N(x) + ", " + N(y) + ")");
}

void RecordingObjectApi::SetAngularVelocity(Brenlow::BuiltObject* o, float v) {
  Log("SetAngularVelocity(" + O(o) + ", " + N(v) + ")");
}

// The two floats and the two switches alternate after the mode, so check an expected line against
// the parameter order.
Brenlow::BuiltObject* RecordingObjectApi::NewSound(const std::string& path, std::uint32_t mode, float intensity, bool looping, float fraction, bool flag) {
  const auto h = Handle<Brenlow::BuiltObject>(++objects_);
  Log(O(h) + " = NewSound(" + path + ", " + std::to_string(mode) + ", " + N(intensity) + ", " + B(looping) + ", " + N(fraction) + ", " + B(flag) + ")");
  return h;
}

void RecordingObjectApi::PlaySound(Brenlow::BuiltObject* o, bool v) {
  Log("PlaySound(" + O(o) + ", " + B(v) + ")");
}

void RecordingObjectApi::SetVolume(Brenlow::BuiltObject* o, float v) {
  Log("SetVolume(" + O(o) + ", " + N(v) + ")");
}

void RecordingObjectApi::SetPitch(Brenlow::BuiltObject* o, float v) {
  Log("SetPitch(" + O(o) + ", " + N(v) + ")");
}

// An empty text leaves nothing between its commas, as in "NewText(Label, , font)".
Brenlow::BuiltObject* RecordingObjectApi::NewText(const std::string& className, const std::string& text, const std::string& fontPath) {
  const auto h = Handle<Brenlow::BuiltObject>(++objects_);
  Log(O(h) + " = NewText(" + className + ", " + text + ", " + fontPath + ")");
  return h;
}

// Emitters have no tag helper, so the counter is printed directly. It was raised on the line
// before and is the same number the handle was made from.
Brenlow::BuiltEmitter* RecordingObjectApi::NewPointEmitter(float x, float y, float a, float b) {
  const auto h = Handle<Brenlow::BuiltEmitter>(++emitters_);
  Log("e" + std::to_string(emitters_) + " = NewPointEmitter(" + N(x) + ", " + N(y) + ", " + N(a) + ", " + N(b) + ")");
  return h;
}

Brenlow::BuiltObject* RecordingObjectApi::NewParticleSystem(const std::string& className, const std::string& path, std::uint32_t count, float size, float gx, float gy) {
  const auto h = Handle<Brenlow::BuiltObject>(++objects_);
  Log(O(h) + " = NewParticleSystem(" + className + ", " + path + ", " + std::to_string(count) + ", " + N(size) + ", " + N(gx) + ", " + N(gy) + ")");
  return h;
}

// Gets the emitter's number back from the handle, so that this line can be matched with the
// NewPointEmitter line that made it.
void RecordingObjectApi::SetEmitter(Brenlow::BuiltObject* o, Brenlow::BuiltEmitter* e) {
  Log("SetEmitter(" + O(o) + ", e" + std::to_string(Number(e)) + ")");
}

void RecordingObjectApi::SetRecycleParticles(Brenlow::BuiltObject* o, bool v) {
  Log("SetRecycleParticles(" + O(o) + ", " + B(v) + ")");
}

// Both numbers are logged as given, without sorting them or checking that the first is the
// smaller.
void RecordingObjectApi::SetEmissionRate(Brenlow::BuiltObject* o, float a, float b) {
  Log("SetEmissionRate(" + O(o) + ", " + N(a) + ", " + N(b) + ")");
}

// The factor is logged as a plain decimal number, not by a symbolic name.
void RecordingObjectApi::SetSrcBlendFactor(Brenlow::BuiltObject* o, std::uint32_t v) {
  Log("SetSrcBlendFactor(" + O(o) + ", " + std::to_string(v) + ")");
}

void RecordingObjectApi::SetDstBlendFactor(Brenlow::BuiltObject* o, std::uint32_t v) {
  Log("SetDstBlendFactor(" + O(o) + ", " + std::to_string(v) + ")");
}

// L takes a vector, so the braces build one from the array's range. All eight floats come out as
// one flat list in array order.
void RecordingObjectApi::SetParticleStartingColor(Brenlow::BuiltObject* o, const std::array<float, 8>& c) {
  Log("SetParticleStartingColor(" + O(o) + ", [" + L({c.begin(), c.end()}) + "])");
}

void RecordingObjectApi::SetParticleEndingColor(Brenlow::BuiltObject* o, const std::array<float, 8>& c) {
  Log("SetParticleEndingColor(" + O(o) + ", [" + L({c.begin(), c.end()}) + "])");
}

void RecordingObjectApi::SetParticleLifeTime(Brenlow::BuiltObject* o, float a, float b) {
  Log("SetParticleLifeTime(" + O(o) + ", " + N(a) + ", " + N(b) + ")");
}

void RecordingObjectApi::SetParticleSpeed(Brenlow::BuiltObject* o, float a, float b) {
  Log("SetParticleSpeed(" + O(o) + ", " + N(a) + ", " + N(b) + ")");
}

void RecordingObjectApi::SetParticleDirection(Brenlow::BuiltObject* o, std::uint32_t v) {
  Log("SetParticleDirection(" + O(o) + ", " + std::to_string(v) + ")");
}

// Flattened like the colours, but with four values.
void RecordingObjectApi::SetParticleStartingScale(Brenlow::BuiltObject* o, const std::array<float, 4>& s) {
  Log("SetParticleStartingScale(" + O(o) + ", [" + L({s.begin(), s.end()}) + "])");
}

void RecordingObjectApi::SetParticleEndingScale(Brenlow::BuiltObject* o, const std::array<float, 4>& s) {
  Log("SetParticleEndingScale(" + O(o) + ", [" + L({s.begin(), s.end()}) + "])");
}

void RecordingObjectApi::SetUseLocalCoordinates(Brenlow::BuiltObject* o, bool v) {
  Log("SetUseLocalCoordinates(" + O(o) + ", " + B(v) + ")");
}

// No particles are simulated; the time is only logged.
void RecordingObjectApi::WarmUp(Brenlow::BuiltObject* o, float v) {
  Log("WarmUp(" + O(o) + ", " + N(v) + ")");
}

// Here the layer comes before the object, unlike the setters. It is the plain layer number,
// without the 10 that GetCollisionId adds.
void RecordingObjectApi::AddGameObject(std::uint32_t layer, Brenlow::BuiltObject* o) {
  Log("AddGameObject(" + std::to_string(layer) + ", " + O(o) + ")");
}

}  // namespace GameTest
