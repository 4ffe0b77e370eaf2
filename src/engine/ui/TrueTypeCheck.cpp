// [SECTION] index: reading big-endian fields within a table · the table directory · header
// tables · character map · glyph outlines · kerning · CheckTrueType.
//
// Every read below is checked against the table it belongs to (whose extent was checked
// against the file), so the check itself never reads outside the file either.
#include "engine/ui/TrueTypeCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// ---- [SECTION] reading big-endian fields within a table -------------------------------------

struct Table {
    // Both values come from 32-bit fields but are kept in 64 bits, so adding positions to them
    // cannot wrap.
    uint64_t offset = 0; ///< from the start of the file
    uint64_t length = 0;
    bool present = false;
};

// Views the file's bytes without owning them, so they must outlive the reader. The read methods
// check nothing themselves: a caller first asks Fits about the same table and range.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> data) : _data(data) {}

    /// Whether `size` bytes at `at` (relative to the table) lie inside it.
    static bool Fits(const Table& t, uint64_t at, uint64_t size) {
        // Subtracts instead of adding `at + size`, which could wrap. The first test keeps the
        // subtraction from going below zero: in a table of 10 bytes, 2 bytes at 8 fit, while `at`
        // 12 is refused before 10 - 12 is computed.
        return at <= t.length && size <= t.length - at;
    }
    uint8_t U8(const Table& t, uint64_t at) const { return _data[t.offset + at]; }
    uint16_t U16(const Table& t, uint64_t at) const {
        return static_cast<uint16_t>(_data[t.offset + at] << 8 | _data[t.offset + at + 1]);
    }
    // The same 16 bits read as two's complement: 0xFFFF is -1, a contour count that marks a
    // composite glyph.
    int16_t I16(const Table& t, uint64_t at) const { return static_cast<int16_t>(U16(t, at)); }
    uint32_t U32(const Table& t, uint64_t at) const {
        return static_cast<uint32_t>(U16(t, at)) << 16 | U16(t, at + 2);
    }
    size_t size() const { return _data.size(); }

private:
    std::span<const unsigned char> _data;
};

// What the checks share. ReadDirectory fills in the tables and ReadHeaders the rest; the later
// checks only read it.
struct Font {
    Table cmap, loca, head, glyf, hhea, hmtx, maxp, kern, gpos;
    int numGlyphs = 0;
    int unitsPerEm = 0;
    bool longOffsets = false;
    std::vector<uint32_t> glyphStart; ///< numGlyphs + 1 entries, from loca, within glyf
};

// ---- [SECTION] the table directory ----------------------------------------------------------

std::string ReadDirectory(const Reader& r, Font& f) {
    // Treats the whole file as one table, so the header and directory go through the same bounds
    // test as everything else. As in the other checks, an empty string means no problem was found,
    // and any other result is the message to report.
    const Table file{0, r.size(), true};
    if (!Reader::Fits(file, 0, 12)) {
        return "too short for a font file (" + std::to_string(r.size()) + " bytes)";
    }
    const uint32_t version = r.U32(file, 0);
    if (version == 0x74746366) { // "ttcf"
        return "a font collection; only a single TrueType font (.ttf) is supported";
    }
    if (version == 0x4F54544F) { // "OTTO"
        return "CFF outlines; only TrueType outlines are supported";
    }
    if (version != 0x00010000 && version != 0x74727565) { // 1.0 or "true"
        return "not a TrueType font";
    }
    const uint16_t tables = r.U16(file, 4);
    // A 12-byte header is followed by 16 bytes per table: 10 tables need the first 172 bytes of
    // the file.
    if (!Reader::Fits(file, 12, uint64_t{16} * tables)) {
        return "the table directory runs past the end of the file (truncated?)";
    }
    struct Wanted {
        const char* tag;
        Table* table;
    };
    const Wanted wanted[] = {{"cmap", &f.cmap}, {"loca", &f.loca}, {"head", &f.head},
                             {"glyf", &f.glyf}, {"hhea", &f.hhea}, {"hmtx", &f.hmtx},
                             {"maxp", &f.maxp}, {"kern", &f.kern}, {"GPOS", &f.gpos}};
    for (uint16_t i = 0; i < tables; ++i) {
        // An entry holds the tag, a checksum, the offset at 8 and the length at 12. The checksum
        // is not compared.
        const uint64_t entry = 12 + uint64_t{16} * i;
        char name[5] = {
            static_cast<char>(r.U8(file, entry)), static_cast<char>(r.U8(file, entry + 1)),
            static_cast<char>(r.U8(file, entry + 2)), static_cast<char>(r.U8(file, entry + 3)), 0};
        for (const Wanted& w : wanted) {
            // The first entry of a tag is the one the rasteriser uses.
            if (std::string_view(name) != w.tag || w.table->present) {
                continue;
            }
            Table t{r.U32(file, entry + 8), r.U32(file, entry + 12), true};
            // Later checks compare positions only with the table's length, so they depend on the
            // whole table lying inside the file.
            if (!Reader::Fits(file, t.offset, t.length)) {
                return std::string("the '") + w.tag +
                       "' table runs past the end of the file (truncated?)";
            }
            *w.table = t;
        }
    }
    // 'kern' and 'GPOS' only adjust spacing, so a font may lack them; the other seven are
    // required.
    for (const Wanted& w : wanted) {
        if (!w.table->present && std::string_view(w.tag) != "kern" &&
            std::string_view(w.tag) != "GPOS") {
            return std::string("no '") + w.tag + "' table";
        }
    }
    return {};
}

