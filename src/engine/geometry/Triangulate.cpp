/*
 * Fills closed loops of point indices with triangles by clipping ears. Triangulate sorts the loops
 * by the sign of their area into outlines and holes and gives each hole to an outline. Then,
 * outline by outline, it links a ring of nodes, splices the holes in through bridges and cuts
 * corners off until one triangle is left. LinkLoop, BridgeHole and ClipEars share _nodes, which is
 * rebuilt for each outline, so they must run in that order. A false result means that a hole could
 * not be bridged or a corner had to be forced; the triangles are still appended.
 */
#include "engine/geometry/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Twice the signed area of abc, positive when counter-clockwise: (0,0), (1,0), (0,1) gives 1.
// Coordinates are widened to double before subtracting, to limit rounding.
double Cross(Vec2 a, Vec2 b, Vec2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

/// Inside or on the edges of the counter-clockwise triangle abc.
bool InTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    // The three values add up to Cross(a, b, c), so a clockwise triangle would contain nothing;
    // callers must order the corners.
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool PointInLoop(std::span<const Vec2> points, std::span<const uint32_t> loop, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Vec2 a = points[loop[i]];
        const Vec2 b = points[loop[j]];
        // One end counts as above only if strictly higher, so a ray through a shared vertex is not
        // counted twice. Horizontal edges never pass, which keeps the division below from having a
        // zero divisor.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

} // namespace

// Shoelace sum, positive for counter-clockwise loops: the unit square gives 1, and -1 when walked
// the other way.
double LoopArea(std::span<const Vec2> points, std::span<const uint32_t> loop) {
    double sum = 0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Vec2 a = points[loop[j]];
        const Vec2 b = points[loop[i]];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum * 0.5;
}

uint32_t Triangulator::LinkLoop(std::span<const uint32_t> loop) {
    const auto first = static_cast<uint32_t>(_nodes.size());
    const auto n = static_cast<uint32_t>(loop.size());
    for (uint32_t i = 0; i < n; ++i) {
        // Links are indices, not pointers, so they survive growth of _nodes. Adding n before
        // subtracting 1 avoids unsigned wrap: with first = 10 and n = 4, node 10 gets prev 13 and
        // next 11.
        _nodes.push_back({loop[i], first + (i + n - 1) % n, first + (i + 1) % n, false, false});
    }
    return first;
}

void Triangulator::Reserve(size_t points, size_t loops) {
    // A bridged hole repeats two corners.
    _nodes.reserve(points + 2 * loops);
    _reflex.reserve(points + 2 * loops);
    _outers.reserve(loops);
    _holes.reserve(loops);
}

// Triangles are added after whatever the list already holds. Loops that are too short or too thin
// are skipped without making the result false.
bool Triangulator::Triangulate(std::span<const Vec2> points,
                               std::span<const std::vector<uint32_t>> loops,
                               std::vector<uint32_t>& triangles) {
    _outers.clear();
    _holes.clear();
    // Areas below this are slivers of rounding, not loops.
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const std::vector<uint32_t>& loop : loops) {
        for (uint32_t i : loop) {
            lo = glm::min(lo, points[i]);
            hi = glm::max(hi, points[i]);
        }
    }
    const Vec2 extent = hi - lo;
    // Relative to the squared diagonal, so the scale of the input does not matter: a 10 by 10 box
    // gives 2e-10.
    const double minArea = 1e-12 * (double(extent.x) * extent.x + double(extent.y) * extent.y);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].size() < 3) {
            continue;
        }
        const double area = LoopArea(points, loops[i]);
        if (area > minArea) {
            _outers.push_back({i, area, -1});
        } else if (area < -minArea) {
            // Stored positive, so that it compares directly with outline areas. The -1 means no
            // outline yet, and a hole that keeps it matches none in the loop below.
            _holes.push_back({i, -area, -1});
        }
    }
    // Each hole belongs to the smallest outline around it; one outside every outline is
    // dropped (it can only come from a surface that was not closed).
    for (LoopInfo& hole : _holes) {
        // One corner is enough to test as long as loops do not cross each other.
        const Vec2 probe = points[loops[hole.loop][0]];
        double best = std::numeric_limits<double>::max();
        for (size_t o = 0; o < _outers.size(); ++o) {
            if (_outers[o].area < best && _outers[o].area > hole.area &&
                PointInLoop(points, loops[_outers[o].loop], probe)) {
                best = _outers[o].area;
                hole.outer = static_cast<int>(o);
            }
        }
    }
    // Bridge the rightmost holes first, so that later bridges can run through earlier ones.
    auto maxX = [&](const LoopInfo& l) {
        float x = -std::numeric_limits<float>::max();
        for (uint32_t i : loops[l.loop]) {
            x = std::max(x, points[i].x);
        }
        return x;
    };
    std::sort(_holes.begin(), _holes.end(),
              [&](const LoopInfo& a, const LoopInfo& b) { return maxX(a) > maxX(b); });

    bool clean = true;
    for (size_t o = 0; o < _outers.size(); ++o) {
        _nodes.clear();
        const uint32_t start = LinkLoop(loops[_outers[o].loop]);
        size_t count = loops[_outers[o].loop].size();
        for (const LoopInfo& hole : _holes) {
            if (hole.outer != static_cast<int>(o)) {
                continue;
            }
            const uint32_t holeStart = LinkLoop(loops[hole.loop]);
            if (BridgeHole(points, start, holeStart)) {
                // The bridge adds a second copy of both its ends. A square with a square hole
                // makes 4 + 4 + 2 = 10 nodes, hence 8 triangles.
                count += loops[hole.loop].size() + 2;
            } else {
                // The failed hole's nodes stay unlinked from the ring, so the outline is filled as
                // if it had no such hole.
                clean = false;
            }
        }
        // ClipEars stands first so that it runs even when clean is already false.
        clean = ClipEars(points, start, count, triangles) && clean;
    }
    return clean;
}

