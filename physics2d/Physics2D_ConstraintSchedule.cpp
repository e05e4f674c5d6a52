// The solver's sweep schedule: which rows may run side by side (levels of
// rows that share no moving body), the groups of rows that touch each
// other, and how the rows of one level are packed for the sweeps. The
// sweeps themselves are in Physics2D_ConstraintSolver.cpp; a schedule never
// changes what a row reads, only when it runs.
#include "physics2d/Physics2D_ConstraintSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>


namespace Physics2D {

// Gauss-Seidel rows that share no moving body commute: each sees the same
// accumulators whichever runs first. Each row goes one level past the last
// earlier row that shares a moving body with it (or whose force bounds it),
// and the sweep runs level by level, each level in row order. Every row
// then reads exactly the values it read in the plain row order, but
// neighbouring rows rarely wait for each other's results.
bool ConstraintSolver::BuildSchedule(std::uint32_t n) {
  float* const base = accumulators_.data();
  const std::size_t bodySlots = 3 * static_cast<std::size_t>(bodyCount_);
  auto bodyIndex = [&](const float* accumulator) -> std::int64_t {
    const std::ptrdiff_t offset = accumulator - base;
    if (offset < 0 || static_cast<std::size_t>(offset) >= bodySlots || offset % 3 != 0) return -1;
    return offset / 3;
  };

  // The order depends only on which moving body each row touches and which
  // row bounds it; frame after frame of resting contacts those stay the
  // same, and then so do the levels, the groups and every row's place.
  bool same = scheduleValid_ && n == scheduleKey_.size() && bodyCount_ == scheduleBodies_ && base == scheduleBase_;
  scheduleValid_ = false;
  scheduleKey_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int32_t friction = rows_[i].frictionRow;
    const ScheduleKey key{(rowSideMoves_[i] & 1u) ? rowAccumulators_[2 * i] : nullptr,
                          (rowSideMoves_[i] & 2u) ? rowAccumulators_[2 * i + 1] : nullptr,
                          friction >= 0 && static_cast<std::uint32_t>(friction) < n ? friction : -1};
    ScheduleKey& last = scheduleKey_[i];
    same = same && key.first == last.first && key.second == last.second && key.frictionRow == last.frictionRow;
    last = key;
  }
  lastScheduleReused_ = same ? 1 : 0;
  if (same) {
    if (ChooseUnits()) PlaceUnits(n, scheduleLevels_);
    PackRows(n);
    scheduleValid_ = true;
    lastLevelCount_ = scheduleLevels_;
    return true;
  }

  rowLevel_.resize(n);
  rowBody_.assign(2 * static_cast<std::size_t>(n), -1);
  readerLevel_.assign(n, -1);
  lastLevelOfBody_.assign(bodyCount_, -1);
  lastRowOfBody_.assign(bodyCount_, -1);
  group_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) group_[i] = i;
  std::int32_t levels = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::int32_t level = readerLevel_[i] + 1;  // later rows bounded by this one's last force
    std::int64_t body[2] = {-1, -1};
    for (int side = 0; side < 2; ++side) {
      if (!(rowSideMoves_[i] & (1u << side))) continue;
      body[side] = bodyIndex(rowAccumulators_[2 * i + side]);
      if (body[side] < 0) return false;
      rowBody_[2 * i + side] = static_cast<std::int32_t>(body[side]);
      level = std::max(level, lastLevelOfBody_[static_cast<std::size_t>(body[side])] + 1);
    }
    const std::int32_t friction = rows_[i].frictionRow;
    const bool bounded = friction >= 0 && static_cast<std::uint32_t>(friction) < n;
    if (bounded && static_cast<std::uint32_t>(friction) < i) level = std::max(level, rowLevel_[friction] + 1);
    rowLevel_[i] = level;
    for (int side = 0; side < 2; ++side) {
      if (body[side] < 0) continue;
      const auto b = static_cast<std::size_t>(body[side]);
      lastLevelOfBody_[b] = level;
      if (lastRowOfBody_[b] >= 0) JoinGroups(i, static_cast<std::uint32_t>(lastRowOfBody_[b]));
      lastRowOfBody_[b] = static_cast<std::int32_t>(i);
    }
    if (bounded) JoinGroups(i, static_cast<std::uint32_t>(friction));
    if (bounded && static_cast<std::uint32_t>(friction) > i) {
      readerLevel_[friction] = std::max(readerLevel_[friction], level);
    }
    levels = std::max(levels, level + 1);
  }

  // Rows of different groups share no moving body, so they commute: each
  // group can stop sweeping on its own, and groups swept together may mix
  // their rows of one level.
  groupOfRoot_.assign(n, 0xFFFFFFFFu);
  rowGroup_.resize(n);
  std::uint32_t groups = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t& id = groupOfRoot_[GroupRoot(i)];
    if (id == 0xFFFFFFFFu) id = groups++;
    rowGroup_[i] = id;
  }
  groupCount_ = groups;
  ChooseUnits();
  PlaceUnits(n, static_cast<std::uint32_t>(levels));

  PackRows(n);
  scheduleValid_ = true;
  scheduleBodies_ = bodyCount_;
  scheduleBase_ = base;
  scheduleLevels_ = static_cast<std::uint32_t>(levels);
  lastLevelCount_ = static_cast<std::uint32_t>(levels);
  return true;
}