// ---- [SECTION] header tables ----------------------------------------------------------------

std::string ReadHeaders(const Reader& r, Font& f) {
    // Covers the fields read below at 18 and 50.
    if (!Reader::Fits(f.head, 0, 54)) {
        return "the 'head' table is too short";
    }
    // Must stay above zero and bounded: CheckGlyphs derives its limit on glyph boxes from it.
    f.unitsPerEm = r.U16(f.head, 18);
    if (f.unitsPerEm < 16 || f.unitsPerEm > 16384) {
        return "units per em " + std::to_string(f.unitsPerEm) + " is outside 16 to 16384";
    }
    const int16_t locFormat = r.I16(f.head, 50);
    if (locFormat != 0 && locFormat != 1) {
        return "unknown 'loca' format " + std::to_string(locFormat);
    }
    f.longOffsets = locFormat == 1;
    if (!Reader::Fits(f.maxp, 0, 6)) {
        return "the 'maxp' table is too short";
    }
    // A 16-bit field, so at most 65535 glyphs, which bounds the vectors sized by it here and in
    // CheckGlyphs.
    f.numGlyphs = r.U16(f.maxp, 4);
    if (f.numGlyphs == 0) {
        return "no glyphs";
    }
    if (!Reader::Fits(f.hhea, 0, 36)) {
        return "the 'hhea' table is too short";
    }
    const int longMetrics = r.U16(f.hhea, 34);
    // The upper bound also keeps the subtraction in the 'hmtx' size below from going negative.
    if (longMetrics < 1 || longMetrics > f.numGlyphs) {
        return "'hhea' counts " + std::to_string(longMetrics) + " metrics for " +
               std::to_string(f.numGlyphs) + " glyphs";
    }
    // The first longMetrics glyphs have 4 bytes each, an advance and a side bearing; the rest have
    // only the 2-byte bearing. With 100 glyphs and 3 long metrics that is 12 + 194 = 206 bytes.
    if (!Reader::Fits(f.hmtx, 0,
                      4 * uint64_t(longMetrics) + 2 * uint64_t(f.numGlyphs - longMetrics))) {
        return "the 'hmtx' table is too short for its glyphs";
    }
    const uint64_t entry = f.longOffsets ? 4 : 2;
    // One entry more than there are glyphs, because a glyph ends where the next one starts.
    if (!Reader::Fits(f.loca, 0, entry * (uint64_t(f.numGlyphs) + 1))) {
        return "the 'loca' table is too short for its glyphs";
    }
    f.glyphStart.resize(static_cast<size_t>(f.numGlyphs) + 1);
    for (int g = 0; g <= f.numGlyphs; ++g) {
        const uint64_t at = entry * uint64_t(g);
        // The short format stores half the offset: an entry of 50 means byte 100.
        const uint64_t start = f.longOffsets ? r.U32(f.loca, at) : uint64_t{r.U16(f.loca, at)} * 2;
        // Starts may repeat (an empty glyph) but never go back, and none passes the end of 'glyf'.
        // CheckGlyphs relies on both when it computes `end - start` and reads up to `end`.
        if (start > f.glyf.length || (g > 0 && start < f.glyphStart[static_cast<size_t>(g) - 1])) {
            return "glyph " + std::to_string(g) + " lies outside the 'glyf' table";
        }
        // Loses nothing: `start` is at most the table's length, itself read from 32 bits.
        f.glyphStart[static_cast<size_t>(g)] = static_cast<uint32_t>(start);
    }
    return {};
}

