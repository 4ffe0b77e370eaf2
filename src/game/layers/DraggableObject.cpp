/*
 * Adds nothing to the schema, so it describes no fields.
 */
#include "game/layers/DraggableObject.h"

void DraggableObject::Describe(engine::Schema<DraggableObject>&) {}
