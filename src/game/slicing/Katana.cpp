#include "game/slicing/Katana.h"

#include "game/slicing/CubeSlicer.h"

bool Katana::waitCutObjectMoveX = false;
float Katana::_Slowly = 2;

void Katana::Describe(engine::Schema<Katana>& s) {
    s.Field("cubeSlicer", &Katana::cubeSlicer);
    s.Field("mainPos", &Katana::mainPos);
    s.Field("downPos", &Katana::downPos);
    s.Field("currentPos", &Katana::currentPos);
    s.Field("precision", &Katana::precision);
    s.Field("rotFactor", &Katana::rotFactor);
    s.Field("katana", &Katana::katana);
    s.Field("baseFactor", &Katana::baseFactor);
}
