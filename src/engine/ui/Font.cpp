#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/content/ContentFile.h"

// Our own copy of the rasteriser, with internal linkage, so it never collides with another
// module's.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {
// Sizes glyphs are rasterised at, in pixels per em. A text drawn at another size uses the next
// size up (scaled down a little, which stays sharp); beyond the largest it is scaled up.
constexpr int kSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
constexpr int kFirstAtlasSize = 1024;
constexpr int kLargestAtlasSize = 2048;
// The outline's opacity where it is fullest, and how far it reaches (fraction of the size).
constexpr float kOutlineOpacity = 0.8f;
constexpr float kOutlineReach = 0.085f;

int SizeFor(float pixelSize) {
    for (int s : kSizes) {
        if (static_cast<float>(s) >= pixelSize * 0.95f) {
            return s;
        }
    }
    return kSizes[std::size(kSizes) - 1];
}

uint64_t gAtlasChanges = 0;

uint64_t KeyOf(int glyph, int size, bool outline) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(glyph)) << 32) |
           (static_cast<uint64_t>(size) << 1) | (outline ? 1u : 0u);
}
} // namespace

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0; // font units to ems
    float ascent = 0, descent = 0, lineGap = 0;

    Texture atlas;
    uint32_t version = 1;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
    // Shelf packing: glyphs fill a row left to right, rows stack upward.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::vector<float> coverage; // scratch: the glyph's bitmap
    std::vector<uint8_t> padded; // scratch: the glyph with room for the outline

    bool Place(int width, int height, int& x, int& y);
    void Grow();
    void Reset();
    AtlasGlyph Rasterise(int glyph, int size, bool outline);
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot read font file \"" + file + "\"";
        }
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    Impl& f = *font->_impl;
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (f.data.size() < 12 || offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
        if (error) {
            *error = "\"" + file + "\" is not a TrueType font";
        }
        return nullptr;
    }
    f.emScale = stbtt_ScaleForMappingEmToPixels(&f.info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &lineGap);
    f.ascent = static_cast<float>(ascent) * f.emScale;
    f.descent = static_cast<float>(descent) * f.emScale;
    f.lineGap = static_cast<float>(lineGap) * f.emScale;
    f.atlas.Resize(kFirstAtlasSize, kFirstAtlasSize, Rgba8{255, 255, 255, 0});
    f.glyphs.reserve(512);
    return font;
}

Font* Font::Default() {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        return nullptr;
    }
    std::string error;
    Font* font = library->Get<Font>("fonts/default", &error);
    static bool reported = false;
    if (!font && !reported) {
        reported = true;
        LogDiagnostic("texts cannot be drawn without a font: " + error);
    }
    return font;
}

float Font::ascent() const {
    return _impl->ascent;
}
float Font::descent() const {
    return _impl->descent;
}
float Font::lineHeight() const {
    return _impl->ascent - _impl->descent + _impl->lineGap;
}

int Font::GlyphIndex(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
}

float Font::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
    return static_cast<float>(advance) * _impl->emScale;
}

float Font::Kerning(int left, int right) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&_impl->info, left, right)) *
           _impl->emScale;
}

const Texture& Font::atlas() const {
    return _impl->atlas;
}
uint32_t Font::atlasVersion() const {
    return _impl->version;
}
uint64_t Font::atlasChangeCount() {
    return gAtlasChanges;
}

Vec2 Font::UvOf(Vec2 atlasPixel) const {
    return atlasPixel / Vec2(static_cast<float>(_impl->atlas.width()),
                             static_cast<float>(_impl->atlas.height()));
}

const Font::AtlasGlyph& Font::Glyph(int glyph, float pixelSize, bool outline) {
    const int size = SizeFor(pixelSize);
    const uint64_t key = KeyOf(glyph, size, outline);
    if (auto it = _impl->glyphs.find(key); it != _impl->glyphs.end()) {
        return it->second;
    }
    const AtlasGlyph made = _impl->Rasterise(glyph, size, outline);
    return _impl->glyphs.emplace(key, made).first->second;
}

bool Font::Impl::Place(int width, int height, int& x, int& y) {
    const int gap = 1; // keeps bilinear sampling from bleeding into the neighbour
    if (shelfX + width + gap > atlas.width()) {
        shelfY += shelfHeight + gap;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfY + height + gap > atlas.height() || width + gap > atlas.width()) {
        return false;
    }
    x = shelfX;
    y = shelfY;
    shelfX += width + gap;
    shelfHeight = std::max(shelfHeight, height);
    return true;
}

