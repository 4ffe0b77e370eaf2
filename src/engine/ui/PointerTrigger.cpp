#include "engine/ui/PointerTrigger.h"

namespace engine {

void PointerTrigger::Describe(Schema<PointerTrigger>& s) {
    s.Field("down", &PointerTrigger::down);
    s.Field("up", &PointerTrigger::up);
    s.Field("enter", &PointerTrigger::enter);
    s.Field("exit", &PointerTrigger::exit);
    s.Field("click", &PointerTrigger::click);
}

} // namespace engine
