#include "game/slicing/KatanaTest.h"

#include <string>

#include "game/level/PlayerManager.h"
#include "game/slicing/Katana.h"

void KatanaTest::Describe(engine::Schema<KatanaTest>& s) {
    s.Field("mainPos", &KatanaTest::mainPos);
    s.Field("downPos", &KatanaTest::downPos);
    s.Field("currentPos", &KatanaTest::currentPos);
    s.Field("precision", &KatanaTest::precision);
    s.Field("rotFactor", &KatanaTest::rotFactor);
    s.Field("katana", &KatanaTest::katana);
    s.Rule([](const KatanaTest& k) {
        // As for the cutting knife: the tilt divides by the travel.
        return k.mainPos > k.downPos
                   ? std::string()
                   : "mainPos: must be greater than downPos (" + std::to_string(k.downPos) +
                         "), got " + std::to_string(k.mainPos);
    });
}

void KatanaTest::OnStart() {
    currentPos = mainPos;
    katana = object().childCount() > 0 ? &object().child(0) : nullptr;
    if (PlayerManager* level = PlayerManager::instance.GetLive()) {
        level->katana = &object();
    }
}

void KatanaTest::Update() {
    const float seconds = world().time.deltaTime();
    currentPos += Katana::VerticalInput() * seconds * precision;
    Katana::FollowTarget(katana.GetLive(), currentPos, mainPos, downPos, rotFactor, seconds);
}
