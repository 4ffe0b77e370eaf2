// Sprites: the pictures UI images show. A sprite is an asset of kind "sprite", a content file
// that either names an image under content/ or says which shape to draw:
//
//     { "kind": "sprite", "shape": "rounded-rect", "size": [160, 160], "radius": 48,
//       "bottomEdge": 14 }
//     { "kind": "sprite", "shape": "gear", "size": [128, 128] }
//     { "kind": "sprite", "image": "images/backdrop.png", "border": [12, 12, 12, 12] }
//
// Shapes are drawn white unless a colour is given, so that an Image's colour tints them:
// solid, rounded-rect, circle, ring, hand, gear, speaker-on, speaker-off, vibration-on,
// vibration-off, coin, restart, star, heart, check, cross, trophy. A rounded rectangle's
// `bottomEdge` adds a darker band along its bottom (the pressed look of a button); `outline`
// (pixels) rings any shape in `outlineColor`. `border` (left, bottom, right, top, pixels) is
// what sliced images keep unstretched; rounded rectangles get their corners by default.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/content/Assets.h"
#include "engine/image/Texture.h"

namespace engine {

class Sprite : public Asset {
public:
    static constexpr const char* kAssetKind = "sprite";

    Texture texture;
    /// Margins kept unstretched by sliced images: left, bottom, right, top, in pixels.
    Vec4 border{0, 0, 0, 0};

    Vec2 pixelSize() const {
        return Vec2(static_cast<float>(texture.width()), static_cast<float>(texture.height()));
    }
};

enum class SpriteShape {
    Solid,
    RoundedRect,
    Circle,
    Ring,
    Hand,
    Gear,
    SpeakerOn,
    SpeakerOff,
    VibrationOn,
    VibrationOff,
    Coin,
    Restart,
    Star,
    Heart,
    Check,
    Cross,
    Trophy,
};
std::span<const EnumEntry> EnumEntries(SpriteShape);

/// What a sprite file says.
struct SpriteRecipe {
    SpriteShape shape = SpriteShape::Solid;
    /// An image file under the content folder ("images/logo.png"); replaces the shape.
    std::string image;
    Vec2 size{128, 128}; ///< pixels
    Color color{1, 1, 1, 1};
    /// Second colour of two-tone shapes (coin rim, button edge); alpha 0: a darker `color`.
    Color accentColor{0, 0, 0, 0};
    float radius = 24;       ///< rounded-rect corner radius, pixels
    float thickness = 0.18f; ///< ring width as a fraction of the sprite's half size
    float bottomEdge = 0;    ///< rounded-rect: height of the darker bottom band, pixels
    float outline = 0;       ///< pixels
    Color outlineColor{0.1f, 0.1f, 0.15f, 0.85f};
    /// Slicing margins, pixels; negative: the shape's own (a rounded rectangle's corners).
    Vec4 border{-1, -1, -1, -1};

    static void Describe(Schema<SpriteRecipe>& s);
};

/// Draws a shape (the recipe's image is ignored).
std::unique_ptr<Sprite> GenerateSprite(const SpriteRecipe& recipe);
/// Reads an image file under `contentDir` (PNG, JPEG, ...); an error when it cannot, or when
/// the path leads outside the folder.
Result<std::unique_ptr<Sprite>> LoadSpriteImage(const std::string& contentDir,
                                                const std::string& relativePath);

/// Makes "sprite" files loadable from `library`.
void RegisterSpriteKind(AssetLibrary& library);

} // namespace engine