// A group that ran every sweep last time will most likely do so again:
// sweeping it alone leaves each level with a row or two whose steps wait on
// each other, where the same level of several such groups fills packets and
// keeps the processor busy. Swept together, a bundle stops only when none
// of its groups changes any more; for a group that had stopped already
// those sweeps repeat its values exactly, so the result is the same to the
// bit. Groups that stopped early stay on their own and keep stopping early.
bool ConstraintSolver::ChooseUnits() {
  constexpr std::uint32_t kBundleGroups = 8;
  std::vector<std::uint32_t>& sweeps = bodySweeps_[postCollision_ ? 1 : 0];
  if (sweeps.size() != bodyCount_) sweeps.assign(bodyCount_, 0);
  groupRunsFull_.assign(groupCount_, 0);
  for (std::size_t i = 0; i < rowGroup_.size(); ++i) {
    std::uint8_t& full = groupRunsFull_[rowGroup_[i]];
    for (int side = 0; side < 2; ++side) {
      const std::int32_t body = rowBody_[2 * i + side];
      if (body < 0) continue;
      // 1: every body so far ran every sweep; 2: one did not.
      if (sweeps[static_cast<std::size_t>(body)] < iterations_) {
        full = 2;
      } else if (full == 0) {
        full = 1;
      }
    }
  }
  wantedUnit_.resize(groupCount_);
  std::uint32_t units = 0;
  std::uint32_t open = 0xFFFFFFFFu;  // the bundle being filled
  std::uint32_t inOpen = 0;
  bundledGroupCount_ = 0;
  for (std::uint32_t g = 0; g < groupCount_; ++g) {
    if (groupRunsFull_[g] != 1) {
      wantedUnit_[g] = units++;
      continue;
    }
    if (inOpen == kBundleGroups || open == 0xFFFFFFFFu) {
      open = units++;
      inOpen = 0;
    }
    wantedUnit_[g] = open;
    ++inOpen;
    ++bundledGroupCount_;
  }
  const bool changed = wantedUnit_ != unitOfGroup_;
  if (changed) unitOfGroup_ = wantedUnit_;
  return changed;
}

void ConstraintSolver::PlaceUnits(std::uint32_t n, std::uint32_t levels) {
  std::uint32_t units = 0;
  for (std::uint32_t unit : unitOfGroup_) units = std::max(units, unit + 1);
  // Stable counting sort by level.
  levelStart_.assign(static_cast<std::size_t>(levels) + 1, 0);
  for (std::uint32_t i = 0; i < n; ++i) ++levelStart_[static_cast<std::size_t>(rowLevel_[i]) + 1];
  for (std::uint32_t l = 0; l < levels; ++l) levelStart_[l + 1] += levelStart_[l];
  packedIndex_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) packedIndex_[i] = levelStart_[rowLevel_[i]]++;

  // Then each unit's rows together, still in level order among themselves.
  groupStart_.assign(static_cast<std::size_t>(units) + 1, 0);
  for (std::uint32_t i = 0; i < n; ++i) ++groupStart_[static_cast<std::size_t>(unitOfGroup_[rowGroup_[i]]) + 1];
  for (std::uint32_t u = 0; u < units; ++u) groupStart_[u + 1] += groupStart_[u];
  // The rows in level order, then placed unit by unit in that order.
  levelStart_.resize(n);  // reused: the row at each level-order position
  for (std::uint32_t i = 0; i < n; ++i) levelStart_[packedIndex_[i]] = i;
  groupLevelCount_.assign(groupStart_.begin(), groupStart_.end() - 1);  // next free slot per unit
  for (std::uint32_t p = 0; p < n; ++p) {
    const std::uint32_t i = levelStart_[p];
    packedIndex_[i] = groupLevelCount_[unitOfGroup_[rowGroup_[i]]]++;
  }

  scheduleRow_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) scheduleRow_[packedIndex_[i]] = i;
  blockStart_.clear();
  for (std::uint32_t p = 0; p < n; ++p) {
    const std::uint32_t i = scheduleRow_[p];
    const std::uint32_t before = p == 0 ? 0 : scheduleRow_[p - 1];
    if (p == 0 || unitOfGroup_[rowGroup_[i]] != unitOfGroup_[rowGroup_[before]] ||
        rowLevel_[i] != rowLevel_[before]) {
      blockStart_.push_back(p);
    }
  }
  blockStart_.push_back(n);
}

