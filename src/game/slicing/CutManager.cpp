#include "game/slicing/CutManager.h"

void CutManager::Describe(engine::Schema<CutManager>&) {}
