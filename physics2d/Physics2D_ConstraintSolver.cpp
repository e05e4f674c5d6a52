#include "physics2d/Physics2D_ConstraintSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "math/Math_Wide.h"

namespace Physics2D {

std::uint8_t ConstraintSolver::postCollisionMode_ = 0;

namespace {
// Where a row whose body has no accumulator writes: the static body's share
// is always zero, and a body outside the solve must not be written.
thread_local float discardAccumulator[3];
}  // namespace

ConstraintSolver::ConstraintSolver()
    : iterations_(75),
      warmStart_(0),
      relaxation_(1.0f),
      rowCount_(0),
      rowCapacity_(0),
      bodyCount_(0),
      bodyCapacity_(0),
      postCollision_(0),
      lastSweepCount_(0),
      levelSchedule_(1),
      lastLevelCount_(0) {}

void ConstraintSolver::SetPostCollision(bool on) {
  postCollision_ = on ? 1 : 0;
  postCollisionMode_ = postCollision_;
}

void ConstraintSolver::Prepare(std::uint32_t rows, std::uint32_t bodies) {
  rowCount_ = rows;
  bool reallocated = false;
  if (rows > rowCapacity_) {
    rowCapacity_ = rows;
    const std::size_t width = static_cast<std::size_t>(kJacobianWidth) * rows;
    jacobian_.assign(width, 0.0f);
    massJacobian_.assign(width, 0.0f);
    rows_.clear();  // releases the old rows' bodies
    rows_.resize(rows);
    for (auto* array : {&target_, &cfm_, &diagonal_, &rhs_, &lower_, &upper_, &lambda_}) {
      array->assign(rows, 0.0f);
    }
    rowAccumulators_.assign(2 * static_cast<std::size_t>(rows), nullptr);
    rowSideMoves_.assign(rows, 0);
    reallocated = true;
  }
  bodyCount_ = bodies;
  if (bodies > bodyCapacity_) {
    bodyCapacity_ = bodies;
    accumulators_.assign(3 * static_cast<std::size_t>(bodies), 0.0f);
  }
  if (rows != 0) {
    const std::size_t width = static_cast<std::size_t>(kJacobianWidth) * rows;
    std::fill_n(jacobian_.begin(), width, 0.0f);
    std::fill_n(massJacobian_.begin(), width, 0.0f);
    for (auto* array : {&target_, &cfm_, &lower_, &upper_}) std::fill_n(array->begin(), rows, 0.0f);
    if (reallocated) std::fill_n(lambda_.begin(), rows, 0.0f);
    for (std::uint32_t i = 0; i < rows; ++i) {
      rows_[i].frictionRow = -1;
      rows_[i].frictionCoefficient = 0.0f;
    }
  }
  if (bodies != 0) std::fill(accumulators_.begin(), accumulators_.end(), 0.0f);
}

RowViews ConstraintSolver::GetRowViews(std::uint32_t firstRow, std::uint32_t count) {
  RowViews views;
  if (firstRow >= rowCount_ || count > rowCount_ - firstRow) return views;
  views.jacobian = &jacobian_[static_cast<std::size_t>(kJacobianWidth) * firstRow];
  views.target = &target_[firstRow];
  views.cfm = &cfm_[firstRow];
  views.lower = &lower_[firstRow];
  views.upper = &upper_[firstRow];
  views.rows = &rows_[firstRow];
  views.count = count;
  return views;
}

void ConstraintSolver::Solve(const StepContext& step) {
  lastSweepCount_ = 0;
  if (rowCount_ == 0) return;
  const float inverseStep = step.inverseStep;
  const std::uint32_t n = rowCount_;

  // Right-hand side.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (postCollision_) {
      rhs_[i] = target_[i] * inverseStep;
      continue;
    }
    const float* J = &jacobian_[kJacobianWidth * i];
    float u[6] = {0, 0, 0, 0, 0, 0};
    const RigidBody* bodies[2] = {rows_[i].firstBody.Get(), rows_[i].secondBody.Get()};
    for (int side = 0; side < 2; ++side) {
      const RigidBody* body = bodies[side];
      if (!body) continue;
      const MassProperties& mass = body->GetMassProperties();
      const Math::Vector2D& force = body->GetForce();
      const Math::Vector2D& velocity = body->GetVelocity();
      u[3 * side + 0] = mass.inverseMass * force.x + velocity.x * inverseStep;
      u[3 * side + 1] = mass.inverseMass * force.y + velocity.y * inverseStep;
      u[3 * side + 2] = mass.inverseInertia * body->GetTorque() + body->GetAngularVelocityRadians() * inverseStep;
    }
    float sum = 0.0f;
    for (int k = 0; k < 6; ++k) sum += J[k] * u[k];
    rhs_[i] = target_[i] * inverseStep - sum;
  }

  for (std::uint32_t i = 0; i < n; ++i) cfm_[i] = cfm_[i] * inverseStep;

  // M^-1 J^T, and each row's accumulator addresses.
  for (std::uint32_t i = 0; i < n; ++i) {
    const float* J = &jacobian_[kJacobianWidth * i];
    float* MJ = &massJacobian_[kJacobianWidth * i];
    const RigidBody* bodies[2] = {rows_[i].firstBody.Get(), rows_[i].secondBody.Get()};
    for (int side = 0; side < 2; ++side) {
      const RigidBody* body = bodies[side];
      float* accumulator = body ? body->GetAccumulator() : nullptr;
      rowAccumulators_[2 * i + side] = accumulator ? accumulator : discardAccumulator;
      const float inverseMass = body ? body->GetMassProperties().inverseMass : 0.0f;
      const float inverseInertia = body ? body->GetMassProperties().inverseInertia : 0.0f;
      // A side whose body has no inverse mass adds only zeros to its
      // accumulator, so it never orders one row against another.
      const bool moves = accumulator && (inverseMass != 0.0f || inverseInertia != 0.0f);
      if (side == 0) rowSideMoves_[i] = 0;
      if (moves) rowSideMoves_[i] = static_cast<std::uint8_t>(rowSideMoves_[i] | (1u << side));
      MJ[3 * side + 0] = inverseMass * J[3 * side + 0];
      MJ[3 * side + 1] = inverseMass * J[3 * side + 1];
      MJ[3 * side + 2] = inverseInertia * J[3 * side + 2];
    }
  }

  // Start values.
  if (warmStart_) {
    for (std::uint32_t i = 0; i < n; ++i) {
      lambda_[i] = lambda_[i] * 0.9f;
      const float* MJ = &massJacobian_[kJacobianWidth * i];
      float* a = rowAccumulators_[2 * i];
      float* b = rowAccumulators_[2 * i + 1];
      for (int k = 0; k < 3; ++k) a[k] += MJ[k] * lambda_[i];
      for (int k = 0; k < 3; ++k) b[k] += MJ[3 + k] * lambda_[i];
    }
  } else {
    std::fill_n(lambda_.begin(), n, 0.0f);
  }

  // Diagonal, then the rows and right-hand sides scaled by it.
  for (std::uint32_t i = 0; i < n; ++i) {
    float* J = &jacobian_[kJacobianWidth * i];
    const float* MJ = &massJacobian_[kJacobianWidth * i];
    float d = 0.0f;
    for (std::uint32_t k = 0; k < kJacobianWidth; ++k) d = d + J[k] * MJ[k];
    d = d + cfm_[i];
    // In a local: through the row's pointer the scale would be read again
    // for every element.
    const float scale = d == 0.0f ? 0.0f : relaxation_ / d;
    for (std::uint32_t k = 0; k < kJacobianWidth; ++k) J[k] = J[k] * scale;
    rhs_[i] = rhs_[i] * scale;
    diagonal_[i] = cfm_[i] * scale;
  }

  lastLevelCount_ = 0;
  packets_.clear();
  if (levelSchedule_ && iterations_ != 0 && BuildSchedule(n)) {
    SweepSchedule(n);
  } else {
    SweepRowByRow(n);
  }
  std::fill_n(discardAccumulator, 3, 0.0f);
}

