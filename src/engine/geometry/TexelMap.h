// Where each texel of a texture lies on a mesh: baked once from the mesh's UVs (a texel whose
// centre falls in a triangle gets that triangle's point; two rings of texels round each UV
// island borrow their neighbour's, so filtering does not show unpainted seams). The texels
// are kept in a grid over the mesh's bounds, so that a brush visits only the cells it
// overlaps. Positions are in the mesh's own space: the painted object may move and rescale,
// and each brush is brought into that space when it paints.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/geometry/Mesh.h"
#include "engine/image/Texture.h"

namespace engine {

class TexelMap {
public:
    /// Bakes for a width x height texture. Where UVs overlap, the first triangle keeps the texel.
    void Bake(const Mesh& mesh, int width, int height);
    bool baked() const { return _width > 0; }
    int width() const { return _width; }
    int height() const { return _height; }

    /// A sphere of paint, in world space.
    struct Brush {
        Vec3 center{0, 0, 0};
        float radius = 0.5f;
        Color color{1, 1, 1, 1};
        /// Share of the radius painted at full strength; beyond it the paint fades to nothing
        /// at the radius. 1: a hard edge.
        float hardness = 1;
    };
    /// Paints the texels whose place on the mesh (seen through `meshToWorld`) is within the
    /// brush; only texels whose value changes are written and marked dirty. Returns how many.
    size_t Paint(Texture& texture, const Mat4& meshToWorld, const Brush& brush) const;
    /// Paints the path a brush swept since it stood at `fromInMesh`, a point in the mesh's own
    /// space (where the brush was relative to the mesh): the texels within the radius of the
    /// segment from there to the brush's centre, a capsule, with distances in world units
    /// through `meshToWorld`. A fast brush thus leaves a line, not a row of dots.
    size_t PaintStroke(Texture& texture, const Mat4& meshToWorld, Vec3 fromInMesh,
                       const Brush& brush) const;

    // The baked texels, sorted by grid cell (for checks and comparisons).
    size_t texelCount() const { return _x.size(); }
    std::span<const float> xs() const { return _x; }
    std::span<const float> ys() const { return _y; }
    std::span<const float> zs() const { return _z; }
    /// Index of each texel's pixel (y * width + x).
    std::span<const uint32_t> pixels() const { return _pixel; }

private:
    template <bool kStroke>
    size_t PaintSegment(Texture& texture, const Mat4& meshToWorld, Vec3 fromInMesh,
                        const Brush& brush) const;

    int _width = 0, _height = 0;
    std::vector<float> _x, _y, _z;
    std::vector<uint32_t> _pixel;
    // Grid: cell (i, j, k) holds entries [_cellStart[c], _cellStart[c + 1]), whose pixels lie
    // in the rectangle _cellRect[c] (x0, y0, x1, y1 inclusive).
    struct PixelRect {
        uint16_t x0, y0, x1, y1;
    };
    Vec3 _origin{0, 0, 0};
    float _cellSize = 1;
    glm::ivec3 _cells{1, 1, 1};
    std::vector<uint32_t> _cellStart;
    std::vector<PixelRect> _cellRect;
    // The box round each cell's texels (a surface crosses a cell, so it is far smaller than
    // the cell): a brush skips, or fills without a test per texel, whole cells by it.
    struct PlaceBox {
        Vec3 lo, hi;
    };
    std::vector<PlaceBox> _cellBox;
    // The same texels as runs of neighbouring pixels in a row: cell c has runs
    // [_cellRuns[c], _cellRuns[c + 1]), for cells the brush covers whole.
    std::vector<uint32_t> _cellRuns;
    std::vector<uint32_t> _runPixel;
    std::vector<uint32_t> _runLength;
};

} // namespace engine