namespace {

inline std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }
inline bool NonZero(float x) { return (Bits(x) & 0x7FFFFFFFu) != 0; }

}  // namespace

void ConstraintSolver::ClassifyRows(std::uint32_t n) {
  constexpr std::uint8_t kMovesLinear = 1, kMovesAngular = 2;
  const float* const base = accumulators_.data();
  const std::size_t bodySlots = 3 * static_cast<std::size_t>(bodyCount_);
  auto bodyIndex = [&](const float* accumulator) -> std::int64_t {
    const std::ptrdiff_t offset = accumulator - base;
    if (offset < 0 || static_cast<std::size_t>(offset) >= bodySlots || offset % 3 != 0) return -1;
    return offset / 3;
  };
  bodyLive_.assign(bodyCount_, 0);
  for (std::uint32_t body = 0; body < bodyCount_; ++body) {
    const float* value = base + 3 * static_cast<std::size_t>(body);
    // Only +0 is sure to stay as it is: -0 plus +0 is +0.
    if (Bits(value[0]) != 0 || Bits(value[1]) != 0) bodyLive_[body] |= kMovesLinear;
    if (Bits(value[2]) != 0) bodyLive_[body] |= kMovesAngular;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const float* MJ = &massJacobian_[kJacobianWidth * i];
    for (int side = 0; side < 2; ++side) {
      const std::int64_t body = bodyIndex(rowAccumulators_[2 * i + side]);
      if (body < 0) continue;
      std::uint8_t& live = bodyLive_[static_cast<std::size_t>(body)];
      if (NonZero(MJ[3 * side]) || NonZero(MJ[3 * side + 1])) live |= kMovesLinear;
      if (NonZero(MJ[3 * side + 2])) live |= kMovesAngular;
    }
  }
  rowKind_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int64_t first = bodyIndex(rowAccumulators_[2 * i]);
    const std::int64_t second = bodyIndex(rowAccumulators_[2 * i + 1]);
    RowKind kind = kGeneral;
    if (first >= 0 && second >= 0 && bodyLive_[static_cast<std::size_t>(first)] == kMovesLinear) {
      const std::uint8_t live = bodyLive_[static_cast<std::size_t>(second)];
      // Rows of one level share no moving body: a packet of them has no
      // accumulator twice.
      const bool bothMove = (rowSideMoves_[i] & 3u) == 3u && first != second;
      if (live == kMovesLinear && bothMove) kind = kLinearPair;
      if (live == 0) kind = kLinearFixed;
    }
    rowKind_[i] = kind;
  }
}

