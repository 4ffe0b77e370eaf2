#include "engine/geometry/TexelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr uint32_t kUncovered = std::numeric_limits<uint32_t>::max();
/// Texels per grid cell on a flat surface, about: enough to amortise a cell's overhead, few
/// enough that a brush's cells hold little beyond the brush.
constexpr float kTexelsPerCell = 32;
constexpr size_t kMaxCells = size_t(1) << 18;

/// The brush's distance test in mesh space: |L (p - c)|^2 as a quadratic form.
struct Quadric {
    float g00, g11, g22, g01, g02, g12; // off-diagonal terms doubled
    Vec3 c;
    float operator()(float x, float y, float z) const {
        const float qx = x - c.x, qy = y - c.y, qz = z - c.z;
        return g00 * qx * qx + g11 * qy * qy + g22 * qz * qz + g01 * qx * qy + g02 * qx * qz +
               g12 * qy * qz;
    }
};

/// Each byte of `old` moved toward the same byte of `full` by strength / 256 (0 to 256): the
/// soft edge of a brush, in integers, as it is blended for many texels each frame.
uint32_t Blend(uint32_t old, uint32_t full, int strength) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int o = static_cast<int>((old >> shift) & 0xff);
        const int n = static_cast<int>((full >> shift) & 0xff);
        const int v = o + (((n - o) * strength + 128) >> 8);
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

/// Smallest and largest eigenvalue of a symmetric 3 x 3 matrix (closed form).
Vec2 EigenRange(const Mat3& m) {
    const double a = m[0][0], b = m[1][1], c = m[2][2], d = m[0][1], e = m[0][2], f = m[1][2];
    const double off = d * d + e * e + f * f;
    const double q = (a + b + c) / 3;
    const double p2 = (a - q) * (a - q) + (b - q) * (b - q) + (c - q) * (c - q) + 2 * off;
    if (p2 < 1e-30) {
        return Vec2(static_cast<float>(q));
    }
    const double p = std::sqrt(p2 / 6);
    // det((M - qI) / p) / 2, in -1..1 up to rounding
    const double ba = (a - q) / p, bb = (b - q) / p, bc = (c - q) / p, bd = d / p, be = e / p,
                 bf = f / p;
    const double det =
        ba * (bb * bc - bf * bf) - bd * (bd * bc - bf * be) + be * (bd * bf - bb * be);
    const double phi = std::acos(std::clamp(det / 2, -1.0, 1.0)) / 3;
    const double largest = q + 2 * p * std::cos(phi);
    const double smallest = q + 2 * p * std::cos(phi + 2.0943951023931953);
    return Vec2(static_cast<float>(std::max(smallest, 0.0)), static_cast<float>(largest));
}

} // namespace