void ConstraintSolver::SweepRowByRow(std::uint32_t n) {
  for (std::uint32_t sweep = 0; sweep < iterations_; ++sweep) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const float* J = &jacobian_[kJacobianWidth * i];
      const float* MJ = &massJacobian_[kJacobianWidth * i];
      float* a = rowAccumulators_[2 * i];
      float* b = rowAccumulators_[2 * i + 1];
      float delta = rhs_[i] - lambda_[i] * diagonal_[i] - (J[0] * a[0] + J[1] * a[1] + J[2] * a[2]) -
                    (J[3] * b[0] + J[4] * b[1] + J[5] * b[2]);
      const std::int32_t friction = rows_[i].frictionRow;
      if (friction >= 0 && static_cast<std::uint32_t>(friction) < n) {
        upper_[i] = lambda_[friction] * rows_[i].frictionCoefficient;
        lower_[i] = -upper_[i];
      }
      const float next = lambda_[i] + delta;
      if (next < lower_[i]) {
        delta = lower_[i] - lambda_[i];
        lambda_[i] = lower_[i];
      } else if (next > upper_[i]) {
        delta = upper_[i] - lambda_[i];
        lambda_[i] = upper_[i];
      } else {
        lambda_[i] = next;
      }
      a[0] += MJ[0] * delta;
      a[1] += MJ[1] * delta;
      a[2] += MJ[2] * delta;
      b[0] += MJ[3] * delta;
      b[1] += MJ[4] * delta;
      b[2] += MJ[5] * delta;
    }
    ++lastSweepCount_;
  }
}

