/*
 * The description is empty, so the schema receives no fields.
 */
#include "game/layers/Crusher.h"

void Crusher::Describe(engine::Schema<Crusher>&) {}
