// A texture in memory: RGBA8 pixels, row 0 at the bottom (as UVs count). Whoever changes
// pixels marks the changed rectangle dirty; the renderer uploads only that part and clears it.
// Textures are owned by whoever makes them (the asset library, a painter, a sprite generator)
// and shared by plain pointer with the materials that show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Math.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(Rgba8, Rgba8) = default;
};

// Inline: painters convert every texel they blend.
inline Rgba8 ToRgba8(Color c) {
    auto channel = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
inline Color ToColor(Rgba8 c) {
    return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

class Texture : public Asset {
public:
    static constexpr const char* kAssetKind = "texture";

    Texture() = default;
    Texture(int width, int height, Rgba8 fill = {});

    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<Rgba8>& pixels() const { return _pixels; }
    Rgba8 Pixel(int x, int y) const { return _pixels[static_cast<size_t>(y * _width + x)]; }
    /// Writes one pixel and grows the dirty rectangle.
    void SetPixel(int x, int y, Rgba8 value);
    /// Writes without marking; call MarkDirty for the touched area afterwards (hot loops).
    Rgba8* data() { return _pixels.data(); }
    void Fill(Rgba8 value);
    void Resize(int width, int height, Rgba8 fill = {});

    /// Smooth (linear) or pixelated (nearest) sampling; repeat or clamp at the edges.
    bool linearFilter = true;
    bool repeat = false;

    // Dirty rectangle, in pixels, [x0, x1) x [y0, y1); empty when x0 >= x1.
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    void MarkDirty(int x0, int y0, int x1, int y1);
    void MarkAllDirty() { MarkDirty(0, 0, _width, _height); }
    const Rect& dirty() const { return _dirty; }
    void ClearDirty() { _dirty = {}; }
    /// Grows on every change of size; the renderer re-creates its copy when it differs.
    uint32_t sizeVersion() const { return _sizeVersion; }
    /// Grows whenever pixels may have changed (every marking), so a writer can tell that
    /// nobody else wrote since its own last write.
    uint64_t contentVersion() const { return _contentVersion; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgba8> _pixels;
    Rect _dirty;
    uint32_t _sizeVersion = 0;
    uint64_t _contentVersion = 0;
};

} // namespace engine
