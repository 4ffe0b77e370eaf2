/*
 * Exposes the trigger's five binding lists as schema fields, so content can fill them by name.
 */
#include "engine/ui/PointerTrigger.h"

namespace engine {

void PointerTrigger::Describe(Schema<PointerTrigger>& s) {
    // The quoted names are the keys content uses, so renaming one breaks files that set it.
    s.Field("down", &PointerTrigger::down).Doc("Bindings called when a press starts on the object");
    s.Field("up", &PointerTrigger::up)
        .Doc("Bindings called when that press ends, wherever the pointer is");
    s.Field("enter", &PointerTrigger::enter)
        .Doc("Bindings called when the pointer comes over the object");
    s.Field("exit", &PointerTrigger::exit)
        .Doc("Bindings called when the pointer leaves the object");
    s.Field("click", &PointerTrigger::click)
        .Doc("Bindings called when a press is released over the object");
}

} // namespace engine
