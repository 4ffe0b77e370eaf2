#include "game/slicing/KatanaTest.h"

void KatanaTest::Describe(engine::Schema<KatanaTest>&) {}