// ---- [SECTION] character map ----------------------------------------------------------------

std::string GlyphOutOfRange(uint32_t glyph, const Font& f) {
    return "the character map names glyph " + std::to_string(glyph) + " of " +
           std::to_string(f.numGlyphs);
}

/// One subtable the rasteriser may pick, at `at` within 'cmap'.
std::string CheckCharacterMap(const Reader& r, const Font& f, uint64_t at) {
    // Each format is checked in two steps: first that its arrays lie inside 'cmap', then that the
    // glyphs it can name are below numGlyphs. `at` comes straight from the file, so even the
    // format field is tested before it is read.
    const Table& c = f.cmap;
    if (!Reader::Fits(c, at, 4)) {
        return "a character map lies outside the 'cmap' table";
    }
    const uint16_t format = r.U16(c, at);
    switch (format) {
    case 0: {
        // The subtable's own length, header included: 262 means 6 bytes of header and one glyph
        // byte for each of 256 codes.
        const uint16_t bytes = r.U16(c, at + 2);
        if (bytes < 6 || !Reader::Fits(c, at, bytes)) {
            return "a character map (format 0) runs past its table";
        }
        for (uint64_t i = 6; i < bytes; ++i) {
            if (r.U8(c, at + i) >= f.numGlyphs) {
                return GlyphOutOfRange(r.U8(c, at + i), f);
            }
        }
        return {};
    }
    case 6: {
        if (!Reader::Fits(c, at, 10)) {
            return "a character map (format 6) runs past its table";
        }
        // The glyphs form one array for consecutive codes. The first code, at 6, is not read,
        // since it changes neither the array's extent nor the glyphs in it.
        const uint16_t count = r.U16(c, at + 8);
        if (!Reader::Fits(c, at + 10, 2 * uint64_t(count))) {
            return "a character map (format 6) runs past its table";
        }
        for (uint64_t i = 0; i < count; ++i) {
            if (r.U16(c, at + 10 + 2 * i) >= f.numGlyphs) {
                return GlyphOutOfRange(r.U16(c, at + 10 + 2 * i), f);
            }
        }
        return {};
    }
    case 4: {
        if (!Reader::Fits(c, at, 14)) {
            return "a character map (format 4) runs past its table";
        }
        // Holds twice the segment count, so an odd value is refused below.
        const uint16_t segX2 = r.U16(c, at + 6);
        const uint32_t segments = segX2 / 2u;
        // Four 2-byte arrays with an entry per segment, and 2 bytes of padding after the first: 3
        // segments need 26 bytes after the 14-byte header.
        if (segments == 0 || segX2 % 2 != 0 ||
            !Reader::Fits(c, at + 14, 8 * uint64_t(segments) + 2)) {
            return "a character map (format 4) runs past its table";
        }
        // The search fields steer a binary search; they must be the ones the count implies.
        uint32_t power = 1;
        // Ends with `power` as the largest power of two not above the segment count. For 3
        // segments it is 2 and log2 is 1, so the three fields must be 4, 1 and 6 - 4 = 2.
        uint32_t log2 = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log2;
        }
        if (r.U16(c, at + 8) != 2 * power || r.U16(c, at + 10) != log2 ||
            r.U16(c, at + 12) != segX2 - 2 * power) {
            return "a character map (format 4) has inconsistent search fields";
        }
        // The arrays follow one another: end codes, padding, start codes, deltas, range offsets.
        // The extra 2 in `starts` steps over the padding.
        const uint64_t ends = at + 14;
        const uint64_t starts = ends + 2 * uint64_t(segments) + 2;
        const uint64_t deltas = starts + 2 * uint64_t(segments);
        const uint64_t rangeOffsets = deltas + 2 * uint64_t(segments);
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t end = r.U16(c, ends + 2 * s);
            const uint32_t start = r.U16(c, starts + 2 * s);
            if (start > end) {
                continue; // never matches
            }
            const uint16_t delta = r.U16(c, deltas + 2 * s);
            const uint64_t rangeAt = rangeOffsets + 2 * s;
            const uint16_t rangeOffset = r.U16(c, rangeAt);
            // `code` is wider than 16 bits on purpose: a segment ending at 0xFFFF would otherwise
            // wrap to 0 and loop forever.
            for (uint32_t code = start; code <= end; ++code) {
                uint32_t glyph = 0;
                if (rangeOffset == 0) {
                    // The sum is taken modulo 65536, which lets a delta lower the code: 65 + 65476
                    // = 65541 gives glyph 5.
                    glyph = (code + delta) & 0xffffu;
                } else {
                    // The offset counts in bytes from its own place in the array. With rangeAt 100
                    // and an offset of 20, the third code of the segment is read at 100 + 20 + 4 =
                    // 124.
                    const uint64_t glyphAt = rangeAt + rangeOffset + 2 * uint64_t(code - start);
                    // Tested for each code, since both the offset and the segment's length come
                    // from the file.
                    if (!Reader::Fits(c, glyphAt, 2)) {
                        return "a character map (format 4) points outside its table";
                    }
                    glyph = r.U16(c, glyphAt);
                }
                if (glyph >= uint32_t(f.numGlyphs)) {
                    return GlyphOutOfRange(glyph, f);
                }
            }
        }
        return {};
    }
    case 12:
    case 13: {
        if (!Reader::Fits(c, at, 16)) {
            return "a character map (format 12) runs past its table";
        }
        // Each group is 12 bytes: first code, last code and a glyph. The count has 32 bits, so it
        // is widened before the multiplication.
        const uint32_t groups = r.U32(c, at + 12);
        if (!Reader::Fits(c, at + 16, 12 * uint64_t(groups))) {
            return "a character map (format 12) runs past its table";
        }
        for (uint64_t g = 0; g < groups; ++g) {
            const uint64_t group = at + 16 + 12 * g;
            // Held in 64 bits so that adding a group's length to its glyph cannot wrap round to a
            // small, valid-looking number.
            const uint64_t first = r.U32(c, group);
            const uint64_t last = r.U32(c, group + 4);
            const uint64_t glyph = r.U32(c, group + 8);
            if (last < first) {
                continue;
            }
            // In format 12 glyphs rise along with the codes, so testing the last one covers the
            // group: codes 0x20 to 0x7E from glyph 3 reach 3 + 94 = 97. In format 13 the whole
            // group shares one glyph.
            const uint64_t highest = format == 12 ? glyph + (last - first) : glyph;
            if (highest >= uint64_t(f.numGlyphs)) {
                // Clamped before narrowing, so the message cannot show a wrapped number.
                return GlyphOutOfRange(
                    static_cast<uint32_t>(std::min<uint64_t>(highest, 0xffffffffu)), f);
            }
        }
        return {};
    }
    default:
        return "a character map of format " + std::to_string(format) + ", which is not supported";
    }
}

