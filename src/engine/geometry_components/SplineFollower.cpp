/*
 * Moves its object along a Spline by advancing _position, a share of the path's length, and
 * placing the object there. Reaching the end in Update stops the motion and sets _endRaised, which
 * blocks further updates until SetPosition moves back below 1.
 */
#include "engine/geometry_components/SplineFollower.h"

#include <algorithm>

namespace engine {

void SplineFollower::Describe(Schema<SplineFollower>& s) {
    s.Field("spline", &SplineFollower::spline).Doc("Path it moves along");
    s.Field("speed", &SplineFollower::speed).Doc("Path units per second of game time");
    s.Field("follow", &SplineFollower::follow).Doc("Moves while true; the game switches it");
    s.Field("orient", &SplineFollower::orient).Doc("Turns the object to face along the path");
    s.Field("position", &SplineFollower::_position)
        .Min(0.0)
        .Max(1.0)
        .Doc("Start point as a share of the path's length, 0 to 1");
    s.Field("onEndReached", &SplineFollower::onEndReached)
        .Doc("Raised once when the object reaches the end of the path");
}

void SplineFollower::SetPosition(double t) {
    _position = std::clamp(t, 0.0, 1.0);
    _endRaised = _endRaised && _position >= 1.0;
    Place();
}

void SplineFollower::Place() {
    const Spline* path = spline.Get();
    if (!path) {
        return;
    }
    transform().SetPosition(path->PointAt(_position));
    if (orient) {
        transform().SetRotation(LookRotation(path->DirectionAt(_position)));
    }
}

void SplineFollower::Update() {
    const Spline* path = spline.Get();
    if (!follow || !path || _endRaised) {
        return;
    }
    const float length = path->length();
    if (length > 0) {
        // Dividing by length turns path units into a share: speed 2 for 0.5 s on a path of length
        // 10 adds 0.1.
        _position = std::clamp(
            _position + static_cast<double>(speed) * world().time.deltaTime() / length, 0.0, 1.0);
    } else {
        // A path without length counts as finished at once, avoiding a division by zero.
        _position = 1;
    }
    Place();
    if (_position >= 1.0) {
        // Both flags change before the handlers run, so a handler can call SetPosition(0) and set
        // follow again to loop.
        follow = false;
        _endRaised = true;
        onEndReached.Invoke(_position);
    }
}

} // namespace engine