void TexelMap::Bake(const Mesh& mesh, int width, int height) {
    _width = std::clamp(width, 0, 65535);
    _height = std::clamp(height, 0, 65535);
    _x.clear();
    _y.clear();
    _z.clear();
    _pixel.clear();
    _cellStart.assign(2, 0);
    _cellRect.assign(1, {0, 0, 0, 0});
    _cellBox.assign(1, {Vec3(0), Vec3(0)});
    _cellRuns.assign(2, 0);
    _runPixel.clear();
    _runLength.clear();
    _cells = {1, 1, 1};
    if (_width == 0 || _height == 0 || mesh.uvs.size() != mesh.positions.size()) {
        return;
    }
    const size_t texels = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    std::vector<uint32_t> owner(texels, kUncovered); // texel -> index in `points`
    std::vector<Vec3> points;
    points.reserve(texels); // a texel owns at most one point
    double area = 0;

    // Rasterise every triangle in texel space; texel centres sit at integer coordinates.
    const Vec2 scale(static_cast<float>(_width), static_cast<float>(_height));
    for (const std::vector<uint32_t>& indices : mesh.subMeshes) {
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
            const Vec3 pa = mesh.positions[ia], pb = mesh.positions[ib], pc = mesh.positions[ic];
            area += 0.5 * glm::length(glm::cross(pb - pa, pc - pa));
            const Vec2 a = mesh.uvs[ia] * scale - 0.5f, b = mesh.uvs[ib] * scale - 0.5f,
                       c = mesh.uvs[ic] * scale - 0.5f;
            const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(twice) < 1e-12f) {
                continue;
            }
            const Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
            const int x0 = std::max(0, static_cast<int>(std::ceil(lo.x)));
            const int y0 = std::max(0, static_cast<int>(std::ceil(lo.y)));
            const int x1 = std::min(_width - 1, static_cast<int>(std::floor(hi.x)));
            const int y1 = std::min(_height - 1, static_cast<int>(std::floor(hi.y)));
            const float inv = 1 / twice;
            // The barycentric weights of b and c are affine in the texel's place: each is
            // one multiply-add per texel from its value at the row's start.
            const float wbX = (c.y - a.y) * inv, wbY = -(c.x - a.x) * inv;
            const float wcX = -(b.y - a.y) * inv, wcY = (b.x - a.x) * inv;
            // A texel centre exactly on a shared edge belongs to whichever triangle comes first.
            constexpr float edge = -1e-6f;
            uint32_t* const ownerOf = owner.data();
            for (int y = y0; y <= y1; ++y) {
                const float dy = static_cast<float>(y) - a.y;
                const float wbRow = dy * wbY - a.x * wbX, wcRow = dy * wcY - a.x * wcX;
                uint32_t* const row =
                    ownerOf + static_cast<size_t>(y) * static_cast<size_t>(_width);
                for (int x = x0; x <= x1; ++x) {
                    const float fx = static_cast<float>(x);
                    const float wb = wbRow + fx * wbX;
                    const float wc = wcRow + fx * wcX;
                    const float wa = 1 - wb - wc;
                    if (wa < edge || wb < edge || wc < edge || row[x] != kUncovered) {
                        continue;
                    }
                    row[x] = static_cast<uint32_t>(points.size());
                    points.push_back(pa * wa + pb * wb + pc * wc);
                }
            }
        }
    }
    // Gutter: two rings of texels round every island take their neighbour's place. A ring's
    // texels are found first and owned after, so that a ring grows by one texel only.
    std::vector<std::pair<uint32_t, uint32_t>> ringTexels; // (texel, point it copies)
    for (int ring = 0; ring < 2; ++ring) {
        ringTexels.clear();
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
                if (owner[i] != kUncovered) {
                    continue;
                }
                const size_t w = static_cast<size_t>(_width);
                uint32_t from = kUncovered;
                if (x > 0 && owner[i - 1] != kUncovered) {
                    from = owner[i - 1];
                } else if (x + 1 < _width && owner[i + 1] != kUncovered) {
                    from = owner[i + 1];
                } else if (y > 0 && owner[i - w] != kUncovered) {
                    from = owner[i - w];
                } else if (y + 1 < _height && owner[i + w] != kUncovered) {
                    from = owner[i + w];
                }
                if (from != kUncovered) {
                    ringTexels.emplace_back(static_cast<uint32_t>(i), from);
                }
            }
        }
        for (const auto& [texel, from] : ringTexels) {
            owner[texel] = static_cast<uint32_t>(points.size());
            points.push_back(points[from]);
        }
    }
    if (points.empty()) {
        return;
    }

    // The grid: cells about kTexelsPerCell texels across on the surface.
    // Every place lies on a triangle, so within the vertices' box (far fewer to visit).
    Vec3 lo = mesh.positions[0], hi = mesh.positions[0];
    for (const Vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec3 extent = hi - lo;
    const float spacing = static_cast<float>(std::sqrt(area / static_cast<double>(points.size())));
    float cell = std::max({spacing * std::sqrt(kTexelsPerCell), extent.x / 1024, extent.y / 1024,
                           extent.z / 1024, 1e-6f});
    auto cellsFor = [&](float size) {
        return glm::ivec3(glm::max(glm::ceil(extent / size), Vec3(1)));
    };
    while (static_cast<size_t>(cellsFor(cell).x) * static_cast<size_t>(cellsFor(cell).y) *
               static_cast<size_t>(cellsFor(cell).z) >
           kMaxCells) {
        cell *= 1.25f;
    }
    _origin = lo;
    _cellSize = cell;
    _cells = cellsFor(cell);
    // Each point's cell, worked out once: the count and the fill below both need it.
    const float toCell = 1 / _cellSize;
    auto axis = [toCell](float v, float origin, int cells) {
        return std::clamp(static_cast<int>((v - origin) * toCell), 0, cells - 1);
    };
    std::vector<uint32_t> cellOfPoint(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i];
        const int cx = axis(p.x, _origin.x, _cells.x), cy = axis(p.y, _origin.y, _cells.y),
                  cz = axis(p.z, _origin.z, _cells.z);
        cellOfPoint[i] = static_cast<uint32_t>((cz * _cells.y + cy) * _cells.x + cx);
    }
    const size_t cellCount = static_cast<size_t>(_cells.x) * static_cast<size_t>(_cells.y) *
                             static_cast<size_t>(_cells.z);
    _cellStart.assign(cellCount + 1, 0);
    for (const uint32_t cell : cellOfPoint) {
        ++_cellStart[cell + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) {
        _cellStart[c + 1] += _cellStart[c];
    }
    std::vector<uint32_t> fill(_cellStart.begin(), _cellStart.end() - 1);
    _x.resize(points.size());
    _y.resize(points.size());
    _z.resize(points.size());
    _pixel.resize(points.size());
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const uint32_t o = owner[static_cast<size_t>(y) * static_cast<size_t>(_width) +
                                     static_cast<size_t>(x)];
            if (o == kUncovered) {
                continue;
            }
            const Vec3 p = points[o];
            const size_t cell = cellOfPoint[o];
            const uint32_t at = fill[cell]++;
            _x[at] = p.x;
            _y[at] = p.y;
            _z[at] = p.z;
            _pixel[at] =
                static_cast<uint32_t>(y) * static_cast<uint32_t>(_width) + static_cast<uint32_t>(x);
        }
    }
    _cellBox.assign(cellCount, {Vec3(0), Vec3(0)});
    for (size_t c = 0; c < cellCount; ++c) {
        if (_cellStart[c] == _cellStart[c + 1]) {
            continue;
        }
        Vec3 boxLo(std::numeric_limits<float>::max()), boxHi(-std::numeric_limits<float>::max());
        for (uint32_t e = _cellStart[c]; e < _cellStart[c + 1]; ++e) {
            const Vec3 p(_x[e], _y[e], _z[e]);
            boxLo = glm::min(boxLo, p);
            boxHi = glm::max(boxHi, p);
        }
        // A little wider than the texels, so that rounding in the tests never cuts one off.
        const Vec3 margin(1e-5f * _cellSize);
        _cellBox[c] = {boxLo - margin, boxHi + margin};
    }
    // Entries of a cell are in row order, so neighbours in a row follow each other. The
    // cell's pixel rectangle is grown by whole runs, each within one row.
    _cellRuns.assign(cellCount + 1, 0);
    _cellRect.assign(cellCount, {0xffff, 0xffff, 0, 0});
    _runPixel.reserve(points.size() / 4);
    _runLength.reserve(points.size() / 4);
    const uint32_t rowLength = static_cast<uint32_t>(_width);
    for (size_t c = 0; c < cellCount; ++c) {
        _cellRuns[c] = static_cast<uint32_t>(_runPixel.size());
        PixelRect& r = _cellRect[c];
        for (uint32_t e = _cellStart[c]; e < _cellStart[c + 1];) {
            const uint32_t first = _pixel[e];
            uint32_t length = 1;
            while (e + length < _cellStart[c + 1] && _pixel[e + length] == first + length &&
                   (first + length) % rowLength != 0) {
                ++length;
            }
            _runPixel.push_back(first);
            _runLength.push_back(length);
            const auto x = static_cast<uint16_t>(first % rowLength);
            const auto y = static_cast<uint16_t>(first / rowLength);
            r.x0 = std::min(r.x0, x);
            r.x1 = std::max(r.x1, static_cast<uint16_t>(x + length - 1));
            r.y0 = std::min(r.y0, y);
            r.y1 = std::max(r.y1, y);
            e += length;
        }
    }
    _cellRuns[cellCount] = static_cast<uint32_t>(_runPixel.size());
}

