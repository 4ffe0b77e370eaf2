// The 24 trophies of the room and how levels map onto them: cyclically, so level 25 brings
// trophy 1 back and level 48 gives trophy 24.
#pragma once

namespace DragAndDrop {

inline constexpr int kTrophyCount = 24;
/// Trophies above this number stand on the mirrored (+x) side of the room.
inline constexpr int kTrophiesPerSide = 12;

/// 1..24 for any level (0 and negatives wrap the same way: 0 is 24).
inline int TrophyNumber(int level) {
    const int n = ((level % kTrophyCount) + kTrophyCount) % kTrophyCount;
    return n == 0 ? kTrophyCount : n;
}

/// Whether a trophy's place, spawn and camera are on the mirrored side.
inline bool OnMirroredSide(int trophyNumber) {
    return trophyNumber > kTrophiesPerSide;
}

/// Resource path of a trophy's template.
inline constexpr const char* kTrophyTemplatePrefix = "_drag-and-drop/_objects/";

} // namespace DragAndDrop
