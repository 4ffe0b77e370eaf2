// A picture: a sprite (or plain colour without one) in the element's rectangle, tinted by the
// image's colour. Simple images stretch the sprite (or fit it, keeping its shape); sliced images
// keep the sprite's border unstretched (rounded buttons of any size); filled images show only a
// part, horizontally, vertically or as a clock hand sweeps (radial360), by the fill amount.
#pragma once

#include "engine/content/Assets.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
std::span<const EnumEntry> EnumEntries(ImageType);
std::span<const EnumEntry> EnumEntries(FillMethod);

class Image : public Graphic {
public:
    AssetRef<Sprite> sprite;            ///< empty: plain colour
    ImageType type = ImageType::Simple; ///< "imageType" in content
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where filling starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top;
    /// radial 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1; ///< 0..1
    bool fillClockwise = true;
    /// Simple and filled images: fit the sprite inside the rectangle, keeping its shape.
    bool preserveAspect = false;
    /// Sliced images: sprite pixels per canvas unit of border.
    float pixelsPerUnit = 1;

    static void Describe(Schema<Image>& s);
    void Draw(UiDrawList& list, const UiElement& element) override;

    /// The part of `rect` a simple or filled image covers (smaller when keeping the aspect).
    UiRect DrawnRect(const UiRect& rect, Vec2 pivot) const;
};

} // namespace engine
