// The knife of the cutting stage: its blade follows the finger's vertical drag between a top
// and a bottom height, tilting as it goes, and its trigger volume is what cuts. Two values
// shared by every knife let the slicing code slow it while it cuts and freeze it while the cut
// object is moved.
#pragma once

#include "engine/core/Engine.h"

class CubeSlicer;

class Katana : public engine::Component {
public:
    engine::Ref<CubeSlicer> cubeSlicer;
    /// While true the knife ignores input (the cut object is being moved or prepared).
    static bool waitCutObjectMoveX;
    float mainPos = 1;
    float downPos = 0;
    float currentPos = 1;
    float precision = 2;
    float rotFactor = 10;
    static float _Slowly;
    engine::Ref<engine::SceneObject> katana;
    float baseFactor = 2;

    static void Describe(engine::Schema<Katana>& s);
};
