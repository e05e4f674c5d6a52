// The per-frame pass of a collision layer. Order matters to the results:
// every object is prepared before any pair is scheduled, pairs are tested
// before statics and tile maps, and poses are committed last so every test
// of the frame sees the same motion.

#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_PassTests.h"

namespace Collision2D {

void CollisionLayer::Update(float dt) {
  // 1. Frame, motion, sub-steps and world shapes of every object; results
  // and candidates start empty.
  for (std::uint32_t slot = 1; slot < dynamicObjects_.Count(); ++slot) {
    if (DynamicObject* object = dynamicObjects_.Get(slot)) object->Update();
  }
  // 2. Tile animation and the maps' world rectangles.
  for (std::uint32_t slot = 1; slot < tileMaps_.Count(); ++slot) {
    if (TileMap* map = tileMaps_.Get(slot)) map->Update(dt);
  }
  // 3, 4. The grid is refilled with this frame's swept rectangles.
  PlaceDynamicObjects();
  // 5. Broad phase.
  ScheduleCandidates();
  // 6. Narrow phase.
  RunPairTests();
  // 7. Statics and tile maps.
  TestStaticsAndTileMaps();
  // 8. The new pose becomes the old one.
  for (std::uint32_t slot = 1; slot < dynamicObjects_.Count(); ++slot) {
    DynamicObject* object = dynamicObjects_.Get(slot);
    if (object && object->GetCurrentCollisionFrame()) object->PostUpdate();
  }
}

void CollisionLayer::PlaceDynamicObjects() {
  partition_.ClearAllDynamicObjects();
  for (std::uint32_t slot = 1; slot < dynamicObjects_.Count(); ++slot) {
    DynamicObject* object = dynamicObjects_.Get(slot);
    if (!object || !object->GetCurrentCollisionFrame()) continue;
    if (!partition_.HasCells()) {
      object->cellRange = {0, -1, 0, -1};  // in no cell
      continue;
    }
    const HvxRect& swept = object->sweptBoundingRectangle;
    std::int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    partition_.CellOf(swept.left, swept.bottom, firstColumn, firstRow);
    partition_.CellOf(swept.right, swept.top, lastColumn, lastRow);
    object->cellRange = {firstColumn, lastColumn, firstRow, lastRow};
    // Slots are visited in order, so each cell lists its objects in slot
    // order and each object once.
    for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
      for (std::int32_t row = firstRow; row <= lastRow; ++row) partition_.AddDynamicObject(column, row, slot);
    }
  }
}

void CollisionLayer::ScheduleCandidates() {
  // The filled cells in the order of a walk over the whole grid, which
  // fixes the order of every object's candidates.
  for (std::uint32_t index : partition_.OccupiedCells()) {
    const std::vector<std::uint32_t>& list = partition_.CellAt(index).dynamicObjects.Entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
      DynamicObject* a = dynamicObjects_.Get(list[i]);
      if (!a) continue;
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        DynamicObject* b = dynamicObjects_.Get(list[j]);
        if (!b) continue;
        // Only the first object's table is asked.
        if (!a->GetCanCollid(b->GetZCollision())) continue;
        if (!Overlaps(a->sweptBoundingRectangle, b->sweptBoundingRectangle)) continue;
        // The checker owns the pair: a moving object before a resting
        // one, then one that wants tests while idle; two idle objects
        // without that never meet. AddCandidate keeps a pair that shares
        // several cells to one test.
        if (a->moved) {
          a->AddCandidate(list[j]);
        } else if (b->moved) {
          b->AddCandidate(list[i]);
        } else if (a->GetUpdateOnIdle()) {
          a->AddCandidate(list[j]);
        } else if (b->GetUpdateOnIdle()) {
          b->AddCandidate(list[i]);
        }
      }
    }
  }
}

void CollisionLayer::RunPairTests() {
  for (std::uint32_t slot = 1; slot < dynamicObjects_.Count(); ++slot) {
    DynamicObject* a = dynamicObjects_.Get(slot);
    if (!a || !a->GetCurrentCollisionFrame()) continue;
    for (std::uint32_t candidate : a->GetCandidates()) {
      DynamicObject* b = dynamicObjects_.Get(candidate);
      if (!b || !b->GetCurrentCollisionFrame()) continue;
      switch (a->GetCollisionType()) {
        case 0:
          passTests_->RectanglePair(*a, *b, index_);
          break;
        case 1:
          if (b->GetCollisionType() != 0) {
            passTests_->GeometricPair(*a, *b, index_);
          } else {
            passTests_->RectanglePair(*a, *b, index_);
          }
          break;
        default:
          break;
      }
    }
  }
}

