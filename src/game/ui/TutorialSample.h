// The runner's "TAP & HOLD TO CONTROL" hint: shown once per installation, ended by the first
// press on the screen while it shows.
#pragma once

#include "engine/tween/Tween.h"
#include "game/ui/TutorialBase.h"

namespace BriskTemplate {

class TutorialSample : public TutorialBase {
public:
    void OnCreate() override;
    void OnStart() override;
    void ShowTutorial();

private:
    void KillTutorial();
    bool killed = false;
    engine::Tween tween;
};

} // namespace BriskTemplate
