"""Mesh parts for the content generators: one function per procedural primitive, each giving a
part of a composite mesh (see src/engine/geometry/README.md), and the bounds of such parts in
the engine's Euler order (Z, then X, then Y), from which colliders are sized.
"""

import math


def rotate(p, euler):
    x, y, z = p
    ax, ay, az = (math.radians(a) for a in euler)
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    return (x, y, z)


def local_box(mesh):
    """Axis-aligned box (min, max) of a primitive in its own space."""
    kind = mesh["primitive"]
    if kind == "sphere":
        r = mesh.get("radius", 0.5)
        return (-r, -r, -r), (r, r, r)
    if kind in ("cylinder", "capsule"):
        r, h = mesh.get("radius", 0.5), mesh.get("height", 1 if kind == "cylinder" else 2)
        return (-r, -h / 2, -r), (r, h / 2, r)
    if kind == "torus":
        r, t = mesh.get("radius", 0.5), mesh.get("tube", 0.2)
        return (-r - t, -t, -r - t), (r + t, t, r + t)
    if kind == "lathe":
        rs = [p[0] for p in mesh["profile"]]
        ys = [p[1] for p in mesh["profile"]]
        return (-max(rs), min(ys), -max(rs)), (max(rs), max(ys), max(rs))
    if kind == "extrusion":
        xs = [p[0] for p in mesh["outline"]]
        ys = [p[1] for p in mesh["outline"]]
        d = mesh.get("depth", 1) / 2
        return (min(xs), min(ys), -d), (max(xs), max(ys), d)
    if kind in ("box", "rounded_box"):
        s = mesh.get("size", [1, 1, 1])
        return tuple(-v / 2 for v in s), tuple(v / 2 for v in s)
    raise ValueError(kind)


def part_box(part):
    lo, hi = local_box(part["mesh"])
    scale = part.get("scale", [1, 1, 1])
    rot = part.get("rotation", [0, 0, 0])
    pos = part.get("position", [0, 0, 0])
    corners = [(x, y, z) for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])]
    moved = []
    for c in corners:
        c = tuple(c[i] * scale[i] for i in range(3))
        c = rotate(c, rot)
        moved.append(tuple(c[i] + pos[i] for i in range(3)))
    return (tuple(min(m[i] for m in moved) for i in range(3)),
            tuple(max(m[i] for m in moved) for i in range(3)))


def union_box(parts):
    boxes = [part_box(p) for p in parts]
    return (tuple(min(b[0][i] for b in boxes) for i in range(3)),
            tuple(max(b[1][i] for b in boxes) for i in range(3)))


# ---- mesh parts --------------------------------------------------------------------------------


def part(mesh, pos=(0, 0, 0), rot=None, scale=None, mat=0):
    p = {"mesh": mesh, "position": list(pos)}
    if rot:
        p["rotation"] = list(rot)
    if scale is not None:
        p["scale"] = [scale] * 3 if isinstance(scale, (int, float)) else list(scale)
    if mat:
        p["material"] = mat
    return p


def sphere(r, pos, mat=0, scale=None, rot=None, segments=20, rings=12):
    return part({"primitive": "sphere", "radius": r, "segments": segments, "rings": rings},
                pos, rot, scale, mat)


def cylinder(r, h, pos, mat=0, rot=None, scale=None, segments=20):
    return part({"primitive": "cylinder", "radius": r, "height": h, "segments": segments},
                pos, rot, scale, mat)


def torus(r, tube, pos, mat=0, rot=None, scale=None, segments=28, sides=12):
    return part({"primitive": "torus", "radius": r, "tube": tube, "segments": segments,
                 "sides": sides}, pos, rot, scale, mat)


def lathe(profile, pos=(0, 0, 0), mat=0, rot=None, scale=None, segments=24, smooth=None):
    mesh = {"primitive": "lathe", "profile": [list(p) for p in profile], "segments": segments}
    if smooth is not None:
        mesh["smooth_angle"] = smooth
    return part(mesh, pos, rot, scale, mat)


def cone(r, h, pos, mat=0, rot=None, segments=16):
    """Base disc of radius r at the position, tip h above it (along the part's +y)."""
    return lathe([(r, 0), (0, h)], pos, mat, rot, segments=segments)


def extrusion(outline, depth, pos=(0, 0, 0), mat=0, rot=None, scale=None, bevel=0.0):
    mesh = {"primitive": "extrusion", "outline": [list(p) for p in outline], "depth": depth}
    if bevel:
        mesh["bevel"] = bevel
    return part(mesh, pos, rot, scale, mat)


def box(size, pos, mat=0, rot=None, radius=None):
    if radius:
        return part({"primitive": "rounded_box", "size": list(size), "radius": radius}, pos, rot,
                    None, mat)
    return part({"primitive": "box", "size": list(size)}, pos, rot, None, mat)


def mirrored(points):
    return [(-x, y) for x, y in reversed(points)]
