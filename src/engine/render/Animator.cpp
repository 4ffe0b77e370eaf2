/*
 * Plays keyframed states on the animator's object and objects below it. OnCreate collects the
 * trigger names and has Bind resolve each track to its target once; OnActivate then enters the
 * starting state. Each AfterUpdate runs Advance, which takes at most one triggered transition,
 * moves the time on, and has Apply evaluate the tracks and write the values. Bindings are matched
 * to states and tracks by index, and trigger flags to trigger names, so changing those lists after
 * OnCreate needs the tables built again.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/render/Renderer.h"

namespace engine {

std::span<const EnumEntry> EnumEntries(CurveInterpolation) {
    // Static because the returned span only points at the entries and does not own them.
    static constexpr EnumEntry kEntries[] = {{"smooth", 0}, {"linear", 1}, {"step", 2}};
    return kEntries;
}

namespace {

// Gives 3 for 'a' but also for every letter not listed, so the caller must have checked the
// letter: 3 is a valid index for a colour, not for a Vec3.
int AxisOf(char c) {
    return c == 'x' || c == 'r' ? 0 : c == 'y' || c == 'g' ? 1 : c == 'z' || c == 'b' ? 2 : 3;
}

// Leaves axis untouched when it returns false. With axes "rgba", "tint.g" gives axis 1, while
// "tint" fails for want of the dot.
bool EndsWithAxis(std::string_view s, std::string_view axes, int& axis) {
    if (s.size() < 2 || s[s.size() - 2] != '.' || axes.find(s.back()) == std::string_view::npos) {
        return false;
    }
    axis = AxisOf(s.back());
    return true;
}

/// Whether a property text is one the animator can drive ("" when fine).
std::string CheckProperty(std::string_view p) {
    int axis = 0;
    if (p == "scale" || p == "active") {
        return "";
    }
    if ((p.starts_with("position") || p.starts_with("rotation") || p.starts_with("scale")) &&
        EndsWithAxis(p, "xyz", axis) && p.find('.') == p.size() - 2) {
        return "";
    }
    // "material." is nine characters long, so at least one more must follow. Whether the material
    // has such a property is not checked here.
    if (p.starts_with("material.") && p.size() > 9) {
        return "";
    }
    return "unknown property \"" + std::string(p) + "\"";
}

} // namespace

void AnimationTrack::Describe(Schema<AnimationTrack>& s) {
    s.Field("target", &AnimationTrack::target)
        .Doc("Path of the animated object below the animator's object; empty: the object itself");
    s.Field("property", &AnimationTrack::property)
        .Doc("What the keys drive: position.x/y/z, rotation.x/y/z, scale, scale.x/y/z, active or "
             "material.NAME");
    s.Field("keys", &AnimationTrack::keys).NotEmpty().Doc("Keys [seconds, value], in time order");
    s.Field("interpolation", &AnimationTrack::interpolation).Doc("How values go from key to key");
    s.Rule([](const AnimationTrack& t) { return CheckProperty(t.property); });
    // Evaluate's search relies on this order. Equal times are allowed and make a jump: with linear
    // keys (0, 0), (1, 5), (1, 8), (2, 9) the value reaches 5 at 1 s and goes on from 8 just
    // after.
    s.Rule([](const AnimationTrack& t) -> std::string {
        for (size_t i = 1; i < t.keys.size(); ++i) {
            if (t.keys[i].x < t.keys[i - 1].x) {
                return "keys: times must not go down";
            }
        }
        return "";
    });
}

float AnimationTrack::Evaluate(float seconds) const {
    if (keys.empty()) {
        return 0;
    }
    // Outside the keys the end values hold. These two returns also keep the search below in range,
    // because past them seconds lies before the last key.
    if (seconds <= keys.front().x) {
        return keys.front().y;
    }
    if (seconds >= keys.back().x) {
        return keys.back().y;
    }
    // Finds the first key not earlier than seconds. With keys at 0, 1 and 3 and seconds 2, i stops
    // at 2, so a is the key at 1, b the key at 3, and t becomes 0.5.
    size_t i = 1;
    while (keys[i].x < seconds) {
        ++i;
    }
    const Vec2 a = keys[i - 1];
    const Vec2 b = keys[i];
    const float span = b.x - a.x;
    if (interpolation == CurveInterpolation::Step || span <= 0) {
        return a.y;
    }
    const float t = (seconds - a.x) / span;
    if (interpolation == CurveInterpolation::Linear) {
        return a.y + (b.y - a.y) * t;
    }
    // Cubic Hermite with Catmull-Rom slopes; the end keys are flat, so a pose settles.
    auto slope = [&](size_t k) {
        if (k == 0 || k + 1 >= keys.size()) {
            return 0.0f;
        }
        // The slope at an inner key is that of the line between its two neighbours: for keys (0,
        // 0), (1, 2), (3, 6) the middle one gets 6 / 3 = 2 per second. Neighbours at the same time
        // give 0 instead of a division by zero.
        const float dt = keys[k + 1].x - keys[k - 1].x;
        return dt > 0 ? (keys[k + 1].y - keys[k - 1].y) / dt : 0.0f;
    };
    // Slopes are per second but t runs from 0 to 1 across the span, so they are scaled by it.
    const float m0 = slope(i - 1) * span;
    const float m1 = slope(i) * span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // For the keys (0, 0), (1, 2), (3, 6) at 2 s: t is 0.5, m0 is 2 × 2 = 4 and m1 is 0, so the
    // result is 1 + 0.5 + 3 + 0 = 4.5, where linear would give 4.
    return (2 * t3 - 3 * t2 + 1) * a.y + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b.y +
           (t3 - t2) * m1;
}

void AnimatorState::Describe(Schema<AnimatorState>& s) {
    s.Field("name", &AnimatorState::name)
        .NotEmpty()
        .Doc("Name that transitions and defaultState use");
    s.Field("loop", &AnimatorState::loop).Doc("Starts again at its end instead of stopping");
    s.Field("next", &AnimatorState::next)
        .Doc("State entered when this one ends without looping; empty: stays at the end");
    s.Field("speed", &AnimatorState::speed)
        .Min(0.0f)
        .Doc("Playback speed of this state, times the animator's");
    s.Field("tracks", &AnimatorState::tracks).Doc("The animated values of this state");
}

// The longest track decides, and 0 is returned without tracks. Shorter tracks hold their last
// value for the rest, as Evaluate does past the last key.
float AnimatorState::length() const {
    float l = 0;
    for (const AnimationTrack& t : tracks) {
        l = std::max(l, t.length());
    }
    return l;
}

void AnimatorTransition::Describe(Schema<AnimatorTransition>& s) {
    s.Field("from", &AnimatorTransition::from).Doc("State it leaves, or \"*\" for any state");
    s.Field("trigger", &AnimatorTransition::trigger)
        .NotEmpty()
        .Doc("Trigger name (SetTrigger) that takes it");
    s.Field("to", &AnimatorTransition::to).NotEmpty().Doc("State it enters, from its start");
}

void Animator::Describe(Schema<Animator>& s) {
    s.Field("states", &Animator::states)
        .Doc("The states the animator can be in, each a set of tracks");
    s.Field("transitions", &Animator::transitions)
        .Doc("Which trigger leads from which state to which");
    s.Field("defaultState", &Animator::defaultState)
        .Doc("State played at start; empty: the first state");
    s.Field("speed", &Animator::speed).Min(0.0f).Doc("Playback speed: 1 normal, 0 holds the pose");
    // Advance passes the result of FindState straight to Enter and then uses it as an index, so
    // each name it may look up must exist. An unknown one would give -1 and an index far out of
    // range.
    s.Rule([](const Animator& a) -> std::string {
        auto known = [&](const std::string& name) { return a.FindState(name) >= 0; };
        if (!a.defaultState.empty() && !known(a.defaultState)) {
            return "defaultState: no state \"" + a.defaultState + "\"";
        }
        for (const AnimatorState& st : a.states) {
            if (!st.next.empty() && !known(st.next)) {
                return "states: " + st.name + ".next: no state \"" + st.next + "\"";
            }
        }
        for (const AnimatorTransition& t : a.transitions) {
            if ((t.from != "*" && !known(t.from)) || !known(t.to)) {
                return "transitions: " + t.from + " -> " + t.to + ": no such state";
            }
        }
        return "";
    });
    s.Method("SetTrigger",
             static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger));
}

// With duplicate names the first state wins.
int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Animator::FindTrigger(std::string_view name) const {
    for (size_t i = 0; i < _triggerNames.size(); ++i) {
        if (_triggerNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The flag stays up until a transition takes it, ResetTrigger clears it or the animator is
// activated again, so setting it twice before then counts once. A name that no transition uses is
// ignored.
void Animator::SetTrigger(std::string_view name) {
    const int i = FindTrigger(name);
    if (i >= 0) {
        _triggerSet[static_cast<size_t>(i)] = 1;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = FindTrigger(name);
    if (i >= 0) {
        _triggerSet[static_cast<size_t>(i)] = 0;
    }
}

// Restarts the state even if it is already playing, and writes its first pose at once instead of
// at the next update. An unknown name leaves the current state running. The bindings must exist by
// now, since Apply indexes them.
bool Animator::Play(std::string_view state) {
    const int i = FindState(state);
    if (i < 0) {
        return false;
    }
    Enter(i);
    Apply();
    return true;
}

const std::string& Animator::currentState() const {
    // Lets a reference be returned when no state has been entered.
    static const std::string kNone;
    return _state >= 0 ? states[static_cast<size_t>(_state)].name : kNone;
}

void Animator::OnCreate() {
    _triggerNames.clear();
    for (const AnimatorTransition& t : transitions) {
        // Transitions that share a trigger share one flag. Each transition's trigger ends up in
        // the list, which Advance relies on when it indexes the flags without a check.
        if (FindTrigger(t.trigger) < 0) {
            _triggerNames.push_back(t.trigger);
        }
    }
    _triggerSet.assign(_triggerNames.size(), 0);
    Bind();
}

void Animator::OnActivate() {
    // Like a fresh start: an animator that is switched on again begins in its default state.
    std::fill(_triggerSet.begin(), _triggerSet.end(), 0);
    // An unknown default gives -1, which the max below turns into the first state. Only the state
    // and time are set here; the pose is written by the next Advance.
    const int start = defaultState.empty() ? 0 : FindState(defaultState);
    if (!states.empty()) {
        Enter(std::max(start, 0));
    }
}

void Animator::OnPrepare() {
    // Room for what OnCreate and Bind fill, so that an animator made ahead (a pool's) starts
    // without allocating.
    _triggerNames.reserve(transitions.size());
    _triggerSet.reserve(transitions.size());
    _bindings.resize(states.size());
    for (size_t s = 0; s < states.size(); ++s) {
        _bindings[s].reserve(states[s].tracks.size());
    }
}

void Animator::Bind() {
    // Cleared in place: the lists keep the room they have.
    _bindings.resize(states.size());
    for (std::vector<Binding>& list : _bindings) {
        list.clear();
    }
    for (size_t s = 0; s < states.size(); ++s) {
        for (const AnimationTrack& track : states[s].tracks) {
            Binding b;
            SceneObject* target = track.target.empty() ? &object() : object().Find(track.target);
            if (!target) {
                LogDiagnostic("Animator on " + object().Path() + ": no object \"" + track.target +
                              "\" for state " + states[s].name);
            }
            // A track without a target still gets its binding, so that binding i keeps belonging
            // to track i; Apply skips it.
            b.target = Ref<SceneObject>(target);
            std::string_view p = track.property;
            if (p == "scale") {
                b.kind = Binding::Kind::UniformScale;
            } else if (p == "active") {
                b.kind = Binding::Kind::Active;
            } else if (p.starts_with("position.")) {
                b.kind = Binding::Kind::Position;
                b.axis = AxisOf(p.back());
            } else if (p.starts_with("rotation.")) {
                b.kind = Binding::Kind::Rotation;
                b.axis = AxisOf(p.back());
            } else if (p.starts_with("scale.")) {
                b.kind = Binding::Kind::Scale;
                b.axis = AxisOf(p.back());
            } else if (p.starts_with("material.")) {
                // Drops "material.". From "material.tint.g" this leaves "tint.g", which becomes
                // colour property "tint" with axis 1; "material.gloss" has no channel ending and
                // becomes the float "gloss".
                std::string_view name = p.substr(9);
                int axis = 0;
                if (EndsWithAxis(name, "rgba", axis)) {
                    b.kind = Binding::Kind::MaterialColor;
                    b.axis = axis;
                    name.remove_suffix(2);
                } else {
                    b.kind = Binding::Kind::MaterialFloat;
                }
                b.propertyName = std::string(name);
                if (target) {
                    // The renderer is looked up only here, but its material is asked for at each
                    // Apply, so a material exchanged later is followed.
                    b.renderer = Ref<Renderer>(target->Get<Renderer>());
                }
            }
            _bindings[s].push_back(std::move(b));
        }
    }
}

// Does not write a pose; the caller follows with Apply or leaves it to the next Advance.
void Animator::Enter(int state) {
    _state = state;
    _time = 0;
}

void Animator::Advance(float seconds) {
    if (_state < 0) {
        return;
    }
    // Triggers first, so a trigger set this frame starts its state from this frame's pose.
    for (const AnimatorTransition& t : transitions) {
        const int trigger = FindTrigger(t.trigger);
        if (!_triggerSet[static_cast<size_t>(trigger)]) {
            continue;
        }
        // A trigger whose transition does not fit the current state stays set and can fire once a
        // fitting state is reached. When several fit, the first in the list wins.
        if (t.from == "*" || t.from == currentState()) {
            _triggerSet[static_cast<size_t>(trigger)] = 0;
            Enter(FindState(t.to));
            // One transition per call; other triggers still set wait for the next one.
            break;
        }
    }
    // Read after the transitions, so a state just entered already moves on by this frame's time.
    const AnimatorState& st = states[static_cast<size_t>(_state)];
    _time += seconds * speed * st.speed;
    const float length = st.length();
    if (_time >= length) {
        // Keeps what ran past the end: at length 2, a time of 2.3 becomes 0.3. A looping state of
        // length 0 is kept out because fmod by zero gives NaN; it goes to its next state or holds.
        if (st.loop && length > 0) {
            _time = std::fmod(_time, length);
        } else if (!st.next.empty()) {
            // Saved before Enter sets the time to 0, so no time is lost between states: at length
            // 1, a time of 1.25 starts the next state at 0.25. If that is already past the next
            // state's end, the following call deals with it.
            const float over = _time - length;
            Enter(FindState(st.next));
            _time = over;
        } else {
            // The time rests at the end but Apply still runs each frame, so the last pose
            // overrides other writes to the same values.
            _time = length;
        }
    }
    Apply();
}

void Animator::AfterUpdate() {
    Advance(world().time.deltaTime());
}

void Animator::Apply() {
    if (_state < 0) {
        return;
    }
    const AnimatorState& st = states[static_cast<size_t>(_state)];
    const std::vector<Binding>& bindings = _bindings[static_cast<size_t>(_state)];
    for (size_t i = 0; i < st.tracks.size(); ++i) {
        const Binding& b = bindings[i];
        // Null for a target that Bind did not find, so its track is passed over while the others
        // still play.
        SceneObject* target = b.target.GetLive();
        if (!target) {
            continue;
        }
        const float v = st.tracks[i].Evaluate(_time);
        Transform& t = target->transform();
        switch (b.kind) {
        case Binding::Kind::Position: {
            // Reads the whole vector and replaces one component, so tracks for x, y and z can run
            // side by side and an axis without a track keeps its value. Rotation and scale work
            // the same way.
            Vec3 p = t.localPosition();
            p[b.axis] = v;
            t.SetLocalPosition(p);
            break;
        }
        case Binding::Kind::Rotation: {
            Vec3 e = t.localEulerAngles();
            e[b.axis] = v;
            t.SetLocalEulerAngles(e);
            break;
        }
        case Binding::Kind::Scale: {
            Vec3 s = t.localScale();
            s[b.axis] = v;
            t.SetLocalScale(s);
            break;
        }
        case Binding::Kind::UniformScale:
            t.SetLocalScale({v, v, v});
            break;
        case Binding::Kind::Active:
            if (target != &object()) { // switching itself off would end the animation
                // Values between keys are cut at one half: a linear track from 0 to 1 switches the
                // target on just after its midpoint, and exactly 0.5 is still off.
                target->SetActive(v > 0.5f);
            }
            break;
        case Binding::Kind::MaterialFloat:
            if (Renderer* r = b.renderer.GetLive()) {
                if (Material* m = r->material()) {
                    m->SetFloat(b.propertyName, v);
                }
            }
            break;
        case Binding::Kind::MaterialColor:
            if (Renderer* r = b.renderer.GetLive()) {
                if (Material* m = r->material()) {
                    // Read back first so that a track for one channel, such as alpha, leaves the
                    // other three as they are.
                    Color c = m->GetColor(b.propertyName);
                    c[b.axis] = v;
                    m->SetColor(b.propertyName, c);
                }
            }
            break;
        case Binding::Kind::None:
            break;
        }
    }
}

} // namespace engine
