#pragma once
// What the sweep kernels hand over (one Contact per contact found) and the
// rules that turn contacts into hit entries:
// - ContactSide: the earliest-contact rule of the pair tests between two
//   dynamic objects, one per object and call;
// - Mirror: the other object's copy of an entry;
// - StaticRecordWriter (in the static tests) gathers points in one record.
// The kernels decide where and when two shapes touch and nothing else, so
// the same kernel serves the pair tests and the tests against statics.

#include <cstdint>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Records.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Collision2D::Internal {

// Marks an end point without a crossing.
inline constexpr float kNoCrossing = 2000000.0f;
// A contact time no kernel produces: "no contact yet".
inline constexpr float kNoContactTime = 2.0f;

enum class ContactTiming {
  kEarliest,  // swept (0..1), resting (0) or tangent (1): only the earliest time keeps entries
  kSliding,   // collinear or exact-normal slide at 1.0: kept beside whatever earlier time stands
};

struct Contact {
  ContactTiming timing = ContactTiming::kEarliest;
  float time = 0.0f;
  int count = 1;  // 1 or 2 points
  Math::Vector2D point[2];
  Math::Vector2D normal[2];
  float penetration = 0.0f;
};

// The kernels' contact time d / L made definite: without motion a point
// already at the target touches at once, and a quotient that is not a number
// (infinite or NaN input) is no contact at all, so that every contact time
// handed on lies in [0, 1].
inline bool SweptTime(float d, float length, float& time) {
  if (length == 0.0f) {
    if (d != 0.0f) return false;
    time = 0.0f;
    return true;
  }
  time = d / length;
  return time >= 0.0f && time <= 1.0f;
}

inline float NotNegative(float v) { return v > 0.0f ? v : 0.0f; }

inline Math::Vector2D Unit(Math::Vector2D v) {
  v.Normalize();
  return v;
}

// Front normal of a direction: a quarter turn counter-clockwise.
inline Math::Vector2D FrontNormal(const Math::Vector2D& u) { return Math::Vector2D(-u.y, u.x); }

inline Math::Vector2D SegmentDirection(const Math::LineSegment2D& s) { return Unit(s.points[1] - s.points[0]); }

// The normal of a resting circle's cut of a segment, toward the circle.
// Segments are one-sided, their front normal pointing out of the solid; a
// circle whose centre lies behind a face and beyond one of its ends has
// come round the corner at that end (a foot on a block's top corner cuts
// the block's side face there; a player beside an ice block cuts the ends
// of the ice's inner lines; an ice block made over a player standing
// against a wall has the left end of its top inside the player's head).
// The face's own normal would hold such a circle as if it stood against
// the face: the player at a block's top corner could not walk on, and one
// beside an ice block was pinned to the floor and could not jump. Nor is
// it the corner itself that the circle meets: the solid turns there, and a
// centre behind the face and past its end lies beside the side that turns,
// whose normal runs along the face, out past that end. A normal from the
// end to the centre would point behind the face as far as the centre lies
// behind it, and pressed the head under an ice block's top down to the
// floor, so that the player wedged between the ice and a wall could not
// even jump. Every other cut keeps the face's front normal.
inline Math::Vector2D CutNormal(const Math::Vector2D& centre, const Math::LineSegment2D& s) {
  const Math::Vector2D d = SegmentDirection(s);
  const Math::Vector2D front = FrontNormal(d);
  const Math::Vector2D fromA = centre - s.points[0];
  if (!(Math::Dot(fromA, front) < 0.0f)) return front;
  const float along = Math::Dot(fromA, d);
  if (along < 0.0f) return -d;
  if (along > (s.points[1] - s.points[0]).Length()) return d;
  return front;
}

// A fixed segment with its unit direction and front normal.
struct FixedSegment {
  Math::LineSegment2D segment;
  Math::Vector2D direction;
  Math::Vector2D normal;
};

inline FixedSegment MakeFixedSegment(const Math::LineSegment2D& s) {
  FixedSegment fixed{s, SegmentDirection(s), Math::Vector2D()};
  fixed.normal = FrontNormal(fixed.direction);
  return fixed;
}

// Which vector of a DGEO_C an entry lands in: it follows the other party's
// shape. The own-shape id goes to the array of the own shape's kind.
enum class ShapeKind { kSegment, kCircle };

inline ShapeHitRecord& EntryUnderConstruction(DGEO_C& record, ShapeKind otherShape) {
  if (otherShape == ShapeKind::kSegment) return record.lineSegments.UnderConstruction();
  return record.circles.UnderConstruction();
}

inline void CommitEntry(DGEO_C& record, ShapeKind otherShape) {
  if (otherShape == ShapeKind::kSegment) {
    record.CommitLineSegment();
  } else {
    record.CommitCircle();
  }
}

inline std::uint32_t& OwnShapeId(ShapeHitRecord& entry, ShapeKind ownShape) {
  return ownShape == ShapeKind::kSegment ? entry.myLineSegmentUserId[0] : entry.myCircleUserId[0];
}

inline std::uint32_t OwnShapeId(const ShapeHitRecord& entry, ShapeKind ownShape) {
  return ownShape == ShapeKind::kSegment ? entry.myLineSegmentUserId[0] : entry.myCircleUserId[0];
}