std::string ReadCharacterMaps(const Reader& r, const Font& f) {
    if (!Reader::Fits(f.cmap, 0, 4)) {
        return "the 'cmap' table is too short";
    }
    const uint16_t count = r.U16(f.cmap, 2);
    if (!Reader::Fits(f.cmap, 4, 8 * uint64_t(count))) {
        return "the 'cmap' table is too short for its encodings";
    }
    // At least one Unicode map must be there, and a problem in any of them refuses the font, even
    // if another is sound.
    bool usable = false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t record = 4 + 8 * i;
        // An encoding record is 8 bytes: platform, encoding, and the subtable's offset from the
        // start of 'cmap'.
        const uint16_t platform = r.U16(f.cmap, record);
        const uint16_t encoding = r.U16(f.cmap, record + 2);
        // The encodings the rasteriser picks from: Unicode, and Microsoft's Unicode BMP and full.
        if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) {
            continue;
        }
        if (std::string problem = CheckCharacterMap(r, f, r.U32(f.cmap, record + 4));
            !problem.empty()) {
            return problem;
        }
        usable = true;
    }
    return usable ? std::string() : "no Unicode character map";
}

// ---- [SECTION] glyph outlines -----------------------------------------------------------------

std::string CheckSimpleGlyph(const Reader& r, const Font& f, uint64_t start, uint64_t end,
                             int contours) {
    // Walks the outline as it is stored: contour ends, instructions, flags, x coordinates, y
    // coordinates. Only sizes are added up; no coordinate is decoded. `end` is at most the table's
    // length, so staying below it keeps the reads inside 'glyf'.
    const Table& t = f.glyf;
    const auto fail = [] { return std::string("runs past its end"); };
    uint64_t at = start + 10;
    // The contour ends and the 2-byte instruction length after them.
    if (at + 2 * uint64_t(contours) + 2 > end) {
        return fail();
    }
    int last = -1;
    for (int i = 0; i < contours; ++i) {
        const int point = r.U16(t, at + 2 * uint64_t(i));
        // Each contour ends at a higher point than the one before, so the last entry gives the
        // point count: ends 3 and 7 mean 8 points.
        if (point <= last) {
            return "has contours that do not end in order";
        }
        last = point;
    }
    const uint64_t points = uint64_t(last) + 1;
    at += 2 * uint64_t(contours);
    // This may carry `at` past `end`; the test before the first flag catches it, as there is at
    // least one point.
    at += 2 + r.U16(t, at); // the instructions
    uint64_t xBytes = 0;
    uint64_t yBytes = 0;
    for (uint64_t i = 0; i < points;) {
        if (at + 1 > end) {
            return fail();
        }
        const uint8_t flags = r.U8(t, at++);
        uint64_t repeat = 1;
        // Bit 8 says that the next byte counts how many more points share these flags.
        if (flags & 8) {
            if (at + 1 > end) {
                return fail();
            }
            repeat += r.U8(t, at++);
        }
        // A repeat that runs past the last point counts only for the points that exist.
        const uint64_t n = std::min(repeat, points - i);
        // A coordinate takes 1 byte when its short bit is set, none when it equals the previous
        // one, and 2 otherwise. Flags 0x2A (32 + 8 + 2) with a repeat byte of 4 cover 5 points,
        // adding 5 bytes for x and none for y.
        xBytes += n * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
        yBytes += n * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
        i += n;
    }
    return at + xBytes + yBytes > end ? fail() : std::string();
}

