#pragma once
// The shape-against-shape tests of one candidate pair, as the pair
// dispatcher (TestGeometricPair) calls them for one sub-step. They are public
// so that tools and tests can drive a single sub-step.
//
// All of them are called on their first object (a) with the other (b); both
// need a current collision frame. They write only entries of the two objects'
// DGEO_C records under construction (and the sub-step poses stepPosition,
// stepLineSegments, stepCircles); the DGEO_C records themselves are filled
// and committed by the dispatcher.
//
// Contact times are fractions of the sub-step, 2.0 meaning none yet; a test
// keeps the earliest one it sees. f is 1/n, k the sub-step number 1..n.

#include <cstdint>

namespace Collision2D {

class DynamicObject;

// Both objects moved. tA/hitA belong to a and tB/hitB to b; the dispatcher
// clears the hit flags before each call and shares the contact times across
// the four tests of a sub-step. n is the pair's sub-step count.
void TestMovingSegmentsSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                                const std::int32_t& n, std::uint8_t& hitA, std::uint8_t& hitB);
// a's segments against b's circles; called a second time with the roles
// exchanged (and the times and flags passed in the matching places).
void TestMovingSegmentsCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                               const std::int32_t& n, std::uint8_t& hitA, std::uint8_t& hitB);
void TestMovingCirclesCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                              std::uint8_t& hitA, std::uint8_t& hitB);

// Only a moved; b is taken at its old pose. True when a contact was found
// (also when it came later than t and so wrote nothing).
bool TestOneMovingSegmentsSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t);
bool TestOneMovingSegmentsCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t);
bool TestOneMovingCirclesSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t);
bool TestOneMovingCirclesCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t);

// Neither moved: the old poses are classified against each other; each
// touching shape pair commits one entry in each object.
bool TestIdleSegmentsSegments(DynamicObject& a, DynamicObject& b);
bool TestIdleSegmentsCircles(DynamicObject& a, DynamicObject& b);
bool TestIdleCirclesSegments(DynamicObject& a, DynamicObject& b);
bool TestIdleCirclesCircles(DynamicObject& a, DynamicObject& b);

}  // namespace Collision2D
