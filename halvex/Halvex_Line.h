#pragma once
// A game object drawn as one straight line (line 0 of an engine line list
// under its node), its two points at z 0 in the object's own coordinates.

#include "engine/Engine_Circle.h"
#include "halvex/Halvex_GameObject.h"

namespace Halvex {

class Line : public GameObject {
  HVX_DECLARE_CLASS(Line)

public:
  // The class registry's line: no engine node until Load.
  Line();
  Line(const Math::Vector2D& start, const Math::Vector2D& end);
  Line(const Line& other);
  ~Line() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void ApplyRenderState(float dt) override;

  void SetStartPoint(const Math::Vector2D& point);
  void SetEndPoint(const Math::Vector2D& point);
  Math::Vector2D GetStartPoint() const;
  Math::Vector2D GetEndPoint() const;
  Engine::Lines* GetEngineLines() const { return lines_.Get(); }

private:
  void Build(const Math::Vector2D& start, const Math::Vector2D& end);

  Core::SmartPtr<Engine::Lines> lines_;
};

}  // namespace Halvex
