#pragma once
// Projected Gauss-Seidel solver over the rows of all constraints of one
// solve. Each row constrains the six velocities (linear x, y, angular of the
// first body, then of the second) of its two bodies; the result is one
// three-float accumulator per body, M^-1 J^T lambda.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "physics2d/Physics2D_StepContext.h"

namespace Physics2D {

struct ConstraintRow {
  Core::SmartPtr<RigidBody> firstBody;
  Core::SmartPtr<RigidBody> secondBody;
  std::int32_t frictionRow = -1;  // global index of the row whose force bounds this one
  float frictionCoefficient = 0.0f;
};

// Where a constraint writes its rows: the solver's arrays from its first row
// on, and how many rows it may write.
struct RowViews {
  float* jacobian = nullptr;  // six floats per row
  float* target = nullptr;
  float* cfm = nullptr;
  float* lower = nullptr;
  float* upper = nullptr;
  ConstraintRow* rows = nullptr;
  std::uint32_t count = 0;
};

class ConstraintSolver {
public:
  static constexpr std::uint32_t kJacobianWidth = 6;

  ConstraintSolver();
  ConstraintSolver(const ConstraintSolver&) = delete;
  ConstraintSolver& operator=(const ConstraintSolver&) = delete;

  void SetIterations(std::uint32_t iterations) { iterations_ = iterations; }
  std::uint32_t GetIterations() const { return iterations_; }
  void SetWarmStart(bool on) { warmStart_ = on ? 1 : 0; }
  bool GetWarmStart() const { return warmStart_ != 0; }
  void SetRelaxation(float relaxation) { relaxation_ = relaxation; }
  float GetRelaxation() const { return relaxation_; }

  void SetPostCollision(bool on);
  bool IsPostCollision() const { return postCollision_ != 0; }
  // The mode of the solver that set it last; contacts read it.
  static std::uint8_t GetPostCollisionMode() { return postCollisionMode_; }
  static void SetPostCollisionMode(std::uint8_t mode) { postCollisionMode_ = mode; }

  // Sizes the arrays (they only grow) and clears the rows and accumulators.
  void Prepare(std::uint32_t rows, std::uint32_t bodies);
  RowViews GetRowViews(std::uint32_t firstRow, std::uint32_t count);
  float* GetAccumulator(std::uint32_t body) { return &accumulators_[3 * body]; }
  void Solve(const StepContext& step);