namespace {

inline bool Differ(float a, float b) { return std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b); }
inline bool Finite(float x) { return std::fabs(x) <= std::numeric_limits<float>::max(); }

using Math::Float4;

// Whether the low two lanes (an accumulator's x and y) differ in any bit.
inline bool PairsDiffer(Float4 a, Float4 b) { return (SameBits(a, b) & 3) != 3; }

}  // namespace

template <bool kWatch, ConstraintSolver::RowKind kKind>
std::uint8_t ConstraintSolver::Sweep(std::uint32_t first, std::uint32_t last) {
  PackedRow* const rows = packed_.data();
  float* const lambdas = packedLambda_.data();
  float* const lowers = packedLower_.data();
  float* const uppers = packedUpper_.data();
  bool changed = false;
  bool finite = true;
  for (std::uint32_t p = first; p < last; ++p) {
    PackedRow& row = rows[p];
    const float* J = row.jacobian;
    const float* MJ = row.massJacobian;
    float* a = row.first;
    float* b = row.second;
    float firstTerm;
    float secondTerm;
    if constexpr (kKind == kGeneral) {
      firstTerm = J[0] * a[0] + J[1] * a[1] + J[2] * a[2];
      secondTerm = J[3] * b[0] + J[4] * b[1] + J[5] * b[2];
    } else if constexpr (kKind == kLinearPair) {
      firstTerm = J[0] * a[0] + J[1] * a[1] + row.firstFixed;
      secondTerm = J[3] * b[0] + J[4] * b[1] + row.secondFixed;
    } else {
      firstTerm = J[0] * a[0] + J[1] * a[1] + row.firstFixed;
      secondTerm = row.secondFixed;
    }
    const float previous = lambdas[p];
    float delta = row.rhs - previous * row.diagonal - firstTerm - secondTerm;
    float lower = lowers[p];
    float upper = uppers[p];
    if (row.frictionRow >= 0) {
      upper = lambdas[row.frictionRow] * row.frictionCoefficient;
      lower = -upper;
    }
    const float next = previous + delta;
    float lambda;
    if (next < lower) {
      delta = lower - previous;
      lambda = lower;
    } else if (next > upper) {
      delta = upper - previous;
      lambda = upper;
    } else {
      lambda = next;
    }
    // A step past the float range in the other kinds leaves its mark in
    // the first body's x and y, which stay past it: SweepSchedule looks
    // there once at the end rather than at every row.
    if constexpr (kKind == kGeneral) finite = finite && Finite(delta);
    if constexpr (kWatch) {
      changed = changed || Differ(lambda, previous) || Differ(lower, lowers[p]) || Differ(upper, uppers[p]);
    }
    lambdas[p] = lambda;
    lowers[p] = lower;
    uppers[p] = upper;
    // a and b may be one accumulator: b is read after a is written, as in
    // the plain sweep.
    if constexpr (kKind != kGeneral) {
      // x and y in one go, written as the pair a packet reads back: a pair
      // read over two separate writes waits for both to reach the cache.
      const Float4 step = Float4::Splat(delta);
      const Float4 oldA = Float4::LoadPair(a);
      const Float4 newA = oldA + Float4::LoadPair(MJ) * step;
      if constexpr (kWatch) changed = changed || PairsDiffer(newA, oldA);
      newA.StoreLowPair(a);
      if constexpr (kKind == kLinearPair) {
        const Float4 oldB = Float4::LoadPair(b);
        const Float4 newB = oldB + Float4::LoadPair(MJ + 3) * step;
        if constexpr (kWatch) changed = changed || PairsDiffer(newB, oldB);
        newB.StoreLowPair(b);
      }
    } else {
      for (int k = 0; k < 3; ++k) {
        const float value = a[k] + MJ[k] * delta;
        if constexpr (kWatch) changed = changed || Differ(value, a[k]);
        a[k] = value;
      }
      for (int k = 0; k < 3; ++k) {
        const float value = b[k] + MJ[3 + k] * delta;
        if constexpr (kWatch) changed = changed || Differ(value, b[k]);
        b[k] = value;
      }
    }
  }
  return static_cast<std::uint8_t>((changed ? kChanged : 0) | (finite ? 0 : kNotFinite));
}

