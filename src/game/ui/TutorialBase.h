// A tutorial shown a limited number of times per installation. Each keeps a counter under its
// own key in the saved values and removes itself once the counter has reached its limit. It
// shows and hides the shared tutorial panel rather than an element of its own.
#pragma once

#include <string>

#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/ui/Panel.h"

namespace BriskTemplate {

class TutorialBase : public Panel {
protected:
    /// When the derived tutorial is created. Removes it at once when the stored counter has
    /// reached `_count`; in either case takes the shared panel's hand and text and resets them.
    void Construct(std::string _counterKey, int _count);
    void Activate();
    /// Ends the tutorial: counts one completion (flushed at once, so it survives a crash),
    /// fades the shared panel out, then removes this component.
    void Deactivate();

    engine::Ref<engine::RectLayout> handRect;
    engine::Ref<engine::RectLayout> textRect;
    engine::Ref<engine::Text> instructionText;

private:
    int GetCount() const;
    std::string counterKey;
};

} // namespace BriskTemplate
