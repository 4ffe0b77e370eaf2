// Starts the social-network SDK when the game starts and reports each activation of the app.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

class FBInitalizer : public engine::Component {
public:
    void OnStart() override { Initialize(); }
    void Initialize();
    void InitCallback();
    void OnHideGame(bool isGameShown);
};

} // namespace BriskTemplate