namespace {

// Where a packet's rows take their force bounds from: none of them from
// another row (the bounds stay as they are), all of them from rows that
// follow each other lane for lane (one load), all from rows elsewhere, or
// some of them.
enum PacketBound : std::uint32_t { kBoundNone = 0, kBoundRun = 1, kBoundAll = 2, kBoundSome = 3 };

// One packet: each lane computes what Sweep<kWatch, kLinearPair> computes
// for its row, operation for operation; the clamp chooses instead of
// jumping. Bounds that no lane changes are neither chosen nor written: a
// bound chosen from itself is the same bits.
template <bool kWatch, PacketBound kBound, class Packet>
inline void StepPacket(const Packet& packet, float* lambdas, float* lowers, float* uppers, std::uint32_t p,
                       Float4& changed) {
  Float4 ax, ay, bx, by;
  Float4::LoadXY(packet.first, ax, ay);
  Float4::LoadXY(packet.second, bx, by);
  const Float4 firstTerm = (Float4::LoadAligned(packet.jacobian[0]) * ax + Float4::LoadAligned(packet.jacobian[1]) * ay) +
                           Float4::LoadAligned(packet.firstFixed);
  const Float4 secondTerm = (Float4::LoadAligned(packet.jacobian[2]) * bx + Float4::LoadAligned(packet.jacobian[3]) * by) +
                            Float4::LoadAligned(packet.secondFixed);
  const Float4 previous = Float4::Load(lambdas + p);
  Float4 delta =
      ((Float4::LoadAligned(packet.rhs) - previous * Float4::LoadAligned(packet.diagonal)) - firstTerm) - secondTerm;
  const Float4 oldLower = Float4::Load(lowers + p);
  const Float4 oldUpper = Float4::Load(uppers + p);
  Float4 lower = oldLower;
  Float4 upper = oldUpper;
  if constexpr (kBound != kBoundNone) {
    const Float4 sign = Float4::SplatBits(0x80000000u);
    const Float4 boundLambda =
        kBound == kBoundRun ? Float4::Load(lambdas + packet.boundRow[0])
                            : Float4::Set(lambdas[packet.boundRow[0]], lambdas[packet.boundRow[1]],
                                          lambdas[packet.boundRow[2]], lambdas[packet.boundRow[3]]);
    const Float4 bound = boundLambda * Float4::LoadAligned(packet.frictionCoefficient);
    if constexpr (kBound == kBoundSome) {
      const Float4 bounded = Float4::LoadAlignedBits(packet.boundedMask);
      upper = Select(bounded, bound, oldUpper);
      lower = Select(bounded, Xor(bound, sign), oldLower);
    } else {
      upper = bound;
      lower = Xor(bound, sign);
    }
  }
  const Float4 next = previous + delta;
  const Float4 below = Less(next, lower);
  const Float4 above = AndNot(below, Greater(next, upper));
  const Float4 lambda = Select(below, lower, Select(above, upper, next));
  delta = Select(below, lower - previous, Select(above, upper - previous, delta));
  lambda.Store(lambdas + p);
  if constexpr (kBound != kBoundNone) {
    lower.Store(lowers + p);
    upper.Store(uppers + p);
  }
  const Float4 nax = ax + Float4::LoadAligned(packet.massJacobian[0]) * delta;
  const Float4 nay = ay + Float4::LoadAligned(packet.massJacobian[1]) * delta;
  const Float4 nbx = bx + Float4::LoadAligned(packet.massJacobian[2]) * delta;
  const Float4 nby = by + Float4::LoadAligned(packet.massJacobian[3]) * delta;
  Float4::StoreXY(packet.first, nax, nay);
  Float4::StoreXY(packet.second, nbx, nby);
  if constexpr (kWatch) {
    // Every bit that changed in any lane stays set.
    changed = Or(changed, Xor(lambda, previous));
    if constexpr (kBound != kBoundNone) changed = Or(changed, Or(Xor(lower, oldLower), Xor(upper, oldUpper)));
    changed = Or(changed, Or(Xor(nax, ax), Xor(nay, ay)));
    changed = Or(changed, Or(Xor(nbx, bx), Xor(nby, by)));
  }
}

}  // namespace