// Joins the hole's ring to the outline's ring. On failure it returns before touching a link.
bool Triangulator::BridgeHole(std::span<const Vec2> points, uint32_t outerStart,
                              uint32_t holeStart) {
    // M: the hole's rightmost point.
    uint32_t m = holeStart;
    for (uint32_t n = _nodes[holeStart].next; n != holeStart; n = _nodes[n].next) {
        if (points[_nodes[n].point].x > points[_nodes[m].point].x) {
            m = n;
        }
    }
    const Vec2 mp = points[_nodes[m].point];
    // Cast a ray to +x; on a counter-clockwise outline it leaves through an upward edge.
    double bestX = std::numeric_limits<double>::max();
    uint32_t p = UINT32_MAX;
    uint32_t n = outerStart;
    do {
        const uint32_t nx = _nodes[n].next;
        const Vec2 a = points[_nodes[n].point];
        const Vec2 b = points[_nodes[nx].point];
        if (a.y <= mp.y && b.y >= mp.y && a.y != b.y) {
            const double x = a.x + (double(mp.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            if (x >= mp.x && x < bestX) {
                bestX = x;
                // The end farther right is the candidate; a ray that meets a vertex exactly takes
                // that vertex instead.
                p = a.x > b.x ? n : nx;
                if (x == a.x && mp.y == a.y) {
                    p = n;
                } else if (x == b.x && mp.y == b.y) {
                    p = nx;
                }
            }
        }
        n = nx;
    } while (n != outerStart);
    if (p == UINT32_MAX) {
        return false;
    }
    // A point of the outline inside the triangle M, I, P would hide P; take the one seen at
    // the smallest angle from the ray instead (it is visible from M).
    const Vec2 ip(static_cast<float>(bestX), mp.y);
    const Vec2 pp = points[_nodes[p].point];
    if (pp != ip) {
        const bool above = pp.y > mp.y;
        // Keeps the triangle counter-clockwise for InTriangle: M (0,0), I (2,0), P (3,1) is
        // already so, while a P below the ray swaps the last two.
        const Vec2 t0 = mp, t1 = above ? ip : pp, t2 = above ? pp : ip;
        double bestTan = std::numeric_limits<double>::max();
        double bestDist = std::numeric_limits<double>::max();
        const uint32_t chosen = p;
        n = outerStart;
        do {
            const Vec2 v = points[_nodes[n].point];
            if (n != chosen && v.x >= mp.x && InTriangle(t0, t1, t2, v) && v != mp) {
                const double dx = double(v.x) - mp.x;
                const double tan =
                    dx > 0 ? std::abs(double(v.y) - mp.y) / dx : std::numeric_limits<double>::max();
                const double dist = dx * dx + (double(v.y) - mp.y) * (double(v.y) - mp.y);
                // The slope stands in for the angle: offset (4,1) gives 0.25 and beats (2,1) with
                // 0.5. On a tie, as with (4,1) and (8,2), the nearer point wins, since it would
                // block the farther one.
                if (tan < bestTan || (tan == bestTan && dist < bestDist)) {
                    bestTan = tan;
                    bestDist = dist;
                    p = n;
                }
            }
            n = _nodes[n].next;
        } while (n != outerStart);
    }
    // Splice: ... P -> M -> (around the hole) -> M' -> P' -> (rest of the outline).
    const uint32_t pNext = _nodes[p].next;
    // Both old neighbours are read before the links are overwritten. The bridge is walked once
    // each way, and a node has only one prev and one next, so each end needs a copy.
    const uint32_t mPrev = _nodes[m].prev;
    const auto m2 = static_cast<uint32_t>(_nodes.size());
    const uint32_t p2 = m2 + 1;
    _nodes.push_back({_nodes[m].point, mPrev, p2, false, false});
    _nodes.push_back({_nodes[p].point, m2, pNext, false, false});
    _nodes[p].next = m;
    _nodes[m].prev = p;
    _nodes[mPrev].next = m2;
    _nodes[pNext].prev = p2;
    return true;
}

// Cuts a ring of exactly count nodes, reachable from start, into count - 2 triangles.
bool Triangulator::ClipEars(std::span<const Vec2> points, uint32_t start, size_t count,
                            std::vector<uint32_t>& triangles) {
    auto pos = [&](uint32_t node) { return points[_nodes[node].point]; };
    auto corner = [&](uint32_t node) {
        return Cross(pos(_nodes[node].prev), pos(node), pos(_nodes[node].next));
    };
    auto emit = [&](uint32_t node) {
        triangles.push_back(_nodes[_nodes[node].prev].point);
        triangles.push_back(_nodes[node].point);
        triangles.push_back(_nodes[_nodes[node].next].point);
    };
    auto remove = [&](uint32_t node) {
        const uint32_t a = _nodes[node].prev;
        const uint32_t c = _nodes[node].next;
        _nodes[a].next = c;
        _nodes[c].prev = a;
        _nodes[node].removed = true;
        for (uint32_t x : {a, c}) {
            // Only the two neighbours' corners change. Zero counts as reflex, so a straight corner
            // is never taken as an ear.
            const bool reflex = corner(x) <= 0;
            // Only a forced clip (bad input) can turn a convex corner reflex.
            if (reflex && !_nodes[x].reflex) {
                _reflex.push_back(x);
            }
            // A corner that turns convex stays in _reflex; isEar passes over it by this flag.
            _nodes[x].reflex = reflex;
        }
        --count;
    };

    _reflex.clear();
    uint32_t n = start;
    for (size_t i = 0; i < count; ++i, n = _nodes[n].next) {
        _nodes[n].reflex = corner(n) <= 0;
        if (_nodes[n].reflex) {
            _reflex.push_back(n);
        }
    }
    auto isEar = [&](uint32_t b) {
        if (_nodes[b].reflex) {
            return false;
        }
        const uint32_t a = _nodes[b].prev;
        const uint32_t c = _nodes[b].next;
        const Vec2 pa = pos(a), pb = pos(b), pc = pos(c);
        // If any of the ring lies inside a convex corner's triangle, a reflex corner does too, so
        // testing those is enough.
        for (uint32_t r : _reflex) {
            if (_nodes[r].removed || !_nodes[r].reflex || r == a || r == c) {
                continue;
            }
            const Vec2 pr = pos(r);
            // Bridges repeat points; a copy of a corner does not block the corner's own ear.
            if (pr == pa || pr == pb || pr == pc) {
                continue;
            }
            if (InTriangle(pa, pb, pc, pr)) {
                return false;
            }
        }
        return true;
    };

    bool clean = true;
    uint32_t b = start;
    size_t sinceEar = 0;
    while (count > 3) {
        if (isEar(b)) {
            emit(b);
            const uint32_t next = _nodes[b].next;
            remove(b);
            b = next;
            sinceEar = 0;
            continue;
        }
        b = _nodes[b].next;
        if (++sinceEar <= count) {
            continue;
        }
        // A whole round without an ear. Collinear points go first, as flat triangles that keep
        // the edges matched; failing that the input crosses itself and the widest corner goes.
        double largest = 0;
        // Each walk of count steps ends where it began, so the second loop can go on from v.
        uint32_t v = b;
        for (size_t i = 0; i < count; ++i, v = _nodes[v].next) {
            largest = std::max(largest, std::abs(corner(v)));
        }
        // Relative to the sharpest corner; if all are zero, the first one already counts as flat.
        const double flat = 1e-9 * largest;
        uint32_t pick = b;
        double widest = -std::numeric_limits<double>::max();
        bool collinear = false;
        for (size_t i = 0; i < count; ++i, v = _nodes[v].next) {
            const double c = corner(v);
            if (std::abs(c) <= flat) {
                pick = v;
                collinear = true;
                break;
            }
            if (c > widest) {
                widest = c;
                pick = v;
            }
        }
        // A flat triangle leaves the result alone; a forced widest corner makes it false.
        clean = clean && collinear;
        emit(pick);
        b = _nodes[pick].next;
        remove(pick);
        sinceEar = 0;
    }
    if (count == 3) {
        emit(b);
    }
    return clean;
}

} // namespace engine
