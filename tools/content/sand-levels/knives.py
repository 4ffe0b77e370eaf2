"""The six knife models, in the order of the knife types: simple knife, butcher knife, katana,
chainsaw, chain sword, hand saw. Each is drawn in the x-y plane (x along the knife, the handle
at +x, the cutting edge along y = 0 facing down) and then turned so that the blade lies in
the model's y-z plane: the cut is the world plane x = 0, so the blade must lie in it. Each
returns its name and its parts; material slots are KNIFE_MATERIALS.
"""

import math

from shapes import box, cylinder, extrusion, sphere, torus

# slot: (material name, colour, glossiness)
KNIFE_MATERIALS = [
    ("knife-steel", "#E3E8EF", 0.85),
    ("knife-handle-dark", "#2B2D42", 0.35),
    ("knife-handle-wood", "#8D5A3B", 0.2),
    ("knife-handle-red", "#E63946", 0.4),
    ("knife-body-orange", "#F77F00", 0.45),
    ("knife-chain", "#4A4F5C", 0.6),
    ("knife-gold", "#F2B632", 0.75),
]
STEEL, DARK, WOOD, RED, ORANGE, CHAIN, GOLD = range(7)

# Blade plates are this thick (model x after the turn).
THIN = 0.06


def flat(outline, depth, mat, pos=(0, 0, 0), bevel=0.0, holes=None):
    """A plate from an outline in the knife's drawing plane."""
    p = extrusion(outline, depth, pos, mat, bevel=bevel)
    if holes:
        p["mesh"]["holes"] = [[list(q) for q in h] for h in holes]
    return p


def circle(cx, cy, r, steps=12):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def rod(length, radius, x0, y, mat, segments=12):
    """A round grip along the knife from x0 to x0 + length."""
    return cylinder(radius, length, (x0 + length / 2, y, 0), mat, rot=(0, 0, 90),
                    segments=segments)


def simple_knife():
    blade = [(-1.7, 0.32), (-1.35, 0.06), (-0.9, 0.0), (0.55, 0.0), (0.55, 0.52), (-0.6, 0.5)]
    parts = [flat(blade, THIN, STEEL, bevel=0.02),
             box((0.12, 0.58, 0.16), (0.6, 0.27, 0), DARK),
             box((1.15, 0.3, 0.2), (1.25, 0.33, 0), DARK, radius=0.08)]
    for x in (0.95, 1.25, 1.55):
        parts.append(cylinder(0.035, 0.22, (x, 0.33, 0), STEEL, rot=(90, 0, 0), segments=8))
    return "SimpleKnife", parts


def butcher_knife():
    blade = [(-1.5, 0.0), (0.45, 0.0), (0.45, 1.05), (-1.45, 1.1), (-1.55, 0.95)]
    parts = [flat(blade, THIN, STEEL, holes=[circle(-1.15, 0.82, 0.12)]),
             box((1.2, 0.34, 0.22), (1.05, 0.78, 0), WOOD, radius=0.09)]
    for x in (0.7, 1.05, 1.4):
        parts.append(cylinder(0.04, 0.24, (x, 0.78, 0), STEEL, rot=(90, 0, 0), segments=8))
    return "ButcherKnife", parts


def katana():
    # A long, slightly curved blade: the back follows the edge up toward the tip.
    edge, back = [], []
    for i in range(9):
        x = -2.6 + 3.2 * i / 8
        lift = 0.08 * ((x - 0.6) / 3.2) ** 2
        edge.append((x, lift))
        back.append((x, lift + 0.2))
    blade = [(-2.85, 0.16)] + edge + list(reversed(back))
    parts = [flat(blade, THIN * 0.8, STEEL),
             cylinder(0.26, 0.06, (0.63, 0.1, 0), GOLD, rot=(0, 0, 90), segments=20),
             rod(1.15, 0.09, 0.68, 0.1, DARK)]
    for i in range(5):
        parts.append(box((0.05, 0.2, 0.2), (0.8 + 0.22 * i, 0.1, 0), RED, rot=(45, 0, 0)))
    parts.append(cylinder(0.1, 0.06, (1.85, 0.1, 0), GOLD, rot=(0, 0, 90), segments=12))
    return "Katana", parts


def chainsaw():
    bar = box((2.2, 0.42, 0.08), (-0.95, 0.25, 0), STEEL, radius=0.03)
    chain = box((2.36, 0.56, 0.05), (-0.95, 0.25, 0), CHAIN, radius=0.025)
    parts = [bar, chain]
    for i in range(12):
        parts.append(box((0.1, 0.08, 0.1), (-1.98 + 0.19 * i, -0.02, 0), CHAIN))
    parts += [box((1.3, 0.95, 0.6), (0.75, 0.42, 0), ORANGE, radius=0.12),
              box((0.4, 0.3, 0.64), (0.4, 0.1, 0), DARK, radius=0.06),
              torus(0.32, 0.06, (0.75, 1.05, 0), DARK, rot=(90, 0, 0), segments=20, sides=8),
              rod(0.5, 0.09, 1.4, 0.35, DARK)]
    return "Chainsaw", parts


def chain_sword():
    blade = [(-2.3, 0.3), (-2.0, 0.05), (0.35, 0.05), (0.35, 0.45), (-1.9, 0.45)]
    parts = [flat(blade, THIN * 1.4, STEEL, bevel=0.02),
             box((2.3, 0.14, 0.1), (-0.85, 0.25, 0), RED, radius=0.02)]
    for i in range(13):
        parts.append(box((0.1, 0.1, 0.12), (-1.95 + 0.19 * i, 0.0, 0), CHAIN, rot=(0, 0, 45)))
    parts += [box((0.16, 0.8, 0.34), (0.45, 0.25, 0), GOLD, radius=0.05),
              rod(0.95, 0.1, 0.53, 0.25, DARK),
              sphere(0.13, (1.55, 0.25, 0), GOLD, segments=12, rings=8)]
    return "ChainSword", parts


def hand_saw():
    # The edge is a row of teeth; the blade widens toward the handle.
    outline = []
    teeth = 14
    for i in range(teeth):
        x0 = -1.8 + 2.3 * i / teeth
        outline.append((x0, 0.1))
        outline.append((x0 + 2.3 / teeth / 2, 0.0))
    outline += [(0.5, 0.1), (0.5, 0.95), (-1.8, 0.45)]
    grip = [(0.45, 0.05), (1.35, 0.05), (1.55, 0.35), (1.45, 1.05), (0.45, 1.05)]
    hole = [(0.75, 0.32), (1.2, 0.32), (1.25, 0.8), (0.75, 0.8)]
    parts = [flat(outline, THIN * 0.7, STEEL),
             flat(grip, 0.2, WOOD, bevel=0.03, holes=[hole])]
    for y in (0.22, 0.9):
        parts.append(cylinder(0.04, 0.24, (0.6, y, 0), GOLD, rot=(90, 0, 0), segments=8))
    return "HandSaw", parts


KNIVES = [simple_knife, butcher_knife, katana, chainsaw, chain_sword, hand_saw]
