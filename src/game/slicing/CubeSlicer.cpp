#include "game/slicing/CubeSlicer.h"

void CubeSlicer::Describe(engine::Schema<CubeSlicer>&) {}