void Font::Impl::Grow() {
    // Pixels keep their coordinates, so only the texture coordinates change.
    const Texture old = atlas;
    atlas.Resize(kLargestAtlasSize, kLargestAtlasSize, Rgba8{255, 255, 255, 0});
    for (int y = 0; y < old.height(); ++y) {
        std::copy_n(old.pixels().data() + static_cast<size_t>(y) * static_cast<size_t>(old.width()),
                    old.width(),
                    atlas.data() + static_cast<size_t>(y) * static_cast<size_t>(atlas.width()));
    }
    atlas.MarkAllDirty();
    ++version;
    ++gAtlasChanges;
}

void Font::Impl::Reset() {
    glyphs.clear();
    atlas.Fill(Rgba8{255, 255, 255, 0});
    shelfX = shelfY = shelfHeight = 0;
    ++version;
    ++gAtlasChanges;
}

Font::AtlasGlyph Font::Impl::Rasterise(int glyph, int size, bool outline) {
    AtlasGlyph g;
    const float scale = emScale * static_cast<float>(size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 0 || h <= 0) {
        return g; // a space
    }
    const float reach = outline ? std::max(1.5f, static_cast<float>(size) * kOutlineReach) : 0.0f;
    // The outline sits a little low, so it reads as a soft shadow as well.
    const int drop = outline ? static_cast<int>(std::lround(reach * 0.4f)) : 0;
    const int pad = 1 + static_cast<int>(std::ceil(reach)) + drop;
    const int W = w + 2 * pad;
    const int H = h + 2 * pad;

    // The glyph's coverage, rows top first as the rasteriser writes them, inside the padding.
    padded.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    stbtt_MakeGlyphBitmap(&info,
                          padded.data() + static_cast<size_t>(pad) * static_cast<size_t>(W) +
                              static_cast<size_t>(pad),
                          w, h, W, scale, scale, glyph);
    coverage.assign(padded.size(), 0.0f);
    for (size_t i = 0; i < padded.size(); ++i) {
        coverage[i] = static_cast<float>(padded[i]) / 255.0f;
    }
    auto at = [&](int x, int y) -> float {
        return (x < 0 || y < 0 || x >= W || y >= H)
                   ? 0.0f
                   : coverage[static_cast<size_t>(y) * static_cast<size_t>(W) +
                              static_cast<size_t>(x)];
    };

    int ax = 0, ay = 0;
    if (!Place(W, H, ax, ay)) {
        if (atlas.width() < kLargestAtlasSize) {
            Grow();
        } else {
            Reset();
        }
        if (!Place(W, H, ax, ay)) {
            return g; // larger than the whole atlas: drawn as nothing
        }
    }

    const int r = static_cast<int>(std::ceil(reach));
    Rgba8* out = atlas.data();
    for (int row = 0; row < H; ++row) {
        const int atlasRow = ay + (H - 1 - row); // textures keep row 0 at the bottom
        for (int x = 0; x < W; ++x) {
            const float c = at(x, row);
            Rgba8 px{255, 255, 255, static_cast<uint8_t>(std::lround(c * 255.0f))};
            if (outline) {
                float o = 0;
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                        const float weight = Clamp01(reach + 1.0f - d);
                        if (weight > 0) {
                            o = std::max(o, at(x + dx, row - drop + dy) * weight);
                        }
                    }
                }
                // White glyph over a dark outline, stored unpremultiplied.
                const float a = c + o * kOutlineOpacity * (1 - c);
                const float white = a > 0 ? c / a : 0.0f;
                const auto v = static_cast<uint8_t>(std::lround(white * 255.0f));
                px = Rgba8{v, v, v, static_cast<uint8_t>(std::lround(a * 255.0f))};
            }
            out[static_cast<size_t>(atlasRow) * static_cast<size_t>(atlas.width()) +
                static_cast<size_t>(ax + x)] = px;
        }
    }
    atlas.MarkDirty(ax, ay, ax + W, ay + H);

    const float px = static_cast<float>(size);
    g.x = ax;
    g.y = ay;
    g.width = W;
    g.height = H;
    g.boxMin = Vec2(static_cast<float>(x0 - pad), static_cast<float>(-y1 - pad)) / px;
    g.boxMax = Vec2(static_cast<float>(x1 + pad), static_cast<float>(-y0 + pad)) / px;
    return g;
}

void RegisterFontKind(AssetLibrary& library) {
    library.RegisterKind(
        "font", [](const Value& file, AssetLoadContext& context) -> std::unique_ptr<Asset> {
            const Value* name = file.Find("file");
            if (!name || !name->IsString()) {
                context.read.Error(
                    "file: expected the path of a TrueType file under the content folder");
                return nullptr;
            }
            Result<std::string> path =
                ConfinedContentFile(context.library.contentDir(), name->AsString(), "font");
            std::string error;
            std::unique_ptr<Font> font = path ? Font::FromFile(*path, &error) : nullptr;
            if (!font) {
                context.read.Error("file: " + (path ? error : path.error()));
            }
            return font;
        });
}

} // namespace engine