size_t TexelMap::Paint(Texture& texture, const Mat4& meshToWorld, const Brush& brush) const {
    return PaintSegment<false>(texture, meshToWorld, Vec3(0), brush);
}

size_t TexelMap::PaintStroke(Texture& texture, const Mat4& meshToWorld, Vec3 fromInMesh,
                             const Brush& brush) const {
    return PaintSegment<true>(texture, meshToWorld, fromInMesh, brush);
}

template <bool kStroke>
size_t TexelMap::PaintSegment(Texture& texture, const Mat4& meshToWorld, Vec3 fromInMesh,
                              const Brush& brush) const {
    if (_x.empty() || texture.width() != _width || texture.height() != _height ||
        !(brush.radius > 0)) {
        return 0;
    }
    const Mat3 l(meshToWorld);
    if (std::abs(glm::determinant(l)) < 1e-20f) {
        return 0;
    }
    const Mat3 li = glm::inverse(l);
    const Mat3 g = glm::transpose(l) * l;
    // The segment a -> b in mesh space; a sphere is the segment of no length at b.
    const Vec3 b = li * (brush.center - Vec3(meshToWorld[3]));
    // A start that is not a place (an infinity, a NaN) paints the sphere where the brush is.
    const bool fromKnown = glm::all(glm::lessThan(glm::abs(fromInMesh), Vec3(1e30f)));
    Vec3 a = kStroke && fromKnown ? fromInMesh : b, other = b;
    // Measured from the end nearer the mesh, so that a stroke from far away keeps its
    // precision where it crosses the mesh.
    const Vec3 middle = _origin + Vec3(_cells) * (0.5f * _cellSize);
    if (glm::distance(other, middle) < glm::distance(a, middle)) {
        std::swap(a, other);
    }
    // The segment's closest point to p is a + t u, t = <p - a, u>_g / <u, u>_g clamped to
    // 0..length, with u the unit direction (so that no product overflows on a long stroke).
    const Vec3 d = other - a;
    const float largest = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    const Vec3 u = largest > 1e-20f ? glm::normalize(d / largest) : Vec3(0);
    const float length = largest > 1e-20f ? largest * glm::length(d / largest) : 0.0f;
    const Vec3 gu = g * u;
    const float ugu = glm::dot(u, gu);
    const float invUgu = ugu > 1e-20f ? 1 / ugu : 0.0f;
    const Quadric dist2{g[0][0], g[1][1], g[2][2], 2 * g[0][1], 2 * g[0][2], 2 * g[1][2], a};
    const float r = brush.radius;
    const float r2 = r * r;
    // Squared world length of a unit step in mesh space lies between these.
    const Vec2 stretch = EigenRange(g);
    const float core = Clamp01(brush.hardness) * r;
    const float core2 = core * core;
    // Strength in 256ths: 256 at the core's edge, 0 at the radius.
    const float fadeScale = core < r ? 256 / (r - core) : 0.0f;

    // The brush's box in mesh space: half widths r * |row i of L^-1| round both ends.
    const Vec3 half = r * Vec3(glm::length(Vec3(li[0][0], li[1][0], li[2][0])),
                               glm::length(Vec3(li[0][1], li[1][1], li[2][1])),
                               glm::length(Vec3(li[0][2], li[1][2], li[2][2])));
    const Vec3 lo = (glm::min(a, other) - half - _origin) / _cellSize;
    const Vec3 hi = (glm::max(a, other) + half - _origin) / _cellSize;
    if (hi.x < 0 || hi.y < 0 || hi.z < 0 || lo.x >= static_cast<float>(_cells.x) ||
        lo.y >= static_cast<float>(_cells.y) || lo.z >= static_cast<float>(_cells.z)) {
        return 0;
    }
    // Clamped before the conversion: a long stroke may reach far past the grid.
    const Vec3 lastCell(_cells - 1);
    const glm::ivec3 c0(glm::clamp(glm::floor(lo), Vec3(0), lastCell));
    const glm::ivec3 c1(glm::clamp(glm::floor(hi), Vec3(0), lastCell));

    // Pixels are compared and written as whole words. Everything the loops touch is a
    // local: a byte store may alias any memory, so members would be reloaded after each write.
    auto word = [](Rgba8 c) {
        uint32_t v;
        std::memcpy(&v, static_cast<const void*>(&c), 4);
        return v;
    };
    const uint32_t full = word(ToRgba8(brush.color));
    Rgba8* const pixels = texture.data();
    const float* const xs = _x.data();
    const float* const ys = _y.data();
    const float* const zs = _z.data();
    const uint32_t* const pixelOf = _pixel.data();
    const uint32_t* const cellStart = _cellStart.data();
    const uint32_t* const cellRuns = _cellRuns.data();
    const uint32_t* const runPixel = _runPixel.data();
    const uint32_t* const runLength = _runLength.data();
    const PlaceBox* const cellBox = _cellBox.data();
    const glm::ivec3 cells = _cells;
    // Squared world distance from a texel's place to the segment.
    auto distance2 = [&](float x, float y, float z) {
        if constexpr (!kStroke) {
            return dist2(x, y, z);
        } else {
            const float wx = x - a.x, wy = y - a.y, wz = z - a.z;
            const float t = Clamp((wx * gu.x + wy * gu.y + wz * gu.z) * invUgu, 0.0f, length);
            return dist2(x - t * u.x, y - t * u.y, z - t * u.z);
        }
    };
    size_t changed = 0;
    // The dirty rectangle grows by whole cells: an upload is a rectangle anyway.
    uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    for (int k = c0.z; k <= c1.z; ++k) {
        for (int j = c0.y; j <= c1.y; ++j) {
            for (int i = c0.x; i <= c1.x; ++i) {
                const size_t cell = static_cast<size_t>((k * cells.y + j) * cells.x + i);
                const uint32_t begin = cellStart[cell], end = cellStart[cell + 1];
                if (begin == end) {
                    continue;
                }
                size_t cellChanged = 0;
                // Whole cells out of the brush are skipped, and whole cells inside its
                // full-strength core need no test per texel. The brush is an ellipsoid (or a
                // capsule of them) in mesh space; its stretch bounds the distance either way.
                // The box is that of the cell's texels, not of the cell.
                const Vec3 ca = cellBox[cell].lo;
                const Vec3 cb = cellBox[cell].hi;
                bool inside = false;
                if constexpr (!kStroke) {
                    const Vec3 nearest = glm::max(glm::max(ca - a, a - cb), Vec3(0));
                    if (stretch.x * glm::dot(nearest, nearest) > r2) {
                        continue;
                    }
                    const Vec3 farthest = glm::max(glm::abs(ca - a), glm::abs(cb - a));
                    inside = stretch.y * glm::dot(farthest, farthest) <= core2;
                } else {
                    // Through the box's bounding sphere: the distance to a segment changes
                    // no faster than the point moves.
                    const Vec3 mid = (ca + cb) * 0.5f;
                    const float halfDiagonal = 0.5f * glm::length(cb - ca);
                    const float te = Clamp(glm::dot(mid - a, u), 0.0f, length);
                    const float centre = glm::length(mid - (a + te * u));
                    const float nearest = std::max(0.0f, centre - halfDiagonal);
                    if (stretch.x * nearest * nearest > r2) {
                        continue;
                    }
                    const float farthest = centre + halfDiagonal;
                    inside = stretch.y * farthest * farthest <= core2;
                }
                auto put = [&](Rgba8* px, uint32_t value) {
                    uint32_t old;
                    std::memcpy(&old, static_cast<const void*>(px), 4);
                    if (old != value) {
                        std::memcpy(static_cast<void*>(px), &value, 4);
                        ++cellChanged;
                    }
                };
                if (inside) {
                    // Row by row, without a test per texel.
                    for (uint32_t run = cellRuns[cell]; run < cellRuns[cell + 1]; ++run) {
                        Rgba8* px = pixels + runPixel[run];
                        for (uint32_t x = 0, count = runLength[run]; x < count; ++x) {
                            put(px + x, full);
                        }
                    }
                } else {
                    for (uint32_t e = begin; e < end; ++e) {
                        Rgba8* const px = pixels + pixelOf[e];
                        uint32_t old;
                        std::memcpy(&old, static_cast<const void*>(px), 4);
                        // A texel in the brush's colour keeps it at any strength: most of a
                        // stroke goes over paint it or its neighbours laid already.
                        if (old == full) {
                            continue;
                        }
                        const float d2 = distance2(xs[e], ys[e], zs[e]);
                        if (d2 > r2) {
                            continue;
                        }
                        uint32_t value = full;
                        if (d2 > core2) {
                            const float strength = (r - std::sqrt(d2)) * fadeScale;
                            value = Blend(old, full, static_cast<int>(strength + 0.5f));
                        }
                        if (old != value) {
                            std::memcpy(static_cast<void*>(px), &value, 4);
                            ++cellChanged;
                        }
                    }
                }
                if (cellChanged > 0) {
                    const PixelRect& rect = _cellRect[cell];
                    changed += cellChanged;
                    x0 = std::min<uint32_t>(x0, rect.x0);
                    y0 = std::min<uint32_t>(y0, rect.y0);
                    x1 = std::max<uint32_t>(x1, rect.x1);
                    y1 = std::max<uint32_t>(y1, rect.y1);
                }
            }
        }
    }
    if (changed > 0) {
        texture.MarkDirty(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 1,
                          static_cast<int>(y1) + 1);
    }
    return changed;
}

} // namespace engine
