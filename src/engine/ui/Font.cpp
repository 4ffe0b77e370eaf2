#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/ui/TrueTypeCheck.h"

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
// The atlas starts small (the first screens need only a few dozen glyphs, and every pixel of it
// is written at load) and doubles when full.
constexpr int kFirstAtlasSize = 512;
constexpr int kLargestAtlasSize = 2048;
constexpr uintmax_t kMaxFontFileBytes = uintmax_t{32} << 20;
// The outline's opacity where it is fullest, and how far it reaches (fraction of the size).
constexpr float kOutlineOpacity = 0.8f;
constexpr float kOutlineReach = 0.085f;
// Floats after a glyph's outline strengths that the spreading of its last rows may touch.
constexpr size_t kSpreadSlack = 4;

// A glyph of a smaller size may stand in for one at most this much larger.
constexpr float kLargestUpscale = 1.25f;

int SizeFor(float pixelSize) {
    for (int s : kSizes) {
        if (static_cast<float>(s) >= pixelSize * 0.95f) {
            return s;
        }
    }
    return kSizes[std::size(kSizes) - 1];
}

uint64_t gAtlasChanges = 0;

// std::lround of a value in 0..255 without the library call, to the same byte: the fraction
// taken off the whole part is exact for floats this small.
uint8_t RoundToByte(float v) {
    const int whole = static_cast<int>(v);
    return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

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

    std::string preload;
    uint64_t rasterised = 0;
    Texture atlas;
    uint32_t version = 1;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
    // Shelf packing: glyphs fill a row left to right, rows stack upward.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    // Scratch of one glyph, kept between glyphs so rasterising stops allocating.
    std::vector<uint8_t> padded;         // the glyph's coverage with room for the outline
    std::vector<float> coverage;         // the same, 0..1
    std::vector<float> spread;           // the outline's strength before it is lowered
    std::vector<float> falloff;          // the outline's weight by offset, row by row
    std::vector<float> falloffBySquare;  // the outline's weight by squared distance
    std::vector<int16_t> rowSquares;     // squared distance to a full pixel along the row
    std::vector<int16_t> nearestSquares; // one row of squared distances to a full pixel

    bool Place(int width, int height, int& x, int& y);
    void Grow();
    void Reset();
    AtlasGlyph Rasterise(int glyph, int size, bool outline);
    const AtlasGlyph* Nearby(int glyph, int size, float pixelSize, bool outline) const;
    void SpreadOutline(int W, int H, float reach);
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) {
            *error = "\"" + file + "\" " + why;
        }
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return fail("is not a regular file");
    }
    const uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes > kMaxFontFileBytes) {
        return fail(ec ? "cannot be read" : "is larger than a font file may be (32 MiB)");
    }
    std::ifstream in(file, std::ios::binary);
    std::unique_ptr<Font> font(new Font());
    Impl& f = *font->_impl;
    // Read in one go: a font file is hundreds of kilobytes, too many to take a byte at a time.
    f.data.resize(static_cast<size_t>(bytes));
    in.read(reinterpret_cast<char*>(f.data.data()), static_cast<std::streamsize>(bytes));
    if (!in) {
        return fail("cannot be read");
    }
    // The rasteriser trusts every offset in the file; a damaged one is refused here instead.
    if (const std::string problem = CheckTrueType(f.data); !problem.empty()) {
        return fail("is not a usable TrueType font: " + problem);
    }
    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
        return fail("is not a TrueType font");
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
    if (const AtlasGlyph* near = _impl->Nearby(glyph, size, pixelSize, outline)) {
        return *near;
    }
    const AtlasGlyph made = _impl->Rasterise(glyph, size, outline);
    return _impl->glyphs.emplace(key, made).first->second;
}

const Font::AtlasGlyph* Font::Impl::Nearby(int glyph, int size, float pixelSize,
                                           bool outline) const {
    // The boxes are in ems, so a glyph of any size places the same; only its sharpness differs.
    const AtlasGlyph* smaller = nullptr;
    for (int s : kSizes) {
        if (s == size) {
            continue;
        }
        const auto it = glyphs.find(KeyOf(glyph, s, outline));
        if (it == glyphs.end()) {
            continue;
        }
        if (s > size) {
            return &it->second; // the first larger one is the nearest
        }
        if (static_cast<float>(s) * kLargestUpscale >= pixelSize) {
            smaller = &it->second; // the last one found is the nearest
        }
    }
    return smaller;
}