std::string CheckCompositeGlyph(const Reader& r, const Font& f, uint64_t start, uint64_t end,
                                std::vector<int>& parts) {
    // Reads the parts one after another until one lacks the "more" bit, and appends the glyph each
    // uses to `parts`, from which CheckGlyphs works out the nesting. Every part moves `at` forward
    // and `at` may not pass `end`, so the loop ends.
    const Table& t = f.glyf;
    uint64_t at = start + 10;
    for (bool more = true; more;) {
        if (at + 4 > end) {
            return "runs past its end";
        }
        const uint16_t flags = r.U16(t, at);
        const uint16_t part = r.U16(t, at + 2);
        at += 4;
        if (!(flags & 2)) {
            return "places a part by matching points, which is not supported";
        }
        // Tested before the part is stored, because CheckGlyphs uses it as an index into its
        // depths.
        if (part >= f.numGlyphs) {
            return "uses glyph " + std::to_string(part) + " of " + std::to_string(f.numGlyphs);
        }
        parts.push_back(part);
        // The offsets take two words or two bytes; then come one scale (2 bytes), separate x and y
        // scales (4) or a 2x2 matrix (8). Flags 0x2B mean word offsets and one scale, so the part
        // takes 4 + 4 + 2 = 10 bytes.
        at += (flags & 1) ? 4 : 2;
        at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
        if (at > end) {
            return "runs past its end";
        }
        more = flags & 32;
    }
    return {};
}