  std::uint32_t GetRowCount() const { return rowCount_; }
  std::uint32_t GetRowCapacity() const { return rowCapacity_; }
  std::uint32_t GetBodyCount() const { return bodyCount_; }
  ConstraintRow& GetRow(std::uint32_t i) { return rows_[i]; }
  float GetLambda(std::uint32_t i) const { return lambda_[i]; }
  float GetLower(std::uint32_t i) const { return lower_[i]; }
  float GetUpper(std::uint32_t i) const { return upper_[i]; }
  float GetTarget(std::uint32_t i) const { return target_[i]; }
  const float* GetJacobian(std::uint32_t i) const { return &jacobian_[kJacobianWidth * i]; }
  // Sweeps of the last solve (0 when it had no rows), counting those a
  // scheduled solve skipped because they could change nothing.
  std::uint32_t GetLastSweepCount() const { return lastSweepCount_; }
  // Row updates a scheduled solve actually ran: each group of rows that
  // share moving bodies stops sweeping at the first sweep that leaves all of
  // its values unchanged to the bit, since every later sweep would repeat it.
  std::uint64_t GetLastRowUpdates() const { return lastRowUpdates_; }
  // Rows of the last scheduled solve swept four at a time.
  std::uint32_t GetLastPacketRowCount() const { return static_cast<std::uint32_t>(kLanes * packets_.size()); }
  // Independent groups of rows of the last scheduled solve.
  std::uint32_t GetLastGroupCount() const { return groupCount_; }
  // Groups of the last scheduled solve swept together with others: those
  // whose bodies all ran every sweep in the solve of the same kind before.
  std::uint32_t GetLastBundledGroupCount() const { return bundledGroupCount_; }
  // Sweeps in the order of the rows' dependency levels (the default), or
  // row by row; both give the same result to the bit.
  void SetLevelSchedule(bool on) { levelSchedule_ = on ? 1 : 0; }
  bool GetLevelSchedule() const { return levelSchedule_ != 0; }
  // Dependency levels of the last solve's schedule (0 when it swept row by row).
  std::uint32_t GetLastLevelCount() const { return lastLevelCount_; }
  // Whether the last solve's schedule was the one before it, kept because
  // its rows touched the same moving bodies and were bounded by the same rows.
  bool GetLastScheduleReused() const { return lastScheduleReused_ != 0; }

private:
  // Everything one row reads or writes in a sweep, in one place.
  struct PackedRow {
    float jacobian[6];
    float massJacobian[6];
    float rhs;
    float diagonal;
    float frictionCoefficient;
    float* first;
    float* second;
    std::int32_t frictionRow;  // packed index, or -1
    std::uint32_t row;         // the row's own index
    // The fixed part of each side's product with its accumulator (kinds
    // other than kGeneral): the angular term of a side whose angular value
    // cannot change, or the whole product of a side that cannot change.
    float firstFixed;
    float secondFixed;
  };
  // What a sweep can skip in a row. In a solve where every row of a body
  // adds only zeros to some of its accumulator's values, and those values
  // start at +0, they stay +0 to the bit while the multipliers stay finite
  // (a solve where they do not is swept again in full). Their products with
  // the row are then the same every sweep, and need not be read or written:
  // a body without inertia never turns, and the static body never moves.
  enum RowKind : std::uint8_t {
    kGeneral = 0,
    kLinearPair = 1,   // both sides move along x and y only
    kLinearFixed = 2,  // the first side moves along x and y only, the second not at all
    kRowKinds = 3
  };
  struct Segment {
    std::uint32_t first;
    std::uint32_t last;
    RowKind kind;
    std::uint32_t run;  // its runs of packets (kLinearPair): [run, runEnd)
    std::uint32_t runEnd;
  };
  // Rows [first, last): `packets` packets from `packet` on, then the rest
  // one by one.
  struct PairRun {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t packet;
    std::uint32_t packets;
  };
  // Four rows of one level of kind kLinearPair side by side: they share no
  // body, so each lane does the very operations the row's own step would.
  static constexpr std::uint32_t kLanes = 4;
  struct alignas(16) PairPacket {
    float jacobian[4][kLanes];  // x and y of the first side, x and y of the second
    float massJacobian[4][kLanes];
    float rhs[kLanes];
    float diagonal[kLanes];
    float firstFixed[kLanes];
    float secondFixed[kLanes];
    float frictionCoefficient[kLanes];
    std::uint32_t boundedMask[kLanes];  // all ones where the row's bounds come from another row
    std::uint32_t boundRow[kLanes];     // that row's place, else the row's own
    // 0: no row bounded by another; all bounded, 1: by rows that follow
    // each other, 2: by rows elsewhere; 3: some bounded.
    std::uint32_t boundKind;
    float* first[kLanes];
    float* second[kLanes];
  };

  void SweepRowByRow(std::uint32_t n);
  // Orders the rows by dependency level; false when some row's accumulator
  // lies outside this solver (then the rows are swept in their own order).
  bool BuildSchedule(std::uint32_t n);
  // Copies the rows into packed_ and the packets, each to its place in the
  // schedule, the rows of each level of a group ordered by kind: rows of
  // one level of one group commute.
  void PackRows(std::uint32_t n);
  // Each row's kind, from the values its bodies' accumulators can change.
  void ClassifyRows(std::uint32_t n);
  // Places the rows unit by unit (a unit is one group, or a bundle of
  // groups that keep sweeping together), each unit's rows in level order.
  void PlaceUnits(std::uint32_t n, std::uint32_t levels);
  // The units the groups form for this solve; true when they differ from
  // those of the current placement.
  bool ChooseUnits();
  void SweepSchedule(std::uint32_t n);
  void SweepLevels(std::uint32_t n);
  std::uint32_t GroupRoot(std::uint32_t row);
  void JoinGroups(std::uint32_t a, std::uint32_t b);
  // One sweep over packed rows [first, last). kChanged (watched sweeps
  // only): some value, a multiplier, a bound or an accumulator, changed by
  // even one bit; kNotFinite: some step left the float range.
  static constexpr std::uint8_t kChanged = 1, kNotFinite = 2;
  template <bool kWatch, RowKind kKind>
  std::uint8_t Sweep(std::uint32_t first, std::uint32_t last);
  template <bool kWatch>
  std::uint8_t SweepPackets(const Segment& segment);
  template <bool kWatch>
  std::uint8_t SweepGroup(std::uint32_t group);

