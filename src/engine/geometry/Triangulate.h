// Triangulation of plane polygons with holes, for the caps of cut meshes and the faces of
// extrusions. Loops are lists of point indices; a loop running counter-clockwise (positive
// area) is an outline, a clockwise one a hole in the smallest outline that contains it.
// Outlines and holes may be concave and may have collinear points; every point of every loop
// is used, so the triangles meet the surrounding mesh edge for edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Triangulator {
public:
    /// Appends counter-clockwise triangles (index triples into `points`) covering the loops.
    /// Loops with (near) zero area are ignored. Returns false when some part could not be
    /// triangulated cleanly (self-intersecting input); the triangles made are still appended.
    bool Triangulate(std::span<const Vec2> points, std::span<const std::vector<uint32_t>> loops,
                     std::vector<uint32_t>& triangles);
    /// Room for outlines of up to `points` corners in all and `loops` loops, so that
    /// triangulating them allocates nothing.
    void Reserve(size_t points, size_t loops);

private:
    struct Node {
        uint32_t point;
        uint32_t prev, next;
        bool removed;
        bool reflex; // corner angle of 180 degrees or more (collinear counts)
    };
    struct LoopInfo {
        size_t loop;
        double area;
        int outer; // index in _outers of the containing outline, for holes
    };

    bool ClipEars(std::span<const Vec2> points, uint32_t start, size_t count,
                  std::vector<uint32_t>& triangles);
    uint32_t LinkLoop(std::span<const uint32_t> loop);
    bool BridgeHole(std::span<const Vec2> points, uint32_t outerStart, uint32_t holeStart);

    // Scratch reused between calls (a cut triangulates in the middle of play).
    std::vector<Node> _nodes;
    std::vector<LoopInfo> _outers;
    std::vector<LoopInfo> _holes;
    std::vector<uint32_t> _reflex;
};

/// Signed area of a loop (positive when counter-clockwise).
double LoopArea(std::span<const Vec2> points, std::span<const uint32_t> loop);

} // namespace engine
