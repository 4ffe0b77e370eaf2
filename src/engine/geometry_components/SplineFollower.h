// Moves its object along a Spline while the follow flag is set: `speed` path units per
// second of game time, `position` the share of the path's length covered (0..1). On reaching
// the end it stops there, clears the follow flag and raises onEndReached once with the
// position it reached (1); moving it back (SetPosition) arms the event again. With `orient`
// the object faces along the path (its +z on the direction of travel, +y up).
//
// Content: { "type": "SplineFollower", "spline": "#path", "speed": 2, "follow": false,
//            "onEndReached": [{ "target": "/Level", "method": "OnShatterCompleted" }] }
#pragma once

#include "engine/core/Engine.h"
#include "engine/geometry_components/Spline.h"

namespace engine {

class SplineFollower : public Component {
public:
    static void Describe(Schema<SplineFollower>& s);

    Ref<Spline> spline;
    float speed = 1;
    bool follow = false;
    bool orient = true;
    EventOf<double> onEndReached;

    double position() const { return _position; }
    /// Puts the object at `t` (0..1) now.
    void SetPosition(double t);

    void OnStart() override { Place(); }
    void Update() override;

private:
    void Place();

    double _position = 0; // "position"
    bool _endRaised = false;
};

} // namespace engine
