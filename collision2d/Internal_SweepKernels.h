#pragma once
// The four sweep kernels of the narrow phase. Each finds where and when one
// moving shape of an object (the "own" shape) meets one shape held still for
// the sub-step (the target), and hands every contact to a sink; the caller's
// sink applies the contact-time rule of its test. Each pair test, the
// one-moving tests and the tests against statics all run these kernels, so
// the geometry exists once.
//
// Every kernel returns whether it found a contact, lowers rest for each
// resting contact it reports (a resting contact must be shallower than the
// limit), and sets tested when it examined the own shape's motion at all.
// Expressions keep the operand order of the algorithm: the callers compare
// results exactly.

#include <cmath>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"
#include "math/Math_Vector2D.h"

namespace Collision2D::Internal {

// Two crossing distances this close count as one two-point contact.
inline constexpr float kTieBand = 0.0005f;

// ---------------------------------------------------------------------------
// Own segment swept from t0 to t1 against a fixed segment.

struct SweptSegment {
  const DynamicObject* self;
  Math::LineSegment2D start;  // at t0
  Math::LineSegment2D end;    // at t1
  Math::Vector2D local[2];    // object-space end points
  Math::Vector2D normal;      // front normal of start
  Math::Vector2D reference;   // self's reference point at t0
  float f;                    // step fraction
  float remaining;            // frame fraction left from t0
};

struct SweepCandidate {
  bool present = false;
  float d = 0.0f;
  float time = 0.0f;
  Math::Vector2D point;
};

template <class Sink>
bool SweepSegmentAgainstSegment(const SweptSegment& own, const FixedSegment& target, float& rest, bool& tested,
                                Sink&& offer) {
  using Math::Dot;
  using Math::Vector2D;
  const DynamicObject& self = *own.self;
  const Vector2D& nT = target.normal;
  const Vector2D& tA = target.segment.points[0];
  const Vector2D& tB = target.segment.points[1];
  bool hit = false;
  SweepCandidate own0, own1, otherB, otherA;  // E1, E2, E3 (target's B), E4 (target's A)

  // E1, E2: the own end points' sweep against the target.
  for (int i = 0; i < 2; ++i) {
    const Vector2D& x0 = own.start.points[i];
    const Vector2D& x1 = own.end.points[i];
    const Vector2D w = x1 - x0;
    const float length = w.Length();
    const Vector2D wHat = Unit(w);
    if (!(Dot(nT, wHat) <= 0.0f && Dot(own.normal, wHat) >= 0.0f)) continue;
    tested = true;
    Vector2D p;
    Math::LineSegment2D overlap;
    const Math::Classification code = target.segment.ClassifyToRay(Math::Ray2D(x0, wHat), p, overlap);
    if (code == Math::INTERSECTING) {
      const float d = (p - x0).Length();
      float time = 0.0f;
      if (d <= length && SweptTime(d, length, time)) {
        hit = true;
        SweepCandidate& candidate = i == 0 ? own0 : own1;
        candidate = {true, d, time, p};
      }
    } else if (code == Math::COINCIDENT) {
      // Sliding along the target, started strictly between its end points.
      if (Dot(tA - x0, tB - x0) < 0.0f) {
        hit = true;
        const Vector2D g = self.PositionAt(own.local[i], 1.0f);
        Contact c;
        c.timing = ContactTiming::kSliding;
        c.time = 1.0f;
        c.point[0] = x1;
        c.normal[0] = nT;
        c.penetration = NotNegative(Dot(-nT, g - target.segment.points[i]));
        offer(c);
      }
    } else {
      // Already just behind the front face.
      const Math::Classification behind = target.segment.ClassifyToRay(Math::Ray2D(x0, nT), p, overlap);
      if (behind == Math::INTERSECTING) {
        const float d = (x0 - p).Length();
        if (d <= rest) {
          rest = d;
          hit = true;
          const Vector2D g = self.PositionAt(own.local[i], 1.0f);
          Contact c;
          c.time = 0.0f;
          c.point[0] = p;
          c.normal[0] = nT;
          c.penetration = NotNegative(Dot(g - p, -nT));
          offer(c);
        }
      }
    }
  }

  // E3, E4: the target's end points as the own object's motion sees them.
  auto carried = [&](const Vector2D& p, float fraction) {
    return own.reference + self.MotionAt(p - own.reference, fraction);
  };
  for (int j = 0; j < 2; ++j) {
    if (j == 0 ? own0.present : own1.present) continue;
    const Vector2D& y = j == 0 ? tB : tA;
    const bool side = j == 0 ? Dot(target.direction, own.start.points[1] - tB) < 0.0f
                             : Dot(target.direction, own.start.points[0] - tA) > 0.0f;
    const Vector2D r = y - self.stepPosition;
    const Vector2D w = self.InverseMotionAt(r, own.f) - r;
    const float length = w.Length();
    const Vector2D wHat = Unit(w);
    if (!(Dot(nT, wHat) > 0.0f)) continue;
    Vector2D p;
    Math::LineSegment2D overlap;
    if (Dot(own.normal, wHat) <= 0.0f) {
      tested = true;
      if (own.start.ClassifyToRay(Math::Ray2D(y, wHat), p, overlap) == Math::INTERSECTING) {
        const float d = (p - y).Length();
        if (d <= length) {
          const float c = Dot(wHat, nT);
          if (c != 1.0f && c != -1.0f) {
            float time = 0.0f;
            if (SweptTime(d, length, time)) {
              hit = true;
              SweepCandidate& candidate = j == 0 ? otherB : otherA;
              candidate = {true, d, time, p};
            }
            continue;
          }
          // Moving exactly along the target's normal.
          hit = true;
          const Vector2D h = carried(p, own.remaining);
          Contact contact;
          contact.timing = ContactTiming::kSliding;
          contact.time = 1.0f;
          contact.point[0] = carried(p, own.f);
          contact.normal[0] = -own.normal;
          contact.penetration = NotNegative(Dot(-own.normal, h - y));
          offer(contact);
        }
      }
    }
    tested = true;
    if (side && own.start.ClassifyToRay(Math::Ray2D(y, own.normal), p, overlap) == Math::INTERSECTING) {
      const float d = (p - y).Length();
      if (d <= rest) {
        rest = d;
        hit = true;
        const Vector2D h = carried(p, own.remaining);
        Contact contact;
        contact.time = 0.0f;
        contact.point[0] = y;
        contact.normal[0] = -own.normal;
        contact.penetration = NotNegative(Dot(h - y, own.normal));
        offer(contact);
      }
    }
  }

  // Combination: at most two candidates, compared by distance.
  const SweepCandidate* order[4] = {&own0, &own1, &otherB, &otherA};
  const SweepCandidate* x = nullptr;
  const SweepCandidate* y = nullptr;
  for (const SweepCandidate* candidate : order) {
    if (!candidate->present) continue;
    if (!x) {
      x = candidate;
    } else if (!y) {
      y = candidate;
    }
  }
  if (!x) return hit;

  auto single = [&](const SweepCandidate* candidate) {
    Contact contact;
    contact.time = candidate->time;
    if (candidate == &own0 || candidate == &own1) {
      const Vector2D g = self.PositionAt(own.local[candidate == &own0 ? 0 : 1], 1.0f);
      contact.point[0] = candidate->point;
      contact.normal[0] = nT;
      contact.penetration = NotNegative(Dot(g - candidate->point, -nT));
    } else {
      const Vector2D& yPoint = candidate == &otherB ? tB : tA;
      const Vector2D h = carried(candidate->point, own.remaining);
      contact.point[0] = yPoint;
      contact.normal[0] = -own.normal;
      contact.penetration = NotNegative(Dot(h - yPoint, own.normal));
    }
    offer(contact);
  };

  if (!y) {
    single(x);
    return hit;
  }
  if (!Math::IsWithin(x->d, y->d, kTieBand)) {
    single(x->d < y->d ? x : y);
    return hit;
  }
  Contact contact;
  contact.count = 2;
  contact.normal[0] = nT;
  contact.normal[1] = nT;
  Vector2D deepest;
  if (x == &own0 && y == &own1) {
    contact.point[0] = own0.point;
    contact.point[1] = own1.point;
    contact.time = own0.time;
    deepest = self.PositionAt(own.local[0], 1.0f);
  } else if (x == &own0) {  // with E4
    contact.point[0] = own0.point;
    contact.point[1] = tA;
    contact.time = own0.time;
    deepest = self.PositionAt(own.local[0], 1.0f);
  } else if (x == &own1) {  // with E3
    contact.point[0] = own1.point;
    contact.point[1] = tB;
    contact.time = own1.time;
    deepest = self.PositionAt(own.local[1], 1.0f);
  } else {  // E3 with E4
    contact.point[0] = tA;
    contact.point[1] = tB;
    contact.time = otherA.time;
    deepest = carried(otherA.point, own.remaining);
  }
  contact.penetration = NotNegative(Dot(deepest - contact.point[0], -nT));
  offer(contact);
  return hit;
}

// ---------------------------------------------------------------------------
// Own segment at the end of the sub-step against a circle held at its start;
// the segment's points are traced back along the own inverse motion.

struct SegmentAtStepEnd {
  const DynamicObject* self;
  FixedSegment segment;         // at t1
  Math::Vector2D stepPosition;  // self's reference point at t1
  float f;
  float remaining;  // frame fraction left after t1
  // How an end point's start-of-sub-step position is formed: from the
  // inverse motion plus the reference point (true), or from the end point
  // plus its backward motion (false).
  bool startFromReference;
};

template <class Sink>
bool SweepSegmentAgainstCircle(const SegmentAtStepEnd& own, const Math::Circle2D& circle, float& rest,
                               bool& tested, Sink&& offer) {
  using Math::Dot;
  using Math::Vector2D;
  const DynamicObject& self = *own.self;
  const Vector2D& wa = own.segment.segment.points[0];
  const Vector2D& wb = own.segment.segment.points[1];
  const Vector2D& n = own.segment.normal;
  const Vector2D& k = circle.center;
  const float r = circle.radius;
  bool hit = false;

  auto frameEnd = [&](const Vector2D& v) { return self.MotionAt(v, own.remaining) + own.stepPosition; };
  auto report = [&](float time, const Vector2D& point, const Vector2D& from) {
    Contact c;
    c.time = time;
    c.point[0] = point;
    c.normal[0] = Unit(point - k);
    c.penetration = NotNegative(Dot(point - from, c.normal[0]));
    offer(c);
  };

  Vector2D foot;
  const float dist = k.DistanceToLine(wa, own.segment.direction, foot);
  if (!(r > dist)) {
    // Touching the carrier line exactly, with the foot on the segment.
    if (r == dist && Dot(wa - foot, wb - foot) <= 0.0f) {
      const Vector2D v = foot - own.stepPosition;
      const Vector2D back = Unit(self.InverseMotionAt(v, own.f) - v);
      if (Dot(n, back) <= 0.0f) {
        tested = true;
        hit = true;
        report(1.0f, foot, frameEnd(v));
      }
    }
    return hit;
  }

  if (Dot(wa - foot, wb - foot) < 0.0f) {
    // The deepest point of the segment is the foot.
    const Vector2D v = foot - own.stepPosition;
    const Vector2D w = self.InverseMotionAt(v, own.f) - v;
    const float length = w.Length();
    const Vector2D back = Unit(w);
    if (!(Dot(n, back) <= 0.0f)) return hit;
    tested = true;
    Vector2D points[2];
    if (Math::Ray2D(foot, back).ClassifyToCircle(circle, points) != Math::ONE_INTERSECTION) return hit;
    const Vector2D& h = points[0];
    const float dF = (foot - h).Length();
    if (length < dF) {
      const float depth = NotNegative(Dot(h - foot, Unit(h - k)));
      if (depth < rest) {
        rest = depth;
        hit = true;
        report(0.0f, h, frameEnd(v));
      }
    } else {
      float time = 0.0f;
      if (SweptTime(length - dF, length, time)) {
        hit = true;
        report(time, h, frameEnd(v));
      }
    }
    return hit;
  }

  // An end point is the deepest point.
  struct EndPoint {
    float d = kNoCrossing;
    float length = 0.0f;
    Vector2D v;
    Vector2D h;
  } ends[2];
  for (int i = 0; i < 2; ++i) {
    const Vector2D& x = own.segment.segment.points[i];
    const Math::Classification where = x.ClassifyToCircle(circle);
    if (where != Math::INSIDE && where != Math::INTERSECTING) continue;
    EndPoint& e = ends[i];
    e.v = x - own.stepPosition;
    const Vector2D startOffset = self.InverseMotionAt(e.v, own.f);
    const Vector2D w = startOffset - e.v;
    e.length = w.Length();
    const Vector2D back = Unit(w);
    if (!(Dot(n, back) <= 0.0f)) continue;
    tested = true;
    if (where == Math::INTERSECTING) {
      e.d = e.length;
      e.h = x;
      continue;
    }
    Vector2D points[2];
    if (Math::Ray2D(x, back).ClassifyToCircle(circle, points) != Math::ONE_INTERSECTION) continue;
    e.h = points[0];
    const Vector2D start = own.startFromReference ? startOffset + own.stepPosition : x + w;
    e.d = (start - e.h).Length();
  }
  const int chosen = ends[1].d <= ends[0].d ? 1 : 0;
  const EndPoint& e = ends[chosen];
  const Vector2D& x = own.segment.segment.points[chosen];
  if (e.d <= e.length) {
    float time = 0.0f;
    if (SweptTime(e.d, e.length, time)) {
      hit = true;
      report(time, e.h, frameEnd(e.v));
    }
  } else if (e.d != kNoCrossing && e.length < e.d) {
    const float depth = Dot(e.h - x, Unit(e.h - k));
    if (depth < rest) {
      rest = depth;
      hit = true;
      report(0.0f, e.h, frameEnd(e.v));
    }
  }
  return hit;
}

// ---------------------------------------------------------------------------
// Own circle swept from its start to its end centre against a fixed segment.

struct SweptCircle {
  const DynamicObject* self;
  Math::Vector2D start;         // centre at t0
  Math::Vector2D end;           // centre at t1
  Math::Vector2D frameEnd;      // centre at the end of the frame
  float radius;
  Math::Vector2D stepPosition;  // self's reference point at t1
  float f;
};

template <class Sink>
bool SweepCircleAgainstSegment(const SweptCircle& own, const FixedSegment& target, float& rest, bool& tested,
                               Sink&& offer) {
  using Math::Dot;
  using Math::Vector2D;
  const DynamicObject& self = *own.self;
  const Vector2D& n = target.normal;
  const Vector2D& sa = target.segment.points[0];
  const Vector2D& sb = target.segment.points[1];
  const float r = own.radius;
  const Vector2D m = own.end - own.start;
  const float length = m.Length();
  const Vector2D mHat = Unit(m);
  const Vector2D lead = own.start - n * r;  // the start circle's point that leads toward the front
  bool hit = false;
  bool endPoints = false;

  if (Dot(n, mHat) > 0.0f) {
    endPoints = true;
  } else {
    tested = true;
    Vector2D p;
    Math::LineSegment2D overlap;
    const Math::Classification code = target.segment.ClassifyToRay(Math::Ray2D(lead, mHat), p, overlap);
    if (code == Math::INTERSECTING) {
      const float d = (p - lead).Length();
      float time = 0.0f;
      if (d <= length && SweptTime(d, length, time)) {
        hit = true;
        Contact c;
        c.time = time;
        c.point[0] = p;
        c.normal[0] = n;
        c.penetration = NotNegative(Dot(own.frameEnd - n * r - p, -n));
        offer(c);
      }
    } else if (code == Math::COINCIDENT) {
      const float toB = (sb - lead).Length();
      const float toA = (sa - lead).Length();
      const float d = toB <= toA ? toB : toA;
      float time = 0.0f;
      if (d <= length && SweptTime(d, length, time)) {
        hit = true;
        Contact c;
        c.time = time;
        c.point[0] = lead;
        c.normal[0] = Unit(own.start - lead);
        c.penetration = 0.0f;
        offer(c);
      }
    } else {
      if (target.segment.ClassifyToRay(Math::Ray2D(lead, n), p, overlap) == Math::INTERSECTING) {
        const float d = (lead - p).Length();
        if (d < rest) {
          rest = d;
          hit = true;
          Vector2D foot;
          Contact c;
          c.time = 0.0f;
          c.point[0] = lead;
          c.normal[0] = n;
          c.penetration = (own.frameEnd - n * r).DistanceToLine(sa, target.direction, foot);
          offer(c);
        }
      }
      endPoints = code == Math::NOT_INTERSECTING;
    }
  }
  if (!endPoints) return hit;

  // The target's end points against the start circle, in the own moving frame.
  const Math::Circle2D startCircle(own.start, r);
  struct EndPoint {
    float d = kNoCrossing;
    float length = 0.0f;
    Vector2D back;
  } ends[2];
  for (int i = 0; i < 2; ++i) {
    const Vector2D& y = target.segment.points[i];
    EndPoint& e = ends[i];
    const Vector2D v = y - own.stepPosition;
    const Vector2D w = self.InverseMotionAt(v, own.f) - v;
    e.length = w.Length();
    e.back = Unit(w);
    if (!(Dot(n, e.back) >= 0.0f)) continue;
    tested = true;
    Vector2D points[2];
    if (Math::Ray2D(y, e.back).ClassifyToCircle(startCircle, points) != Math::NOT_INTERSECTING) {
      e.d = (points[0] - y).Length();
    }
  }
  const int chosen = ends[1].d <= ends[0].d ? 1 : 0;
  const EndPoint& e = ends[chosen];
  const Vector2D& y = target.segment.points[chosen];
  if (e.length < e.d) {
    // Resting: the end point already inside the start circle.
    if (!(Dot(n, -e.back) <= 0.0f)) return hit;
    Vector2D points[2];
    if (Math::Ray2D(y, -e.back).ClassifyToCircle(startCircle, points) != Math::ONE_INTERSECTION) return hit;
    const float d = (points[0] - y).Length();
    if (d < rest) {
      rest = d;
      hit = true;
      Contact c;
      c.time = 0.0f;
      c.point[0] = y;
      c.normal[0] = Unit(own.start - y);
      c.penetration = NotNegative(Dot(y - (own.frameEnd - c.normal[0] * r), c.normal[0]));
      offer(c);
    }
    return hit;
  }
  float time = 0.0f;
  if (!SweptTime(e.d, e.length, time)) return hit;
  hit = true;
  const Vector2D centre = own.start + (own.end - own.start) * time;
  Contact c;
  c.time = time;
  c.point[0] = y;
  c.normal[0] = Unit(centre - y);
  c.penetration = NotNegative(Dot(y - (own.frameEnd - c.normal[0] * r), c.normal[0]));
  offer(c);
  return hit;
}

// ---------------------------------------------------------------------------
// Own circle swept along a straight path against a circle held still.

struct CircleSweep {
  Math::Vector2D start;   // mover's centre at the start of the sub-step
  Math::Vector2D end;     // ... and at its end
  float radius;           // mover's radius
  Math::Vector2D target;  // target centre
  float targetRadius;
  Math::Vector2D sweptReference;   // mover centre the penetration of a swept contact measures from
  Math::Vector2D restingReference; // ... of a resting contact
  // The radius sum and the half chord's radicand in double precision before
  // rounding (the both-moving test), or all in single precision.
  bool wideRadiusSum;
};

template <class Sink>
bool SweepCircleAgainstCircle(const CircleSweep& s, float& rest, bool& tested, Sink&& offer) {
  using Math::Dot;
  using Math::Vector2D;
  const Vector2D m = s.end - s.start;
  const float length = m.Length();
  const Vector2D mHat = Unit(m);
  const Vector2D toTarget = s.target - s.start;
  const float startDistance = toTarget.Length();
  const Vector2D dHat = Unit(toTarget);
  if (!(Dot(dHat, mHat) >= 0.0f)) return false;
  tested = true;
  // Without motion the path has no direction to measure along.
  if (m.x == 0.0f && m.y == 0.0f) return false;

  Vector2D foot;
  const float dist = s.start.DistanceToLine(Math::Line2D(s.target, Vector2D(-mHat.y, mHat.x)), foot);
  const float e = (s.target - foot).Length();
  float halfChord = 0.0f;
  float overlapDepth = 0.0f;
  if (s.wideRadiusSum) {
    const double sum = static_cast<double>(s.radius) + static_cast<double>(s.targetRadius);
    if (!(static_cast<double>(e) <= sum)) return false;
    const float radicand = static_cast<float>(sum * sum - static_cast<double>(e) * static_cast<double>(e));
    halfChord = std::sqrt(radicand);
    overlapDepth = static_cast<float>(sum - static_cast<double>(startDistance));
  } else {
    const float sum = s.radius + s.targetRadius;
    if (!(e <= sum)) return false;
    halfChord = std::sqrt(sum * sum - e * e);
    overlapDepth = sum - startDistance;
  }
  const float g = dist - halfChord;

  Contact c;
  Vector2D reference;
  if (g < 0.0f) {
    if (!(overlapDepth < rest)) return false;
    rest = overlapDepth;
    c.time = 0.0f;
    reference = s.restingReference;
  } else if (g <= length) {
    if (!SweptTime(g, length, c.time)) return false;
    reference = s.sweptReference;
  } else {
    return false;
  }
  const Vector2D atContact = foot - mHat * halfChord;
  const Vector2D n = Unit(atContact - s.target);
  c.point[0] = s.target + n * s.targetRadius;
  c.normal[0] = n;
  c.penetration = NotNegative(Dot(-n, reference - n * s.radius - c.point[0]));
  offer(c);
  return true;
}

}  // namespace Collision2D::Internal