void CollisionLayer::TestStatics(DynamicObject& object) {
  // Each object starts with no static tested. A stage has hundreds of
  // statics and an object meets a few, so only the previous object's are
  // reset while the lists are known to be complete.
  if (testedKnown_) {
    for (std::uint32_t slot : testedCircles_) {
      if (StaticCollisionCircle* circle = staticCircles_.Get(slot)) circle->tested = 0;
    }
    for (std::uint32_t slot : testedSegments_) {
      if (StaticCollisionLineSegment* segment = staticSegments_.Get(slot)) segment->tested = 0;
    }
  } else {
    for (std::uint32_t slot = 1; slot < staticCircles_.Count(); ++slot) {
      if (StaticCollisionCircle* circle = staticCircles_.Get(slot)) circle->tested = 0;
    }
    for (std::uint32_t slot = 1; slot < staticSegments_.Count(); ++slot) {
      if (StaticCollisionLineSegment* segment = staticSegments_.Get(slot)) segment->tested = 0;
    }
    testedKnown_ = true;
  }
  testedCircles_.clear();
  testedSegments_.clear();
  const bool moving = object.moved != 0;
  const bool shapes = object.GetCollisionType() != 0;
  const auto& range = object.cellRange;  // first/last column, first/last row
  for (std::int32_t column = range[0]; column <= range[1]; ++column) {
    for (std::int32_t row = range[2]; row <= range[3]; ++row) {
      const PartitionCell* cell = partition_.GetCell(column, row);
      if (!cell) continue;
      // A cell may still name a removed static; empty slots are skipped.
      for (std::uint32_t slot : cell->staticCircles.Entries()) {
        StaticCollisionCircle* circle = staticCircles_.Get(slot);
        if (!circle || circle->tested || !circle->GetShape()) continue;
        // One that fails the Z check is looked at again in the next cell.
        if (!object.GetCanCollid(circle->GetZCollision())) continue;
        if (shapes) {
          if (moving) {
            passTests_->MovingStaticCircle(object, *circle, &index_);
          } else {
            passTests_->IdleStaticCircle(object, *circle, &index_);
          }
        }
        circle->tested = 1;
        testedCircles_.push_back(slot);
      }
      for (std::uint32_t slot : cell->staticLineSegments.Entries()) {
        StaticCollisionLineSegment* segment = staticSegments_.Get(slot);
        if (!segment || segment->tested || !segment->GetShape()) continue;
        if (!object.GetCanCollid(segment->GetZCollision())) continue;
        if (shapes) {
          if (moving) {
            passTests_->MovingStaticLineSegment(object, *segment, &index_);
          } else {
            passTests_->IdleStaticLineSegment(object, *segment, &index_);
          }
        }
        segment->tested = 1;
        testedSegments_.push_back(slot);
      }
    }
  }
}

void CollisionLayer::TestStaticsAndTileMaps() {
  for (std::uint32_t slot = 1; slot < dynamicObjects_.Count(); ++slot) {
    DynamicObject* object = dynamicObjects_.Get(slot);
    if (!object || !object->GetCurrentCollisionFrame()) continue;
    // A resting object meets statics only when it asks to be tested idle.
    if (object->moved || object->GetUpdateOnIdle()) TestStatics(*object);
    // Tile maps whatever the object's flags.
    for (std::uint32_t mapSlot = 1; mapSlot < tileMaps_.Count(); ++mapSlot) {
      TileMap* map = tileMaps_.Get(mapSlot);
      if (!map || !object->GetCanCollid(map->GetZCollision())) continue;
      HvxRect mapRectangle;
      map->GetCurrentBoundingRectangle(mapRectangle);
      if (Overlaps(object->sweptBoundingRectangle, mapRectangle)) map->Collide(object, index_);
    }
  }
}

}  // namespace Collision2D