// The packets of a kLinearPair run, then its rows left over one by one.
template <bool kWatch>
std::uint8_t ConstraintSolver::SweepPackets(const Segment& segment) {
  std::uint8_t result = 0;
  float* const lambdas = packedLambda_.data();
  float* const lowers = packedLower_.data();
  float* const uppers = packedUpper_.data();
  Float4 changed = Float4::Zero();
  for (std::uint32_t r = segment.run; r < segment.runEnd; ++r) {
    const PairRun& run = pairRuns_[r];
    std::uint32_t p = run.first;
    const PairPacket* packet = packets_.data() + run.packet;
    for (std::uint32_t k = 0; k < run.packets; ++k, p += kLanes, ++packet) {
      switch (packet->boundKind) {
        case kBoundNone: StepPacket<kWatch, kBoundNone>(*packet, lambdas, lowers, uppers, p, changed); break;
        case kBoundRun: StepPacket<kWatch, kBoundRun>(*packet, lambdas, lowers, uppers, p, changed); break;
        case kBoundAll: StepPacket<kWatch, kBoundAll>(*packet, lambdas, lowers, uppers, p, changed); break;
        default: StepPacket<kWatch, kBoundSome>(*packet, lambdas, lowers, uppers, p, changed); break;
      }
    }
    if (p < run.last) result |= Sweep<kWatch, kLinearPair>(p, run.last);
  }
  if (SameBits(changed, Float4::Zero()) != 0xF) result |= kChanged;
  return result;
}

template <bool kWatch>
std::uint8_t ConstraintSolver::SweepGroup(std::uint32_t group) {
  std::uint8_t result = 0;
  for (std::uint32_t s = groupSegmentStart_[group]; s < groupSegmentStart_[group + 1]; ++s) {
    const Segment& segment = segments_[s];
    switch (segment.kind) {
      case kLinearPair: result |= SweepPackets<kWatch>(segment); break;
      case kLinearFixed: result |= Sweep<kWatch, kLinearFixed>(segment.first, segment.last); break;
      default: result |= Sweep<kWatch, kGeneral>(segment.first, segment.last); break;
    }
  }
  return result;
}

