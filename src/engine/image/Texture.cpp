/*
 * Holds an image's pixels and merges the changed areas into one bounding rectangle, which grows
 * until it is cleared, while two counters record size changes and markings.
 */
#include "engine/image/Texture.h"

#include <algorithm>

namespace engine {

Texture::Texture(int width, int height, Rgba8 fill) {
    Resize(width, height, fill);
}

void Texture::Resize(int width, int height, Rgba8 fill) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), fill);
    ++_sizeVersion;
    MarkAllDirty();
}

void Texture::SetPixel(int x, int y, Rgba8 value) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    _pixels[static_cast<size_t>(y * _width + x)] = value;
    MarkDirty(x, y, x + 1, y + 1);
}

void Texture::Fill(Rgba8 value) {
    std::fill(_pixels.begin(), _pixels.end(), value);
    MarkAllDirty();
}

void Texture::MarkDirty(int x0, int y0, int x1, int y1) {
    // Counted before clamping, so even a marking wholly outside the image is seen.
    ++_contentVersion;
    x0 = std::clamp(x0, 0, _width);
    x1 = std::clamp(x1, 0, _width);
    y0 = std::clamp(y0, 0, _height);
    y1 = std::clamp(y1, 0, _height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // An empty rectangle is replaced, not merged: merging pixel (5, 5) with {0, 0, 0, 0} would
    // stretch it back to the origin.
    if (_dirty.empty()) {
        _dirty = {x0, y0, x1, y1};
        return;
    }
    _dirty.x0 = std::min(_dirty.x0, x0);
    _dirty.y0 = std::min(_dirty.y0, y0);
    _dirty.x1 = std::max(_dirty.x1, x1);
    _dirty.y1 = std::max(_dirty.y1, y1);
}

} // namespace engine
