/*
 * Stores one layer's dynamic objects, static circles, static segments and tile maps in a slot list
 * per kind, and answers ids built from the kind's base, the slot and the Z value. Slots start at
 * 1, and Count() is the next one to give out. Static shapes are also entered by slot into the
 * cells of the partition grid, from their own coordinates, at the moment they are added or cloned.
 * The grid therefore has to be in place before statics arrive. Dynamic objects and tile maps are
 * not entered into cells here.
 */
#include "collision2d/Collision_CollisionLayer.h"

#include <algorithm>
#include <cmath>

#include "collision2d/Collision_PassTests.h"
#include "collision2d/Internal_Numeric.h"
#include "math/Math_Classification.h"

namespace Collision2D {

namespace {

// A new layer's grid.
constexpr std::int32_t kDefaultGridWidth = 640;
constexpr std::int32_t kDefaultGridHeight = 480;
constexpr std::int32_t kDefaultGridRows = 4;
constexpr std::int32_t kDefaultGridColumns = 6;
constexpr std::int32_t kDefaultGridCellSize = 100;

// One degree in single precision, and the full turn the circle walk stops at.
constexpr float kCircleWalkStep = 0.01745329238474369f;
constexpr double kFullTurn = 6.283185307179586;

}  // namespace

CollisionLayer::CollisionLayer() : index_(layerCounter++), passTests_(&PassTests::Default()) {
  partition_.Build(Math::Vector2D(), kDefaultGridWidth, kDefaultGridHeight, kDefaultGridRows, kDefaultGridColumns,
                   kDefaultGridCellSize);
}

CollisionLayer::CollisionLayer(LoadTag) : passTests_(&PassTests::Default()) {}

CollisionLayer::~CollisionLayer() = default;

// passTests_ is never null, because null selects the default set. The layer does not delete the
// tests, so they must outlive their use here.
void CollisionLayer::SetPassTests(PassTests* tests) { passTests_ = tests ? tests : &PassTests::Default(); }

MainCollisionObject* CollisionLayer::GetObject(CollisionKind kind, std::uint32_t slot) const {
  switch (kind) {
    case kKindDynamicObject: return dynamicObjects_.Get(slot);
    case kKindStaticCircle: return staticCircles_.Get(slot);
    case kKindStaticLineSegment: return staticSegments_.Get(slot);
    case kKindTileMap: return tileMaps_.Get(slot);
    default: return nullptr;
  }
}

std::uint32_t CollisionLayer::StoreDynamicObject(std::unique_ptr<DynamicObject> object) {
  std::uint32_t slot = 0;
  // Freed slots are reused oldest first: after removing slots 3 and then 7, the next two objects
  // get 3 and 7. An id kept from before the removal then names the new object.
  if (!freeDynamic_.empty()) {
    slot = freeDynamic_.front();
    freeDynamic_.erase(freeDynamic_.begin());
    object->SetSlot(slot);
    dynamicObjects_.Put(slot, std::move(object));
  } else {
    slot = dynamicObjects_.Count();
    object->SetSlot(slot);
    dynamicObjects_.Append(std::move(object));
  }
  return slot;
}

// On success the layer owns the object. Each return of 0 comes before a unique_ptr takes it, so
// the caller still owns an object that was turned away.
std::uint32_t CollisionLayer::AddObject(MainCollisionObject* object, const Math::Vector2D* position) {
  if (!object) return 0;
  // The code of an id has room for each kind's range only; an object past
  // it would get an id naming another kind.
  switch (object->GetKind()) {
    case kKindDynamicObject: {
      // Count() includes the unused slot 0: with a limit of 3, slots 1 to 3 are taken once Count()
      // is 4. A freed slot lets an object in even at the limit.
      if (freeDynamic_.empty() && dynamicObjects_.Count() > kMaxDynamicObjects) return 0;
      auto* dynamic = static_cast<DynamicObject*>(object);
      if (position) dynamic->SetPosition(*position);
      const std::uint32_t slot = StoreDynamicObject(std::unique_ptr<DynamicObject>(dynamic));
      return Id(kDynamicObjectBase, slot, dynamic->GetZCollision());
    }
    case kKindStaticCircle: {
      if (staticCircles_.Count() > kMaxStaticCircles) return 0;
      auto* circle = static_cast<StaticCollisionCircle*>(object);
      // The position argument is not used for static shapes; their own coordinates decide the
      // cells. The slot is read before Append, which moves Count() on.
      const std::uint32_t slot = staticCircles_.Count();
      InsertStaticCircle(*circle, slot);
      testedKnown_ = false;
      staticCircles_.Append(std::unique_ptr<StaticCollisionCircle>(circle));
      return Id(kStaticCircleBase, slot, circle->GetZCollision());
    }
    case kKindStaticLineSegment: {
      if (staticSegments_.Count() > kMaxStaticLineSegments) return 0;
      auto* segment = static_cast<StaticCollisionLineSegment*>(object);
      const std::uint32_t slot = staticSegments_.Count();
      InsertStaticLineSegment(*segment, slot);
      testedKnown_ = false;
      staticSegments_.Append(std::unique_ptr<StaticCollisionLineSegment>(segment));
      return Id(kStaticLineSegmentBase, slot, segment->GetZCollision());
    }
    case kKindTileMap: {
      if (tileMaps_.Count() > kMaxTileMaps) return 0;
      auto* map = static_cast<TileMap*>(object);
      if (position) map->SetPosition(*position);
      const std::uint32_t slot = tileMaps_.Count();
      map->slot = slot;
      tileMaps_.Append(std::unique_ptr<TileMap>(map));
      return Id(kTileMapBase, slot, map->GetZCollision());
    }
    default:
      return 0;
  }
}

// Takes the bare code, not a whole id. Position and owner are applied to dynamic objects and tile
// maps; static clones take neither.
std::uint32_t CollisionLayer::CloneObject(std::uint32_t code, const Math::Vector2D* position, OwnerValue owner) {
  CollisionKind kind = kKindUnset;
  std::uint32_t slot = 0;
  if (!ResolveCollisionCode(code, kind, slot)) return 0;
  switch (kind) {
    case kKindDynamicObject: {
      const DynamicObject* source = dynamicObjects_.Get(slot);
      if (!source || (freeDynamic_.empty() && dynamicObjects_.Count() > kMaxDynamicObjects)) return 0;
      auto copy = std::make_unique<DynamicObject>(*source);
      if (position) copy->SetPosition(*position);
      copy->SetOwner(owner);
      // Read before the move, because copy is null once StoreDynamicObject has taken it, and the
      // order in which arguments are evaluated is not fixed.
      const std::uint8_t z = copy->GetZCollision();
      return Id(kDynamicObjectBase, StoreDynamicObject(std::move(copy)), z);
    }
    case kKindStaticCircle: {
      const StaticCollisionCircle* source = staticCircles_.Get(slot);
      if (!source || staticCircles_.Count() > kMaxStaticCircles) return 0;
      std::unique_ptr<StaticCollisionCircle> copy(source->Clone());
      const std::uint32_t newSlot = staticCircles_.Count();
      InsertStaticCircle(*copy, newSlot);
      testedKnown_ = false;  // the copy carries the source's flag
      const std::uint8_t z = copy->GetZCollision();
      staticCircles_.Append(std::move(copy));
      return Id(kStaticCircleBase, newSlot, z);
    }
    case kKindStaticLineSegment: {
      const StaticCollisionLineSegment* source = staticSegments_.Get(slot);
      if (!source || staticSegments_.Count() > kMaxStaticLineSegments) return 0;
      std::unique_ptr<StaticCollisionLineSegment> copy(source->Clone());
      const std::uint32_t newSlot = staticSegments_.Count();
      InsertStaticLineSegment(*copy, newSlot);
      testedKnown_ = false;
      const std::uint8_t z = copy->GetZCollision();
      staticSegments_.Append(std::move(copy));
      return Id(kStaticLineSegmentBase, newSlot, z);
    }
    case kKindTileMap: {
      const TileMap* source = tileMaps_.Get(slot);
      if (!source || tileMaps_.Count() > kMaxTileMaps) return 0;
      std::unique_ptr<TileMap> copy(source->Clone());
      if (position) copy->SetPosition(*position);
      copy->SetOwner(owner);
      const std::uint32_t newSlot = tileMaps_.Count();
      copy->slot = newSlot;
      const std::uint8_t z = copy->GetZCollision();
      tileMaps_.Append(std::move(copy));
      return Id(kTileMapBase, newSlot, z);
    }
    default:
      return 0;
  }
}

// AddObject and CloneObject draw only on freeDynamic_; the other kinds append. The cells keep
// naming a removed static's slot, so code that walks cells has to expect an empty slot, and giving
// that slot to a new shape would put it in the old one's cells.
void CollisionLayer::RemoveObject(CollisionKind kind, std::uint32_t slot) {
  switch (kind) {
    case kKindDynamicObject:
      // Stops a second removal of the same slot from entering it in the free list twice, which
      // would hand one slot to two objects.
      if (!dynamicObjects_.Get(slot)) return;
      dynamicObjects_.Take(slot);
      freeDynamic_.push_back(slot);
      break;
    case kKindStaticCircle:
      if (!staticCircles_.Get(slot)) return;
      staticCircles_.Take(slot);
      freeCircles_.push_back(slot);
      break;
    case kKindStaticLineSegment:
      if (!staticSegments_.Get(slot)) return;
      staticSegments_.Take(slot);
      freeSegments_.push_back(slot);
      break;
    case kKindTileMap:
      if (!tileMaps_.Get(slot)) return;
      tileMaps_.Take(slot);
      freeTileMaps_.push_back(slot);
      break;
    default:
      break;
  }
}

void CollisionLayer::DeleteStaticObjects() {
  staticCircles_.Reset(kStaticCapacity);
  staticSegments_.Reset(kStaticCapacity);
  // These numbers refer to places in the lists just reset, so they have to go as well.
  freeCircles_.clear();
  freeSegments_.clear();
  testedKnown_ = false;
  // New statics start at slot 1 again; the cells must not name them for
  // the deleted ones' places.
  for (std::int32_t column = 0; column < partition_.GetColumns(); ++column) {
    for (std::int32_t row = 0; row < partition_.GetRows(); ++row) {
      if (PartitionCell* cell = partition_.GetCell(column, row)) {
        cell->staticCircles.ClearEntries();
        cell->staticLineSegments.ClearEntries();
      }
    }
  }
}

void CollisionLayer::SetPartition(const Math::Vector2D& origin, std::int32_t width, std::int32_t height,
                                  std::int32_t rows, std::int32_t columns, std::int32_t cellSize) {
  partition_.Build(origin, width, height, rows, columns, cellSize);
}

void CollisionLayer::InsertStaticCircle(const StaticCollisionCircle& circle, std::uint32_t slot) {
  const Math::Circle2D* shape = circle.GetShape();
  const float size = partition_.GetCellSize();
  // Written as !(size > 0) so that a NaN size is refused along with zero and negative ones; the
  // walk divides by it.
  if (!shape || !partition_.HasCells() || !(size > 0.0f)) return;
  const Math::Vector2D centre = shape->center - partition_.GetOrigin();
  const float r = shape->radius;
  // Walk the rim a degree at a time; only cells the rim crosses get the
  // circle, the ones wholly inside a large circle do not.
  bool first = true;
  std::int32_t lastColumn = 0, lastRow = 0;
  // With origin (0, 0), cells of 100, centre (150, 50) and radius 60, angle 0 gives (210, 50), so
  // column 2, row 0; a quarter turn gives (150, 110), column 1, row 1; half a turn gives (90, 50),
  // column 0, row 0. At that radius two samples lie about one unit apart, far less than a cell.
  for (float a = 0.0f; static_cast<double>(a) < kFullTurn; a += kCircleWalkStep) {
    const float px = centre.x + r * std::cos(a);
    const float py = centre.y + r * std::sin(a);
    const std::int32_t column = TruncateToInt(static_cast<float>(TruncateToInt(px + 0.5f)) / size);
    const std::int32_t row = TruncateToInt(static_cast<float>(TruncateToInt(py + 0.5f)) / size);
    // A sample in the same cell as the one before is skipped. first is needed because lastColumn
    // and lastRow start at 0, so a walk beginning in cell (0, 0) would otherwise look already
    // entered.
    if (first || column != lastColumn || row != lastRow) {
      partition_.AddStaticCircle(column, row, slot);  // clamps and keeps one entry per cell
      lastColumn = column;
      lastRow = row;
      first = false;
    }
  }
}

// Narrows the candidates to the cells of the segment's bounding box, then keeps those it touches.
// From (50, 50) to (250, 150), with origin (0, 0) and cells of 100, the box covers columns 0 to 2
// and rows 0 to 1. The segment crosses y = 100 at x = 150, so column 0, row 1 and column 2, row 0
// are left out and four cells get the slot.
void CollisionLayer::InsertStaticLineSegment(const StaticCollisionLineSegment& segment, std::uint32_t slot) {
  const Math::LineSegment2D* shape = segment.GetShape();
  const float size = partition_.GetCellSize();
  if (!shape || !partition_.HasCells() || !(size > 0.0f)) return;
  const Math::Vector2D a = shape->points[0] - partition_.GetOrigin();
  const Math::Vector2D b = shape->points[1] - partition_.GetOrigin();
  const Math::LineSegment2D relative(a, b);

  std::int32_t firstColumn = TruncateToInt(std::min(a.x, b.x) / size);
  std::int32_t lastColumn = TruncateToInt(std::max(a.x, b.x) / size);
  std::int32_t firstRow = TruncateToInt(std::min(a.y, b.y) / size);
  std::int32_t lastRow = TruncateToInt(std::max(a.y, b.y) / size);
  // Unlike circles, a segment wholly beyond the grid is in no cell.
  firstColumn = std::max(firstColumn, 0);
  firstRow = std::max(firstRow, 0);
  // This can leave last below first, and then the loops do not run: for columns 7 to 8 in a grid
  // of 6, lastColumn becomes 5.
  lastColumn = std::min(lastColumn, partition_.GetColumns() - 1);
  lastRow = std::min(lastRow, partition_.GetRows() - 1);

  // The bounds are inclusive, so an end lying on a shared side counts for both neighbours if both
  // are candidates.
  auto inside = [size](const Math::Vector2D& p, std::int32_t column, std::int32_t row) {
    const float x0 = static_cast<float>(column) * size;
    const float y0 = static_cast<float>(row) * size;
    const float x1 = static_cast<float>(column + 1) * size;
    const float y1 = static_cast<float>(row + 1) * size;
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
  };
  // Catches a segment that passes through a cell with both ends outside it; COINCIDENT covers one
  // that runs along a side.
  auto meets = [&relative](const Math::LineSegment2D& edge) {
    const Math::Classification c = Math::ClassifyLineSegments(relative, edge);
    return c == Math::INTERSECTING || c == Math::COINCIDENT;
  };
  for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      const PartitionCell* cell = partition_.GetCell(column, row);
      if (!cell) continue;
      if (inside(a, column, row) || inside(b, column, row) || meets(cell->topEdge) || meets(cell->leftEdge) ||
          meets(cell->rightEdge) || meets(cell->bottomEdge)) {
        partition_.AddStaticLineSegment(column, row, slot);
      }
    }
  }
}

}  // namespace Collision2D
