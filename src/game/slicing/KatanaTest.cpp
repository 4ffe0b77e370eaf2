/*
 * Runs a blade through Katana's static movement helpers. Each frame adds the scaled input to the
 * target height, and Katana::FollowTarget then clamps it, eases the blade and restarts a finished
 * stroke.
 */
#include "game/slicing/KatanaTest.h"

#include <string>

#include "game/level/PlayerManager.h"
#include "game/slicing/Katana.h"

void KatanaTest::Describe(engine::Schema<KatanaTest>& s) {
    s.Field("mainPos", &KatanaTest::mainPos).Doc("Top height of the blade; above downPos");
    s.Field("downPos", &KatanaTest::downPos).Doc("Bottom height of the blade");
    s.Field("currentPos", &KatanaTest::currentPos)
        .Doc("The blade's target height (set by the game)");
    s.Field("precision", &KatanaTest::precision)
        .Doc("How far the blade moves per unit of finger movement");
    s.Field("rotFactor", &KatanaTest::rotFactor)
        .Doc("Tilt of the blade in degrees at a target height of mainPos − downPos");
    s.Field("katana", &KatanaTest::katana)
        .Doc("The blade: child 0 of the knife's object, taken at first run");
    s.Rule([](const KatanaTest& k) {
        // As for the cutting knife: the tilt divides by the travel.
        return k.mainPos > k.downPos
                   ? std::string()
                   : "mainPos: must be greater than downPos (" + std::to_string(k.downPos) +
                         "), got " + std::to_string(k.mainPos);
    });
}

void KatanaTest::OnStart() {
    // The field starts at 0, the default bottom height; left there, the first idle update would
    // count as a finished stroke and end the drag.
    currentPos = mainPos;
    katana = object().childCount() > 0 ? &object().child(0) : nullptr;
    if (PlayerManager* level = PlayerManager::instance.GetLive()) {
        // PlayerManager::RearrangeKatana looks for a Katana component on this object and skips the
        // rewind when it has none.
        level->katana = &object();
    }
}

void KatanaTest::Update() {
    const float seconds = world().time.deltaTime();
    // With input -1, precision 2 and a 0.02 s frame, the target drops by 0.04.
    currentPos += Katana::VerticalInput() * seconds * precision;
    Katana::FollowTarget(katana.GetLive(), currentPos, mainPos, downPos, rotFactor, seconds);
}