const std::string& Font::preloadCharacters() const {
    return _impl->preload;
}

void Font::SetPreloadCharacters(std::string utf8) {
    _impl->preload = std::move(utf8);
}

uint64_t Font::rasterisedCount() const {
    return _impl->rasterised;
}

void Font::Prepare(std::string_view utf8, float pixelSize, bool outline) {
    const int size = SizeFor(pixelSize);
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0xFFu >> (n + 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += n;
        if (cp == ' ' || cp == '\n' || cp == '\r') {
            continue;
        }
        const int glyph = GlyphIndex(cp);
        const uint64_t key = KeyOf(glyph, size, outline);
        if (_impl->glyphs.find(key) == _impl->glyphs.end()) {
            const AtlasGlyph made = _impl->Rasterise(glyph, size, outline);
            _impl->glyphs.emplace(key, made);
        }
    }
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
    const int size = std::min(atlas.width() * 2, kLargestAtlasSize);
    atlas.Resize(size, size, Rgba8{255, 255, 255, 0});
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
    ++rasterised;
    AtlasGlyph g;
    const float scale = emScale * static_cast<float>(size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 0 || h <= 0 || w > kLargestAtlasSize || h > kLargestAtlasSize) {
        return g; // a space, or one that could never fit the atlas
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
    coverage.resize(padded.size());
    for (size_t i = 0; i < padded.size(); ++i) {
        coverage[i] = static_cast<float>(padded[i]) / 255.0f;
    }
    if (outline) {
        SpreadOutline(W, H, reach);
    }

    int ax = 0, ay = 0;
    bool emptied = false;
    while (!Place(W, H, ax, ay)) {
        if (atlas.width() < kLargestAtlasSize) {
            Grow();
        } else if (!emptied) {
            Reset();
            emptied = true;
        } else {
            return g; // larger than the whole atlas: drawn as nothing
        }
    }

    Rgba8* out = atlas.data();
    for (int row = 0; row < H; ++row) {
        const int atlasRow = ay + (H - 1 - row); // textures keep row 0 at the bottom
        Rgba8* dst = out + static_cast<size_t>(atlasRow) * static_cast<size_t>(atlas.width()) +
                     static_cast<size_t>(ax);
        const float* c = coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(W);
        if (!outline) {
            for (int x = 0; x < W; ++x) {
                dst[x] = Rgba8{255, 255, 255, RoundToByte(c[x] * 255.0f)};
            }
            continue;
        }
        // The outline is the spread taken from `drop` rows higher up, so it shows lower.
        const float* o =
            row >= drop ? spread.data() + static_cast<size_t>(row - drop) * static_cast<size_t>(W)
                        : nullptr;
        for (int x = 0; x < W; ++x) {
            const float oc = o ? o[x] : 0.0f;
            // White glyph over a dark outline, stored unpremultiplied.
            const float a = c[x] + oc * kOutlineOpacity * (1 - c[x]);
            const float white = a > 0 ? c[x] / a : 0.0f;
            const uint8_t v = RoundToByte(white * 255.0f);
            dst[x] = Rgba8{v, v, v, RoundToByte(a * 255.0f)};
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

// The outline's strength at a pixel is the strongest of the coverage of every pixel within
// reach, weighted by a falloff of one pixel's width at the rim of the reach:
//     spread(p) = max over q of coverage(q) * clamp01(reach + 1 - |p - q|).
// Gathering that over a disk at every pixel costs reach squared per pixel. Instead it is taken
// in two parts, to the same numbers:
//  - Fully covered pixels all weigh 1, so the strongest of them is the nearest: the falloff of
//    the distance to the nearest full pixel, found in two sweeps (along each row, then across
//    the rows within reach) in whole squared pixels, as the gathering measures them.
//  - Partly covered pixels (the glyph's anti-aliased rim, a thin line of them) are spread onto
//    the disk around each.
void Font::Impl::SpreadOutline(int W, int H, float reach) {
    const int r = static_cast<int>(std::ceil(reach));
    const int side = 2 * r + 1;
    const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
    // Beyond r pixels across the falloff is 0 (r >= reach), so longer distances need no exact
    // value: they are held at r + 1.
    const int far = r + 1;
    const int farSquared = far * far + r * r;

    // The falloff by whole squared distance.
    falloffBySquare.resize(static_cast<size_t>(farSquared) + 1);
    for (int d2 = 0; d2 <= farSquared; ++d2) {
        falloffBySquare[static_cast<size_t>(d2)] =
            Clamp01(reach + 1.0f - std::sqrt(static_cast<float>(d2)));
    }

    // Squared distance along the row to the nearest full pixel, up to far * far. Sixteen bits
    // hold any of them (r is 11 pixels at the largest size) and halve the next sweep's work.
    rowSquares.resize(count);
    for (int y = 0; y < H; ++y) {
        const float* c = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        int16_t* out = rowSquares.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        int run = far;
        for (int x = 0; x < W; ++x) {
            run = c[x] >= 1.0f ? 0 : std::min(run + 1, far);
            out[x] = static_cast<int16_t>(run);
        }
        run = far;
        for (int x = W - 1; x >= 0; --x) {
            run = c[x] >= 1.0f ? 0 : std::min(run + 1, far);
            const int nearer = std::min(static_cast<int>(out[x]), run);
            out[x] = static_cast<int16_t>(nearer * nearer);
        }
    }
    // Across the rows within reach; the padding keeps those rows inside the bitmap for any
    // pixel near the glyph, and the clamps only guard that.
    nearestSquares.resize(static_cast<size_t>(W));
    spread.resize(count + kSpreadSlack);
    int16_t* nearest = nearestSquares.data();
    for (int y = 0; y < H; ++y) {
        std::fill(nearest, nearest + W, static_cast<int16_t>(farSquared));
        for (int dy = std::max(-r, -y); dy <= std::min(r, H - 1 - y); ++dy) {
            const int16_t* row =
                rowSquares.data() + static_cast<size_t>(y + dy) * static_cast<size_t>(W);
            const auto across = static_cast<int16_t>(dy * dy);
            for (int x = 0; x < W; ++x) {
                nearest[x] = std::min(nearest[x], static_cast<int16_t>(row[x] + across));
            }
        }
        float* out = spread.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
        for (int x = 0; x < W; ++x) {
            out[x] = falloffBySquare[static_cast<size_t>(std::min<int>(nearest[x], farSquared))];
        }
    }

    // The falloff by offset, each row of the disk a whole number of groups of four wide (the
    // extra offsets weigh 0 and change nothing), so that spreading a pixel is the same short
    // loop on every row.
    const int rowWidth = (side + 3) / 4 * 4;
    falloff.assign(static_cast<size_t>(side) * static_cast<size_t>(rowWidth), 0.0f);
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            falloff[static_cast<size_t>((dy + r) * rowWidth + dx + r)] =
                falloffBySquare[static_cast<size_t>(dx * dx + dy * dy)];
        }
    }
    for (int y = r; y < H - r; ++y) {
        for (int x = r; x < W - r; ++x) {
            const float c =
                coverage[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
            if (c <= 0 || c >= 1.0f) {
                continue;
            }
            // The padding (more than r pixels) keeps the disk inside the bitmap; a row's extra
            // offsets may run into the next row, or into the slack after the last.
            float* dst = spread.data() + static_cast<size_t>(y - r) * static_cast<size_t>(W) +
                         static_cast<size_t>(x - r);
            const float* weight = falloff.data();
            for (int dy = 0; dy < side; ++dy, dst += W, weight += rowWidth) {
                for (int dx = 0; dx < rowWidth; ++dx) {
                    dst[dx] = std::max(dst[dx], c * weight[dx]);
                }
            }
        }
    }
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
                return font;
            }
            if (const Value* preload = file.Find("preload")) {
                if (!preload->IsString()) {
                    context.read.Error("preload: expected a string of characters");
                    return nullptr;
                }
                font->SetPreloadCharacters(preload->AsString());
            }
            return font;
        });
}

} // namespace engine