  std::uint32_t iterations_;
  std::uint8_t warmStart_;
  float relaxation_;
  std::vector<float> jacobian_;
  std::vector<float> massJacobian_;
  std::uint32_t rowCount_;
  std::uint32_t rowCapacity_;
  std::vector<ConstraintRow> rows_;
  std::vector<float> target_;
  std::vector<float> cfm_;
  std::vector<float> diagonal_;
  std::vector<float> rhs_;
  std::vector<float> lower_;
  std::vector<float> upper_;
  std::vector<float> lambda_;
  std::vector<float> accumulators_;
  std::uint32_t bodyCount_;
  std::uint32_t bodyCapacity_;
  std::uint8_t postCollision_;
  // Working copy of each row's two accumulator addresses, so that a sweep
  // reads no body.
  std::vector<float*> rowAccumulators_;
  std::uint32_t lastSweepCount_;
  std::uint8_t levelSchedule_;
  std::uint32_t lastLevelCount_;
  std::vector<PackedRow> packed_;
  // Each packed row's multiplier and bounds, apart from its other values so
  // that packets read and write four at once.
  std::vector<float> packedLambda_;
  std::vector<float> packedLower_;
  std::vector<float> packedUpper_;
  std::vector<PairPacket> packets_;
  std::vector<PairRun> pairRuns_;
  std::vector<std::int32_t> rowLevel_;
  std::vector<std::int32_t> lastLevelOfBody_;
  std::vector<std::int32_t> readerLevel_;
  std::vector<std::uint32_t> levelStart_;
  std::vector<std::uint32_t> packedIndex_;
  std::vector<std::uint8_t> rowSideMoves_;  // bit 0: first side, bit 1: second
  // Rows joined through a shared moving body or a force bound (union-find),
  // each row's group, and where each unit of groups begins in packed_.
  std::vector<std::uint32_t> group_;
  std::vector<std::uint32_t> groupOfRoot_;
  std::vector<std::uint32_t> rowGroup_;
  std::vector<std::uint32_t> groupStart_;
  std::vector<std::uint32_t> groupLevelCount_;
  std::uint32_t groupCount_ = 0;
  std::uint32_t bundledGroupCount_ = 0;
  // Per group: its unit in the current placement and the unit wanted for
  // this solve; per unit, the sweeps it ran.
  std::vector<std::uint32_t> unitOfGroup_;
  std::vector<std::uint32_t> wantedUnit_;
  std::vector<std::uint32_t> unitSweeps_;
  // Each row's moving bodies (-1 for a side that does not move), and per
  // kind of solve (velocity, post-collision) the sweeps that each body's
  // unit ran the last time: a frame's contacts are new objects, but the
  // same bodies tend to settle, or not, as they did the frame before.
  std::vector<std::int32_t> rowBody_;
  std::vector<std::uint32_t> bodySweeps_[2];
  std::vector<std::uint8_t> groupRunsFull_;
  // The kept schedule's order: the row at each place, and the places where
  // a level of a group begins (with n at the end).
  std::vector<std::uint32_t> scheduleRow_;
  std::vector<std::uint32_t> blockStart_;
  // Per solve: each row's kind and final place, each body's values that
  // change (bit 0: x and y, bit 1: angular), the runs of one kind and
  // where each group's runs begin.
  std::vector<std::uint8_t> rowKind_;
  std::vector<std::uint32_t> placeOfRow_;
  std::vector<std::uint8_t> bodyLive_;
  std::vector<Segment> segments_;
  std::vector<std::uint32_t> groupSegmentStart_;
  std::vector<std::int32_t> lastRowOfBody_;
  std::vector<float> savedAccumulators_;
  std::vector<float> savedBounds_;  // lambda, lower, upper per packed row
  std::uint64_t lastRowUpdates_ = 0;
  // What the kept schedule was built from: per row, the accumulator of
  // each moving side (null for a side that does not move) and the row
  // that bounds it (-1 for none).
  struct ScheduleKey {
    const float* first;
    const float* second;
    std::int32_t frictionRow;
  };
  std::vector<ScheduleKey> scheduleKey_;
  const float* scheduleBase_ = nullptr;
  std::uint32_t scheduleBodies_ = 0;
  std::uint32_t scheduleLevels_ = 0;
  std::uint8_t scheduleValid_ = 0;
  std::uint8_t lastScheduleReused_ = 0;

  static std::uint8_t postCollisionMode_;
};

}  // namespace Physics2D
