#include "game/layers/LaserImpact.h"

void LaserImpact::Describe(engine::Schema<LaserImpact>&) {}