// Composite glyphs are drawn by recursion: a cycle would never end, and a deep chain would
// exhaust the stack. Real fonts nest two or three deep.
constexpr int kMaxCompositeDepth = 8;

std::string CheckGlyphs(const Reader& r, const Font& f) {
    // For each glyph the glyphs it is built from; left empty for simple and empty glyphs.
    std::vector<std::vector<int>> parts(static_cast<size_t>(f.numGlyphs));
    // A glyph's box may reach this far from the origin (real ones stay within about two ems);
    // a larger one would make the rasteriser allocate a bitmap of that size.
    const int limit = 4 * f.unitsPerEm;
    for (int g = 0; g < f.numGlyphs; ++g) {
        const uint64_t start = f.glyphStart[static_cast<size_t>(g)];
        const uint64_t end = f.glyphStart[static_cast<size_t>(g) + 1];
        if (start == end) {
            continue; // an empty glyph, such as the space
        }
        std::string problem;
        // Must precede the reads below: the header holds the contour count and the four box
        // values.
        if (end - start < 10) {
            problem = "is shorter than its header";
        } else {
            for (int i = 0; i < 4 && problem.empty(); ++i) {
                const int v = r.I16(f.glyf, start + 2 + 2 * uint64_t(i));
                if (v < -limit || v > limit) {
                    problem = "has a box far larger than the font's em";
                }
            }
            // Positive for a simple glyph, negative for a composite one. Zero passes with nothing
            // further to check.
            const int contours = r.I16(f.glyf, start);
            // The empty branch keeps a box problem from being overwritten by the outline checks.
            if (!problem.empty()) {
            } else if (contours > 0) {
                problem = CheckSimpleGlyph(r, f, start, end, contours);
            } else if (contours < 0) {
                problem = CheckCompositeGlyph(r, f, start, end, parts[static_cast<size_t>(g)]);
            }
        }
        if (!problem.empty()) {
            return "glyph " + std::to_string(g) + " " + problem;
        }
    }
    // Depth of each composite by repeated relaxation: a glyph's depth is one more than its
    // deepest part; past the limit means too deep or a cycle.
    std::vector<int> depth(static_cast<size_t>(f.numGlyphs), 0);
    // Up to nine rounds. A chain of at most eight levels settles within eight, so the ninth
    // changes nothing. A glyph that contains itself gains a level every round (1, 2, 3 and so on),
    // so no round is quiet and the font is refused.
    for (int round = 0; round <= kMaxCompositeDepth; ++round) {
        bool changed = false;
        for (size_t g = 0; g < parts.size(); ++g) {
            for (const int part : parts[g]) {
                const int d = depth[static_cast<size_t>(part)] + 1;
                if (d > depth[g]) {
                    depth[g] = d;
                    changed = true;
                }
            }
        }
        if (!changed) {
            return {};
        }
    }
    return "composite glyphs that contain themselves or nest deeper than " +
           std::to_string(kMaxCompositeDepth);
}

// ---- [SECTION] kerning ------------------------------------------------------------------------

std::string CheckKern(const Reader& r, const Font& f) {
    // Looks at the first subtable only.
    const Table& k = f.kern;
    if (!k.present || f.gpos.present) {
        return {}; // the rasteriser reads 'kern' only without 'GPOS'
    }
    if (!Reader::Fits(k, 0, 4)) {
        return "the 'kern' table is too short";
    }
    if (r.U16(k, 2) < 1) {
        return {};
    }
    // 4 bytes of table header, 6 of subtable header and 8 ahead of the pairs; this covers the
    // reads at 8 and 10.
    if (!Reader::Fits(k, 0, 18)) {
        return "the 'kern' table is too short";
    }
    // The value 1 stands for horizontal kerning stored as a list of pairs (format 0); other kinds
    // are left unchecked.
    if (r.U16(k, 8) != 1) {
        return {};
    }
    // A pair is two glyphs and a distance, 6 bytes, so 100 pairs end at byte 618.
    return Reader::Fits(k, 18, 6 * uint64_t(r.U16(k, 10)))
               ? std::string()
               : "the 'kern' pairs run past their table";
}