void ConstraintSolver::SweepSchedule(std::uint32_t n) {
  // Each group sweeps on its own and stops once a sweep leaves every one of
  // its values as it was: the sweeps after it would repeat it exactly. Every
  // fourth sweep is watched, which keeps the watching cheap, and so is the
  // second: a group of resting contacts is mostly settled by its first sweep
  // (the stage's contacts then take two sweeps instead of four).
  constexpr std::uint32_t kWatchEvery = 4;
  savedAccumulators_.assign(accumulators_.begin(), accumulators_.end());
  savedBounds_.resize(3 * static_cast<std::size_t>(n));
  for (std::uint32_t p = 0; p < n; ++p) {
    savedBounds_[3 * p] = packedLambda_[p];
    savedBounds_[3 * p + 1] = packedLower_[p];
    savedBounds_[3 * p + 2] = packedUpper_[p];
  }
  const float savedDiscard[3] = {discardAccumulator[0], discardAccumulator[1], discardAccumulator[2]};
  lastRowUpdates_ = 0;
  // A value past the float range can reach an accumulator that every group
  // reads (a body without mass, or the discard slot), which ties the groups
  // together: then all rows are swept together again from the start.
  bool grouped = true;
  unitSweeps_.assign(groupStart_.size() - 1, iterations_);
  for (std::size_t g = 0; grouped && g + 1 < groupStart_.size(); ++g) {
    const std::uint32_t first = groupStart_[g];
    const std::uint32_t last = groupStart_[g + 1];
    for (std::uint32_t sweep = 0; sweep < iterations_; ++sweep) {
      lastRowUpdates_ += last - first;
      const bool watch = sweep == 1 || sweep % kWatchEvery == kWatchEvery - 1;
      const std::uint8_t result =
          watch ? SweepGroup<true>(static_cast<std::uint32_t>(g)) : SweepGroup<false>(static_cast<std::uint32_t>(g));
      if (result & kNotFinite) {
        grouped = false;
        break;
      }
      if (watch && !(result & kChanged)) {
        unitSweeps_[g] = sweep + 1;
        break;
      }
    }
  }
  // What each body's unit ran is what the next solve of this kind chooses
  // its units by; a solve swept all together says nothing of them.
  std::vector<std::uint32_t>& bodySweeps = bodySweeps_[postCollision_ ? 1 : 0];
  for (std::uint32_t i = 0; i < n; ++i) {
    for (int side = 0; side < 2; ++side) {
      const std::int32_t body = rowBody_[2 * i + side];
      if (body >= 0) bodySweeps[static_cast<std::size_t>(body)] = grouped ? unitSweeps_[unitOfGroup_[rowGroup_[i]]] : 0;
    }
  }
  // Once past the float range, an accumulator value stays past it.
  for (std::size_t k = 0; grouped && k < 3 * static_cast<std::size_t>(bodyCount_); ++k) {
    grouped = Finite(accumulators_[k]);
  }
  if (!grouped) {
    std::copy(savedAccumulators_.begin(), savedAccumulators_.end(), accumulators_.begin());
    std::copy_n(savedDiscard, 3, discardAccumulator);
    for (std::uint32_t p = 0; p < n; ++p) {
      packedLambda_[p] = savedBounds_[3 * p];
      packedLower_[p] = savedBounds_[3 * p + 1];
      packedUpper_[p] = savedBounds_[3 * p + 2];
    }
    SweepLevels(n);
    lastRowUpdates_ = static_cast<std::uint64_t>(n) * iterations_;
  }
  lastSweepCount_ = iterations_;
  PackedRow* const rows = packed_.data();
  for (std::uint32_t p = 0; p < n; ++p) {
    const PackedRow& row = rows[p];
    lambda_[row.row] = packedLambda_[p];
    lower_[row.row] = packedLower_[p];
    upper_[row.row] = packedUpper_[p];
  }
}

// All rows in one sweep after another, in level order.
void ConstraintSolver::SweepLevels(std::uint32_t n) {
  for (std::uint32_t sweep = 0; sweep < iterations_; ++sweep) Sweep<false, kGeneral>(0, n);
}

}  // namespace Physics2D