void ConstraintSolver::PackRows(std::uint32_t n) {
  ClassifyRows(n);
  // Each level's kinds in turn forwards and backwards, so that a level
  // often begins with the kind the one before it ended with.
  placeOfRow_.resize(n);
  segments_.clear();
  pairRuns_.clear();
  groupSegmentStart_.clear();
  std::size_t group = 0;
  bool forward = true;
  for (std::size_t block = 0; block + 1 < blockStart_.size(); ++block) {
    const std::uint32_t first = blockStart_[block];
    const std::uint32_t last = blockStart_[block + 1];
    if (group + 1 < groupStart_.size() && first == groupStart_[group]) {
      groupSegmentStart_.push_back(static_cast<std::uint32_t>(segments_.size()));
      ++group;
    }
    std::uint32_t count[kRowKinds] = {};
    for (std::uint32_t p = first; p < last; ++p) ++count[rowKind_[scheduleRow_[p]]];
    std::uint32_t place = first;
    for (int step = 0; step < kRowKinds; ++step) {
      const auto kind = static_cast<RowKind>(forward ? step : kRowKinds - 1 - step);
      if (count[kind] == 0) continue;
      const std::uint32_t begin = place;
      for (std::uint32_t p = first; p < last; ++p) {
        const std::uint32_t i = scheduleRow_[p];
        if (rowKind_[i] == kind) placeOfRow_[i] = place++;
      }
      if (segments_.size() > groupSegmentStart_.back() && segments_.back().kind == kind) {
        segments_.back().last = place;
      } else {
        const auto run = static_cast<std::uint32_t>(pairRuns_.size());
        segments_.push_back(Segment{begin, place, kind, run, run});
      }
      if (kind == kLinearPair) {
        // A packet stays within its level: rows of two levels may share a
        // body. A level with too few rows for one joins the row-by-row tail
        // of the run before it.
        Segment& segment = segments_.back();
        const std::uint32_t packets = (place - begin) / kLanes;
        if (packets == 0 && segment.runEnd > segment.run) {
          pairRuns_.back().last = place;
        } else {
          pairRuns_.push_back(PairRun{begin, place, 0, packets});
          ++segment.runEnd;
        }
      }
    }
    forward = !forward;
  }
  groupSegmentStart_.push_back(static_cast<std::uint32_t>(segments_.size()));

  packed_.resize(n);
  packedLambda_.resize(n);
  packedLower_.resize(n);
  packedUpper_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    PackedRow& row = packed_[placeOfRow_[i]];
    const float* J = &jacobian_[kJacobianWidth * i];
    const float* MJ = &massJacobian_[kJacobianWidth * i];
    for (std::uint32_t k = 0; k < kJacobianWidth; ++k) {
      row.jacobian[k] = J[k];
      row.massJacobian[k] = MJ[k];
    }
    row.rhs = rhs_[i];
    row.diagonal = diagonal_[i];
    packedLambda_[placeOfRow_[i]] = lambda_[i];
    packedLower_[placeOfRow_[i]] = lower_[i];
    packedUpper_[placeOfRow_[i]] = upper_[i];
    row.frictionCoefficient = rows_[i].frictionCoefficient;
    row.first = rowAccumulators_[2 * i];
    row.second = rowAccumulators_[2 * i + 1];
    const std::int32_t friction = rows_[i].frictionRow;
    row.frictionRow = friction >= 0 && static_cast<std::uint32_t>(friction) < n
                          ? static_cast<std::int32_t>(placeOfRow_[friction])
                          : -1;
    row.row = i;
    // The fixed terms as the full row would form them from the values
    // that stay: the same operations on the same operands.
    const float* a = row.first;
    const float* b = row.second;
    row.firstFixed = 0.0f;
    row.secondFixed = 0.0f;
    if (rowKind_[i] == kLinearPair) {
      row.firstFixed = J[2] * a[2];
      row.secondFixed = J[5] * b[2];
    } else if (rowKind_[i] == kLinearFixed) {
      row.firstFixed = J[2] * a[2];
      row.secondFixed = J[3] * b[0] + J[4] * b[1] + J[5] * b[2];
    }
  }

  packets_.clear();
  for (PairRun& run : pairRuns_) {
    run.packet = static_cast<std::uint32_t>(packets_.size());
    for (std::uint32_t p = run.first; p < run.first + kLanes * run.packets; p += kLanes) {
      PairPacket& packet = packets_.emplace_back();
      for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
        const PackedRow& row = packed_[p + lane];
        constexpr int kColumn[4] = {0, 1, 3, 4};
        for (int k = 0; k < 4; ++k) {
          packet.jacobian[k][lane] = row.jacobian[kColumn[k]];
          packet.massJacobian[k][lane] = row.massJacobian[kColumn[k]];
        }
        packet.rhs[lane] = row.rhs;
        packet.diagonal[lane] = row.diagonal;
        packet.firstFixed[lane] = row.firstFixed;
        packet.secondFixed[lane] = row.secondFixed;
        packet.frictionCoefficient[lane] = row.frictionCoefficient;
        packet.boundedMask[lane] = row.frictionRow >= 0 ? 0xFFFFFFFFu : 0u;
        packet.boundRow[lane] = row.frictionRow >= 0 ? static_cast<std::uint32_t>(row.frictionRow) : p + lane;
        packet.first[lane] = row.first;
        packet.second[lane] = row.second;
      }
      std::uint32_t boundedLanes = 0;
      bool consecutive = true;
      for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
        boundedLanes += packet.boundedMask[lane] ? 1 : 0;
        consecutive = consecutive && packet.boundRow[lane] == packet.boundRow[0] + lane;
      }
      packet.boundKind = boundedLanes == 0 ? 0u : boundedLanes < kLanes ? 3u : consecutive ? 1u : 2u;
    }
  }
}

std::uint32_t ConstraintSolver::GroupRoot(std::uint32_t row) {
  while (group_[row] != row) {
    group_[row] = group_[group_[row]];
    row = group_[row];
  }
  return row;
}

void ConstraintSolver::JoinGroups(std::uint32_t a, std::uint32_t b) {
  a = GroupRoot(a);
  b = GroupRoot(b);
  if (a != b) group_[std::max(a, b)] = std::min(a, b);
}

}  // namespace Physics2D
