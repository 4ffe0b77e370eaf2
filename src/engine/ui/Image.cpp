#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Sprite.h"

namespace engine {
namespace {
constexpr EnumEntry kTypes[] = {
    {"simple", static_cast<int>(ImageType::Simple)},
    {"sliced", static_cast<int>(ImageType::Sliced)},
    {"filled", static_cast<int>(ImageType::Filled)},
};
constexpr EnumEntry kFillMethods[] = {
    {"horizontal", static_cast<int>(FillMethod::Horizontal)},
    {"vertical", static_cast<int>(FillMethod::Vertical)},
    {"radial360", static_cast<int>(FillMethod::Radial360)},
};

// A point of the unit square [0,1]^2 mapped onto a rectangle and onto its UVs, so that fills
// cut the picture and its texture coordinates alike.
struct Mapping {
    UiRect rect;
    Vec2 uvMin, uvMax;
    Vec2 Position(Vec2 t) const { return rect.At(t); }
    Vec2 Uv(Vec2 t) const { return uvMin + (uvMax - uvMin) * t; }
};

void AddMappedQuad(UiDrawList& list, const UiElement& element, const Mapping& m, const Vec2 (&t)[4],
                   const Texture* texture, Color color) {
    const Vec2 points[4] = {m.Position(t[0]), m.Position(t[1]), m.Position(t[2]), m.Position(t[3])};
    const Vec2 uvs[4] = {m.Uv(t[0]), m.Uv(t[1]), m.Uv(t[2]), m.Uv(t[3])};
    AddUiQuad(list, element, points, uvs, texture, color);
}

void AddMappedRect(UiDrawList& list, const UiElement& element, const Mapping& m, Vec2 lo, Vec2 hi,
                   const Texture* texture, Color color) {
    if (hi.x <= lo.x || hi.y <= lo.y) {
        return;
    }
    const Vec2 t[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    AddMappedQuad(list, element, m, t, texture, color);
}

// Where a ray from the centre of the unit square at `degrees` (counter-clockwise from +x)
// leaves the square. Angles are measured on the square, not the rectangle, so a quarter fill
// is always a quarter of the picture.
Vec2 SquareEdge(float degrees) {
    const Vec2 d(std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad));
    const float reach = std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * (0.5f / reach);
}

// A clock-hand fill: up to four quads, one per quarter turn from the origin's edge midpoint.
void AddRadialFill(UiDrawList& list, const UiElement& element, const Mapping& m, int origin,
                   bool clockwise, float amount, const Texture* texture, Color color) {
    static constexpr float kOriginDegrees[4] = {270, 0, 90, 180}; // bottom, right, top, left
    const float start = kOriginDegrees[std::clamp(origin, 0, 3)];
    const float turn = clockwise ? -1.0f : 1.0f; // y points up: clockwise lowers the angle
    const float sweep = amount * 360.0f;
    const Vec2 centre(0.5f);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const float covered = std::min(sweep - 90.0f * static_cast<float>(quarter), 90.0f);
        if (covered <= 0) {
            break;
        }
        const float from = start + turn * 90.0f * static_cast<float>(quarter);
        const Vec2 a = SquareEdge(from);
        const Vec2 b = SquareEdge(from + turn * covered);
        if (covered <= 45.0f) {
            const Vec2 t[4] = {centre, a, b, b}; // a triangle: the last corner repeats
            AddMappedQuad(list, element, m, t, texture, color);
        } else {
            const Vec2 corner = SquareEdge(from + turn * 45.0f);
            const Vec2 t[4] = {centre, a, corner, b};
            AddMappedQuad(list, element, m, t, texture, color);
        }
    }
}

// Nine quads: the border keeps its size, the middle stretches. Borders larger than the
// rectangle shrink in proportion, as a button squeezed below its corner size would.
void AddSliced(UiDrawList& list, const UiElement& element, const UiRect& r, const Sprite& sprite,
               float pixelsPerUnit, Color color) {
    const Vec2 px = sprite.pixelSize();
    const Vec4 b = sprite.border;
    Vec2 lowBorder = Vec2(b.x, b.y) / pixelsPerUnit;
    Vec2 highBorder = Vec2(b.z, b.w) / pixelsPerUnit;
    for (int axis = 0; axis < 2; ++axis) {
        const float total = lowBorder[axis] + highBorder[axis];
        if (total > r.size[axis] && total > 0) {
            const float k = r.size[axis] / total;
            lowBorder[axis] *= k;
            highBorder[axis] *= k;
        }
    }
    const float xs[4] = {r.min.x, r.min.x + lowBorder.x, r.max().x - highBorder.x, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + lowBorder.y, r.max().y - highBorder.y, r.max().y};
    const float us[4] = {0, b.x / px.x, 1 - b.z / px.x, 1};
    const float vs[4] = {0, b.y / px.y, 1 - b.w / px.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const UiRect cell{Vec2(xs[i], ys[j]), Vec2(xs[i + 1] - xs[i], ys[j + 1] - ys[j])};
            AddUiRect(list, element, cell, Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]),
                      &sprite.texture, color);
        }
    }
}
} // namespace