inline int ClampedPointCount(int count) {
  if (count < 0) return 0;
  return count > ShapeHitRecord::kMaxPoints ? ShapeHitRecord::kMaxPoints : count;
}

// The other object's view of a contact: same points and depth, normals
// reversed, the two shape ids exchanged.
inline void Mirror(const ShapeHitRecord& source, ShapeKind sourceOwnShape, ShapeHitRecord& target,
                   ShapeKind targetOwnShape) {
  const int count = ClampedPointCount(source.numberOfIntersectedPoints);
  target.numberOfIntersectedPoints = count;
  for (int i = 0; i < count; ++i) {
    target.contactPoint[i] = source.contactPoint[i];
    target.normal[i] = -source.normal[i];
  }
  target.penetrationDistance = source.penetrationDistance;
  target.userId = OwnShapeId(source, sourceOwnShape);
  OwnShapeId(target, targetOwnShape) = source.userId;
}

inline void WriteEntry(ShapeHitRecord& entry, const Contact& contact, std::uint32_t otherShapeId,
                       std::uint32_t ownShapeId, ShapeKind ownShape) {
  entry.numberOfIntersectedPoints = contact.count;
  for (int i = 0; i < contact.count; ++i) {
    entry.contactPoint[i] = contact.point[i];
    entry.normal[i] = contact.normal[i];
  }
  entry.penetrationDistance = NotNegative(contact.penetration);
  entry.userId = otherShapeId;
  OwnShapeId(entry, ownShape) = ownShapeId;
}

// One object's side of a pair test call: its contact time (shared with the
// other tests of the sub-step), its hit flag, its resting limit and the entry
// it builds. Entries are written only into the slot under construction of
// the kind this call produces (after the other object's shape).
//
// A slot under construction that this call has not written holds nothing of
// this call (a blank slot, or a contact dropped earlier); it is never
// committed and never mirrored, so every committed entry is a contact found
// in the sub-step it belongs to.
class ContactSide {
public:
  ContactSide(DynamicObject& object, float& time, std::uint8_t& hit, ShapeKind ownShape, ShapeKind otherShape)
      : rest(object.collisionThickness),
        object_(object),
        time_(time),
        hit_(hit),
        ownShape_(ownShape),
        otherShape_(otherShape) {}

  DGEO_C& Record() { return object_.collisionResults.geometricHits.UnderConstruction(); }
  ShapeHitRecord& Entry() { return EntryUnderConstruction(Record(), otherShape_); }
  float& Time() { return time_; }
  bool Hit() const { return hit_ != 0; }
  void SetHit() { hit_ = 1; }
  bool Written() const { return written_; }
  ShapeKind OwnShape() const { return ownShape_; }

  // The earliest-contact rule; the hit flag is set in every case.
  void Offer(const Contact& contact, std::uint32_t otherShapeId, std::uint32_t ownShapeId) {
    hit_ = 1;
    if (contact.timing == ContactTiming::kSliding) {
      if (time_ <= 1.0f) {
        CommitWritten();
      } else {
        time_ = 1.0f;
        DropEntries();
      }
    } else if (contact.time > time_) {
      return;
    } else if (contact.time == time_) {
      CommitWritten();
    } else if (contact.time < time_) {
      time_ = contact.time;
      DropEntries();
    } else {
      return;  // not a number: never produced by the kernels
    }
    WriteEntry(Entry(), contact, otherShapeId, ownShapeId, ownShape_);
    written_ = true;
  }

  // This side's entry becomes the mirror of the other side's.
  void TakeMirrorOf(ContactSide& other) {
    if (!other.written_) return;
    Mirror(other.Entry(), other.ownShape_, Entry(), ownShape_);
    written_ = true;
  }

  void CommitWritten() {
    if (!written_) return;
    CommitEntry(Record(), otherShape_);
    written_ = false;
  }

  bool tested = false;
  float rest;

private:
  void DropEntries() {
    Record().lineSegments.ResetUsed();
    Record().circles.ResetUsed();
    written_ = false;
  }

  DynamicObject& object_;
  float& time_;
  std::uint8_t& hit_;
  ShapeKind ownShape_;
  ShapeKind otherShape_;
  bool written_ = false;
};

// End of a both-moving call: an object that touched while the other was
// never examined hands the other the mirror of its entry; then each side's
// entry is committed, with the mirror for a side that found nothing itself.
// A mirrored side gets the contact time 1.0 unless an earlier contact of
// the sub-step already stands for it: its pose at contact follows that time,
// and a contact time never moves later within a sub-step.
inline void FinishMovingCall(ContactSide& a, ContactSide& b) {
  if (a.Hit() && !b.tested && !b.Hit()) {
    if (b.Time() > 1.0f) b.Time() = 1.0f;
    b.SetHit();
    b.TakeMirrorOf(a);
  }
  if (b.Hit() && !a.tested && !a.Hit()) {
    if (a.Time() > 1.0f) a.Time() = 1.0f;
    a.SetHit();
    a.TakeMirrorOf(b);
  }
  if (b.Hit()) {
    if (!a.Hit()) {
      a.TakeMirrorOf(b);
      a.CommitWritten();
    }
    b.CommitWritten();
  }
  if (a.Hit()) {
    if (!b.Hit()) {
      b.TakeMirrorOf(a);
      b.CommitWritten();
    }
    a.CommitWritten();
  }
}

}  // namespace Collision2D::Internal