/// The highest coverage index the table gives, or -1 when it is not one the rasteriser reads.
int64_t CheckCoverage(const Reader& r, const Table& g, uint64_t at, std::string& problem) {
    // A message in `problem` takes precedence over the returned index, so callers look at it
    // first.
    if (!Reader::Fits(g, at, 4)) {
        problem = "a 'GPOS' coverage table lies outside its table";
        return -1;
    }
    const uint16_t format = r.U16(g, at);
    const uint16_t count = r.U16(g, at + 2);
    if (format == 1) {
        if (!Reader::Fits(g, at + 4, 2 * uint64_t(count))) {
            problem = "a 'GPOS' coverage table runs past its table";
        }
        // A plain list of glyphs, where the index is the position; an empty list gives -1.
        return int64_t(count) - 1;
    }
    if (format == 2) {
        if (!Reader::Fits(g, at + 4, 6 * uint64_t(count))) {
            problem = "a 'GPOS' coverage table runs past its table";
            return -1;
        }
        int64_t highest = -1;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t range = at + 4 + 6 * i;
            const int64_t first = r.U16(g, range);
            const int64_t last = r.U16(g, range + 2);
            if (last >= first) {
                // A range holds its first glyph, last glyph and the index of the first: glyphs 10
                // to 14 from index 3 reach 3 + 14 - 10 = 7. Ranges may come in any order, so the
                // highest is kept.
                highest = std::max(highest, int64_t(r.U16(g, range + 4)) + last - first);
            }
        }
        return highest;
    }
    return -1;
}

std::string CheckClassDefinition(const Reader& r, const Table& g, uint64_t at) {
    if (!Reader::Fits(g, at, 2)) {
        return "a 'GPOS' class table lies outside its table";
    }
    const uint16_t format = r.U16(g, at);
    if (format == 1) {
        // The order of the operands matters: the count at 4 is read only once the header is known
        // to be inside.
        return Reader::Fits(g, at, 6) && Reader::Fits(g, at + 6, 2 * uint64_t(r.U16(g, at + 4)))
                   ? std::string()
                   : "a 'GPOS' class table runs past its table";
    }
    if (format == 2) {
        return Reader::Fits(g, at, 4) && Reader::Fits(g, at + 4, 6 * uint64_t(r.U16(g, at + 2)))
                   ? std::string()
                   : "a 'GPOS' class table runs past its table";
    }
    return {};
}

/// One pair-adjustment subtable at `at` within 'GPOS'.
std::string CheckPairSubtable(const Reader& r, const Table& g, uint64_t at) {
    if (!Reader::Fits(g, at, 8)) {
        return "a 'GPOS' subtable lies outside its table";
    }
    std::string problem;
    // The coverage offset counts from the start of this subtable, not of 'GPOS'.
    const int64_t highestCoverage = CheckCoverage(r, g, at + r.U16(g, at + 2), problem);
    // `problem` is empty when nothing is covered or the coverage format is not read, so such a
    // subtable passes.
    if (!problem.empty() || highestCoverage < 0) {
        return problem;
    }
    const uint16_t format = r.U16(g, at);
    // Value format 4 is a horizontal advance for the first glyph alone, with nothing for the
    // second. The record sizes below, with one 2-byte value each, hold only for this combination.
    if (r.U16(g, at + 4) != 4 || r.U16(g, at + 6) != 0) {
        return {}; // value formats the rasteriser skips
    }
    if (format == 1) {
        if (!Reader::Fits(g, at, 10)) {
            return "a 'GPOS' subtable runs past its table";
        }
        const uint16_t pairSets = r.U16(g, at + 8);
        // The rasteriser reads the pair set of a covered glyph before comparing its index with
        // the count, so every covered index must have one.
        if (highestCoverage >= pairSets || !Reader::Fits(g, at + 10, 2 * uint64_t(pairSets))) {
            return "a 'GPOS' subtable has fewer pair sets than covered glyphs";
        }
        // A pair set is a count followed by 4 bytes per pair, the second glyph and the advance.
        // Its offset counts from the subtable.
        for (uint64_t i = 0; i < pairSets; ++i) {
            const uint64_t set = at + r.U16(g, at + 10 + 2 * i);
            if (!Reader::Fits(g, set, 2) ||
                !Reader::Fits(g, set + 2, 4 * uint64_t(r.U16(g, set)))) {
                return "a 'GPOS' pair set runs past its table";
            }
        }
        return {};
    }
    if (format == 2) {
        if (!Reader::Fits(g, at, 16)) {
            return "a 'GPOS' subtable runs past its table";
        }
        // One class table for the first glyph of a pair and one for the second.
        for (const uint64_t classes : {at + r.U16(g, at + 8), at + r.U16(g, at + 10)}) {
            if (std::string bad = CheckClassDefinition(r, g, classes); !bad.empty()) {
                return bad;
            }
        }
        // A matrix with one 2-byte advance per pair of classes: 30 by 40 classes take 2400 bytes.
        // Widening the first factor keeps the product in 64 bits, since the largest counts would
        // exceed 32.
        const uint64_t records = 2 * uint64_t(r.U16(g, at + 12)) * r.U16(g, at + 14);
        return Reader::Fits(g, at + 16, records) ? std::string()
                                                 : "a 'GPOS' class matrix runs past its table";
    }
    return {};
}