std::span<const EnumEntry> EnumEntries(ImageType) {
    return kTypes;
}
std::span<const EnumEntry> EnumEntries(FillMethod) {
    return kFillMethods;
}

void Image::Describe(Schema<Image>& s) {
    DescribeGraphic(s);
    s.Field("sprite", &Image::sprite).Doc("Sprite drawn; empty: a plain rectangle in the colour");
    s.Field("imageType", &Image::type)
        .Doc(
            "Simple stretches the sprite, Sliced keeps its borders, Filled shows a share of it"); // "type" names the component in content
    s.Field("fillMethod", &Image::fillMethod).Doc("Which way a filled image fills");
    s.Field("fillOrigin", &Image::fillOrigin)
        .Min(0)
        .Max(3)
        .Doc("Where filling starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 "
             "bottom, 1 right, 2 top, 3 left");
    s.Field("fillAmount", &Image::fillAmount)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Share shown of a filled image, 0 to 1");
    s.Field("fillClockwise", &Image::fillClockwise).Doc("A radial fill runs clockwise");
    s.Field("preserveAspect", &Image::preserveAspect)
        .Doc("Fits the sprite inside the rectangle keeping its shape");
    s.Field("pixelsPerUnit", &Image::pixelsPerUnit)
        .Above(0.0f)
        .Doc("Sliced images: sprite pixels per reference pixel of border");
}

UiRect Image::DrawnRect(const UiRect& rect, Vec2 pivot) const {
    if (!preserveAspect || !sprite || type == ImageType::Sliced) {
        return rect;
    }
    const Vec2 px = sprite->pixelSize();
    if (px.x <= 0 || px.y <= 0 || rect.size.x <= 0 || rect.size.y <= 0) {
        return rect;
    }
    const float spriteRatio = px.x / px.y;
    UiRect r = rect;
    // The spare room is shared as the pivot says, so the pivot stays on the picture.
    if (rect.size.x / rect.size.y > spriteRatio) {
        r.size.x = rect.size.y * spriteRatio;
        r.min.x += (rect.size.x - r.size.x) * pivot.x;
    } else {
        r.size.y = rect.size.x / spriteRatio;
        r.min.y += (rect.size.y - r.size.y) * pivot.y;
    }
    return r;
}

void Image::Draw(UiDrawList& list, const UiElement& element) {
    const Texture* texture = sprite ? &sprite->texture : nullptr;
    if (type == ImageType::Sliced && sprite) {
        AddSliced(list, element, element.rect, *sprite, std::max(pixelsPerUnit, 1e-3f), color);
        return;
    }
    // The pivot, as a fraction of the rectangle, is where the element's origin sits in it.
    const Vec2 pivot = element.rect.size.x != 0 && element.rect.size.y != 0
                           ? -element.rect.min / element.rect.size
                           : Vec2(0.5f);
    const Mapping m{DrawnRect(element.rect, pivot), Vec2(0), Vec2(1)};
    if (type != ImageType::Filled) {
        AddMappedRect(list, element, m, Vec2(0), Vec2(1), texture, color);
        return;
    }
    const float amount = Clamp01(fillAmount);
    if (amount <= 0) {
        return;
    }
    switch (fillMethod) {
    case FillMethod::Horizontal:
        if (fillOrigin == 1) {
            AddMappedRect(list, element, m, Vec2(1 - amount, 0), Vec2(1), texture, color);
        } else {
            AddMappedRect(list, element, m, Vec2(0), Vec2(amount, 1), texture, color);
        }
        break;
    case FillMethod::Vertical:
        if (fillOrigin == 1) {
            AddMappedRect(list, element, m, Vec2(0, 1 - amount), Vec2(1), texture, color);
        } else {
            AddMappedRect(list, element, m, Vec2(0), Vec2(1, amount), texture, color);
        }
        break;
    case FillMethod::Radial360:
        AddRadialFill(list, element, m, fillOrigin, fillClockwise, amount, texture, color);
        break;
    }
}

} // namespace engine
