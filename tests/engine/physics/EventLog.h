// A component that writes down every physics event its object receives, for the tests.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace physics_scenes {

// Turns physics callbacks into text lines of the form "event, space, other object's name", in the
// order they arrive, so that a test can compare whole sequences. Beginning contacts are also
// copied into `contacts`, one for each ContactBegin line.
struct EventLog final : engine::Component {
    std::vector<std::string> lines; // "TriggerBegin Other", "ContactEnd Floor"
    std::vector<engine::Contact> contacts;
    std::function<void(engine::Collider&)> onTriggerBegin;

    void OnTriggerBegin(engine::Collider& other) override {
        Write("TriggerBegin", other);
        // The line is written before the callback runs, so a callback that changes the scene
        // already finds this event logged. Calling an empty std::function would throw, hence the
        // check.
        if (onTriggerBegin) {
            onTriggerBegin(other);
        }
    }
    void OnTriggerStay(engine::Collider& other) override { Write("TriggerStay", other); }
    void OnTriggerEnd(engine::Collider& other) override { Write("TriggerEnd", other); }
    void OnContactBegin(const engine::Contact& c) override {
        Write("ContactBegin", *c.otherCollider);
        contacts.push_back(c);
    }
    void OnContactEnd(const engine::Contact& c) override { Write("ContactEnd", *c.otherCollider); }

    // Matches whole lines: "TriggerEnd A" does not count "TriggerEnd AB".
    int Count(std::string_view line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    /// The lines without the Stay ones, which come every step.
    std::vector<std::string> Changes() const {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            // With start position 0, rfind can match only at the front, which makes this a prefix
            // test.
            if (l.rfind("TriggerStay", 0) != 0) {
                out.push_back(l);
            }
        }
        return out;
    }

private:
    void Write(const char* what, engine::Collider& other) {
        lines.push_back(std::string(what) + " " + other.object().name);
    }
};

} // namespace physics_scenes