std::string CheckGpos(const Reader& r, const Font& f) {
    // Follows the offsets down from the table to the lookup list, its lookups and their subtables.
    // Each offset counts from the start of the structure that holds it, so the bases are added up
    // along the way.
    const Table& g = f.gpos;
    if (!g.present) {
        return {};
    }
    // Only version 1.0 is looked into; another version passes as long as its version field is
    // there.
    if (!Reader::Fits(g, 0, 4) || r.U16(g, 0) != 1 || r.U16(g, 2) != 0) {
        return Reader::Fits(g, 0, 4) ? std::string() : "the 'GPOS' table is too short";
    }
    if (!Reader::Fits(g, 0, 10)) {
        return "the 'GPOS' table is too short";
    }
    const uint64_t list = r.U16(g, 8);
    // The first test guards the read of the count in the second.
    if (!Reader::Fits(g, list, 2) || !Reader::Fits(g, list + 2, 2 * uint64_t(r.U16(g, list)))) {
        return "the 'GPOS' lookup list runs past its table";
    }
    const uint16_t lookups = r.U16(g, list);
    for (uint64_t i = 0; i < lookups; ++i) {
        const uint64_t lookup = list + r.U16(g, list + 2 + 2 * i);
        // The lookup's type, flags and subtable count; the subtable offsets follow at 6.
        if (!Reader::Fits(g, lookup, 6)) {
            return "a 'GPOS' lookup lies outside its table";
        }
        if (r.U16(g, lookup) != 2) {
            continue; // only pair adjustment is read
        }
        const uint16_t subtables = r.U16(g, lookup + 4);
        if (!Reader::Fits(g, lookup + 6, 2 * uint64_t(subtables))) {
            return "a 'GPOS' lookup runs past its table";
        }
        for (uint64_t s = 0; s < subtables; ++s) {
            if (std::string problem =
                    CheckPairSubtable(r, g, lookup + r.U16(g, lookup + 6 + 2 * s));
                !problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}

} // namespace

// ---- [SECTION] CheckTrueType ------------------------------------------------------------------

std::string CheckTrueType(std::span<const unsigned char> data) {
    const Reader r(data);
    Font f;
    // These two fill in `f` and must run first, in this order: the headers are read through the
    // tables the directory found. The steps below take `f` as const, a different function type,
    // hence the second loop.
    for (auto step : {ReadDirectory, ReadHeaders}) {
        if (std::string problem = step(r, f); !problem.empty()) {
            return problem;
        }
    }
    // Each step relies on the tables, glyph count and glyph starts from above but not on the
    // others. The first problem found is the one reported.
    for (auto step : {ReadCharacterMaps, CheckGlyphs, CheckKern, CheckGpos}) {
        if (std::string problem = step(r, f); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

} // namespace engine
