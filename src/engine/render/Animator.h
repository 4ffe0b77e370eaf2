// Animator: named states, each a set of curves over time that drive transform values, the
// active flag or material properties of the object and its descendants, and named triggers
// that switch between states. The playback speed multiplies time (0 holds the pose).
//
// Content:
//
//     { "type": "Animator", "defaultState": "Idle", "speed": 1,
//       "states": [ { "name": "Idle", "loop": true, "tracks": [] },
//                   { "name": "Jump", "next": "Idle", "tracks": [
//                       { "target": "Model", "property": "position.y",
//                         "keys": [[0, 0], [0.25, 1.2], [0.5, 0]] } ] } ],
//       "transitions": [ { "from": "*", "trigger": "Jump", "to": "Jump" } ] }
//
// Properties: "position.x|y|z", "rotation.x|y|z" (local Euler degrees), "scale.x|y|z",
// "scale" (uniform), "active" (on above 0.5), "material.NAME" (a float) and
// "material.NAME.r|g|b|a" (a colour channel), on the target's renderer's own material.
// A trigger stays set until a transition from the current state uses it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Renderer;

enum class CurveInterpolation { Smooth, Linear, Step };

/// One animated value: keys of [seconds, value], sorted by time.
struct AnimationTrack {
    std::string target; ///< path below the animator's object; "" is the object itself
    std::string property;
    std::vector<Vec2> keys;
    CurveInterpolation interpolation = CurveInterpolation::Smooth;
    static void Describe(Schema<AnimationTrack>& s);
    /// The value at `seconds` (the first or last key outside the keys' span).
    float Evaluate(float seconds) const;
    float length() const { return keys.empty() ? 0.0f : keys.back().x; }
};

struct AnimatorState {
    std::string name;
    bool loop = false;
    /// State entered when a state that does not loop reaches its end ("" stays at the end).
    std::string next;
    float speed = 1;
    std::vector<AnimationTrack> tracks;
    static void Describe(Schema<AnimatorState>& s);
    float length() const;
};

struct AnimatorTransition {
    std::string from = "*"; ///< a state name, or "*" for any state
    std::string trigger;
    std::string to;
    static void Describe(Schema<AnimatorTransition>& s);
};

class Animator : public Component {
public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; ///< "" is the first state
    /// Playback speed: 1 normal, 0 holds.
    float speed = 1;

    static void Describe(Schema<Animator>& s);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// Jumps to a state from its start; false when there is no such state.
    bool Play(std::string_view state);
    const std::string& currentState() const;
    /// Seconds into the current state (playback time, after speed).
    float stateTime() const { return _time; }
    /// Advances by `seconds` of game time and applies the pose (AfterUpdate does it each frame).
    void Advance(float seconds);

    void OnPrepare() override;
    void OnCreate() override;
    void OnActivate() override;
    void AfterUpdate() override;

private:
    struct Binding {
        enum class Kind {
            Position,
            Rotation,
            Scale,
            UniformScale,
            Active,
            MaterialFloat,
            MaterialColor,
            None
        } kind = Kind::None;
        int axis = 0;
        Ref<SceneObject> target;
        Ref<Renderer> renderer;
        std::string propertyName; // material property
    };
    void Bind();
    void Enter(int state);
    void Apply();
    int FindState(std::string_view name) const;
    int FindTrigger(std::string_view name) const;

    int _state = -1;
    float _time = 0;
    std::vector<std::string> _triggerNames;      // every trigger the transitions use
    std::vector<char> _triggerSet;               // one flag per name
    std::vector<std::vector<Binding>> _bindings; // per state, per track
};

} // namespace engine
