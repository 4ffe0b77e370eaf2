// Settings for a UI element and everything under it: alpha multiplies down the tree (a panel
// fades as a whole), `interactable` false makes the buttons below ignore presses, and
// `blocksRaycasts` false lets presses fall through the whole subtree to what lies beneath.
// A disabled group counts as absent.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1; ///< 0..1
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Describe(Schema<CanvasGroup>& s);
};

/// Alpha of an element: the product of the enabled groups on it and above it.
float GroupAlphaOf(const SceneObject& object);
/// False when an enabled group on the element or above it says not interactable.
bool GroupInteractable(const SceneObject& object);

} // namespace engine
