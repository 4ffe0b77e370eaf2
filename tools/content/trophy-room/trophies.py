"""The 24 trophies of the room, in shelf order, from procedural parts in a few colours each,
standing on the origin (bottom at y = 0), face toward -z, at most about 0.75 wide and 0.85
tall so that each fits its place on the shelf. Each design returns its name, its colours (one
per material slot, named as in TROPHY_COLORS) and its parts.
"""

import math

from shapes import box, cone, cylinder, extrusion, lathe, mirrored, sphere, torus

# name: (colour, glossiness)
TROPHY_COLORS = {
    "red": ("#E63946", 0.35), "coral": ("#F2545B", 0.3), "pink": ("#FF8FC7", 0.3),
    "blush": ("#FFC2DA", 0.2), "teal": ("#2EC4B6", 0.3), "mint": ("#9BE3C4", 0.25),
    "cream": ("#FFF3E0", 0.2), "white": ("#F7F7FA", 0.3), "tan": ("#E0A96D", 0.15),
    "brown": ("#8D5A3B", 0.15), "dark-brown": ("#5D4037", 0.15), "yellow": ("#F7C548", 0.35),
    "gold": ("#F2B632", 0.75), "orange": ("#F4A259", 0.25), "carrot": ("#F77F00", 0.3),
    "green": ("#6BBF59", 0.25), "leaf": ("#3FA34D", 0.25), "ink": ("#2B2D42", 0.3),
    "black": ("#1B1B22", 0.5), "blue": ("#3C91E6", 0.35), "ice": ("#7FDBFF", 0.9),
    "violet": ("#8E5DF5", 0.35), "lime": ("#A7D129", 0.3), "pear": ("#C5D86D", 0.3),
    "terracotta": ("#D1683F", 0.15), "silver": ("#C9CDD8", 0.6), "owl": ("#9C7355", 0.15),
    "owl-dark": ("#6F4E37", 0.15), "rind": ("#2F9E44", 0.25), "pith": ("#E9F5DB", 0.1),
    "melon": ("#F25C78", 0.3),
}


def heart_outline(width, steps=40):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        pts.append((16 * math.sin(t) ** 3,
                    13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)))
    k = width / 32.0
    low = min(p[1] for p in pts)
    return [(x * k, (y - low) * k) for x, y in pts]


def star_outline(outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        r = outer if i % 2 == 0 else inner
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def ring_points(count, radius, y, z, start=0.0):
    return [(radius * math.cos(start + 2 * math.pi * i / count), y + radius *
             math.sin(start + 2 * math.pi * i / count), z) for i in range(count)]


def cupcake():
    m = ["teal", "pink", "red", "white"]
    parts = [lathe([(0, 0), (0.18, 0), (0.25, 0.28), (0, 0.28)], segments=14, smooth=20),
             torus(0.2, 0.09, (0, 0.33, 0), 1), torus(0.14, 0.08, (0, 0.45, 0), 1),
             torus(0.07, 0.07, (0, 0.55, 0), 1), sphere(0.07, (0, 0.58, 0), 1),
             sphere(0.07, (0, 0.71, 0), 2), cylinder(0.01, 0.08, (0.02, 0.8, 0), 3, rot=(0, 0, -20))]
    # Sprinkles on the front of the frosting.
    for i, (x, y) in enumerate([(-0.12, 0.36), (0.1, 0.4), (-0.04, 0.47), (0.12, 0.31)]):
        parts.append(cylinder(0.012, 0.05, (x, y, -0.2 + abs(x) * 0.4), 3, rot=(0, 0, 40 * (i - 1.5))))
    return "Cupcake", m, parts


def ice_cream():
    m = ["tan", "mint", "pink", "red"]
    parts = [lathe([(0, 0), (0.16, 0.38), (0, 0.38)], segments=16),
             torus(0.15, 0.04, (0, 0.39, 0), 1), sphere(0.17, (0, 0.47, 0), 1),
             sphere(0.145, (0, 0.64, 0), 2), sphere(0.045, (0, 0.8, 0), 3)]
    return "Ice-cream cone", m, parts


def heart():
    m = ["coral", "white"]
    outline = heart_outline(0.62)
    # No bevel: the chamfer shades badly into the notch between the lobes.
    parts = [extrusion(outline, 0.2, (0, 0, 0), 0),
             sphere(0.05, (-0.14, 0.42, -0.1), 1, scale=(1, 0.7, 0.4))]
    return "Heart", m, parts


def donut():
    m = ["tan", "pink", "white", "yellow", "blue"]
    c = 0.33
    parts = [torus(0.21, 0.11, (0, c, 0), 0, rot=(90, 0, 0)),
             torus(0.21, 0.095, (0, c, -0.035), 1, rot=(90, 0, 0))]
    for i, (x, y, z) in enumerate(ring_points(9, 0.21, c, -0.13, 0.3)):
        parts.append(cylinder(0.013, 0.05, (x, y, z), 2 + i % 3, rot=(0, 0, 37 * i)))
    return "Donut", m, parts


def strawberry():
    m = ["red", "leaf", "yellow"]
    profile = [(0, 0), (0.08, 0.05), (0.17, 0.18), (0.23, 0.33), (0.22, 0.45), (0.15, 0.53),
               (0, 0.55)]
    parts = [lathe(profile, segments=24)]
    for i in range(5):
        a = 360 * i / 5 + 18
        x, z = 0.09 * math.sin(math.radians(a)), 0.09 * math.cos(math.radians(a))
        parts.append(sphere(0.09, (x, 0.56, z), 1, scale=(1, 0.22, 0.5), rot=(0, a + 90, -15)))
    parts.append(cylinder(0.018, 0.1, (0, 0.62, 0), 1))
    seeds = [(-0.1, 0.3), (0.0, 0.22), (0.1, 0.32), (-0.05, 0.42), (0.07, 0.43), (-0.14, 0.4),
             (0.14, 0.22), (-0.08, 0.14), (0.05, 0.1)]
    for x, y in seeds:
        radius = lathe_radius(profile, y)
        z = -math.sqrt(max(radius * radius - x * x, 0.0)) + 0.005
        parts.append(sphere(0.014, (x, y, z), 2, scale=(1, 1.4, 0.6)))
    return "Strawberry", m, parts


def lathe_radius(profile, y):
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        if y0 <= y <= y1 and y1 > y0:
            return r0 + (r1 - r0) * (y - y0) / (y1 - y0)
    return 0.0


def rubber_duck():
    m = ["yellow", "carrot", "black", "white"]
    parts = [sphere(0.25, (0.04, 0.2, 0), 0, scale=(1.25, 0.8, 0.95)),
             cone(0.08, 0.14, (0.3, 0.25, 0), 0, rot=(0, 0, -55)),
             sphere(0.15, (-0.13, 0.47, 0), 0),
             sphere(0.075, (-0.3, 0.44, -0.02), 1, scale=(1.3, 0.45, 0.9)),
             sphere(0.028, (-0.19, 0.52, -0.12), 2),
             sphere(0.01, (-0.2, 0.53, -0.145), 3),
             sphere(0.13, (0.08, 0.24, -0.19), 0, scale=(1.3, 0.75, 0.35), rot=(0, 0, 12))]
    return "Rubber duck", m, parts


def star():
    m = ["yellow", "white"]
    outline = star_outline(0.34, 0.15)
    low = -0.34 * math.cos(math.radians(36))
    parts = [extrusion(outline, 0.15, (0, -low, 0), 0, bevel=0.04),
             sphere(0.035, (-0.08, -low + 0.09, -0.1), 1, scale=(1, 1, 0.4)),
             sphere(0.035, (0.08, -low + 0.09, -0.1), 1, scale=(1, 1, 0.4))]
    return "Star", m, parts


def apple():
    m = ["red", "brown", "leaf", "white"]
    profile = [(0, 0.03), (0.12, 0.0), (0.22, 0.05), (0.27, 0.19), (0.25, 0.34), (0.17, 0.45),
               (0.07, 0.45), (0, 0.41)]
    parts = [lathe(profile, segments=24),
             cylinder(0.016, 0.13, (0.01, 0.47, 0), 1, rot=(0, 0, -12)),
             sphere(0.08, (0.09, 0.5, 0), 2, scale=(1, 0.22, 0.5), rot=(0, 20, 25)),
             sphere(0.04, (-0.12, 0.33, -0.2), 3, scale=(0.8, 1.2, 0.4))]
    return "Apple", m, parts


def crown():
    m = ["gold", "red", "blue", "violet"]
    parts = [cylinder(0.29, 0.2, (0, 0.1, 0), 0, segments=28),
             cylinder(0.26, 0.03, (0, 0.205, 0), 3, segments=28)]
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        x, z = 0.25 * math.cos(a), 0.25 * math.sin(a)
        parts.append(cone(0.075, 0.22, (x, 0.19, z), 0, segments=12))
        parts.append(sphere(0.035, (x, 0.43, z), 1 if i % 2 == 0 else 2))
    parts += [sphere(0.05, (0, 0.1, -0.28), 1, scale=(1, 1, 0.5)),
              sphere(0.035, (-0.16, 0.1, -0.235), 2, scale=(1, 1, 0.5)),
              sphere(0.035, (0.16, 0.1, -0.235), 2, scale=(1, 1, 0.5))]
    return "Crown", m, parts


def cat_face():
    m = ["orange", "blush", "black", "white", "pink"]
    parts = [sphere(0.27, (0, 0.27, 0), 0, scale=(1.1, 0.9, 0.8)),
             cone(0.1, 0.17, (-0.17, 0.42, 0), 0, rot=(0, 0, 22)),
             cone(0.1, 0.17, (0.17, 0.42, 0), 0, rot=(0, 0, -22)),
             cone(0.055, 0.11, (-0.17, 0.44, -0.05), 1, rot=(0, 0, 22)),
             cone(0.055, 0.11, (0.17, 0.44, -0.05), 1, rot=(0, 0, -22)),
             sphere(0.05, (-0.1, 0.31, -0.18), 2, scale=(1, 1.25, 0.6)),
             sphere(0.05, (0.1, 0.31, -0.18), 2, scale=(1, 1.25, 0.6)),
             sphere(0.016, (-0.09, 0.33, -0.21), 3),
             sphere(0.016, (0.11, 0.33, -0.21), 3),
             sphere(0.065, (-0.045, 0.2, -0.17), 3, scale=(1, 0.8, 0.7)),
             sphere(0.065, (0.045, 0.2, -0.17), 3, scale=(1, 0.8, 0.7)),
             sphere(0.03, (0, 0.245, -0.215), 4, scale=(1.2, 0.8, 0.8))]
    for side in (-1, 1):
        for k, tilt in enumerate((-8, 6)):
            parts.append(box((0.18, 0.008, 0.008), (side * 0.2, 0.21 - 0.03 * k, -0.17), 3,
                             rot=(0, 0, side * tilt)))
    return "Cat face", m, parts


def watermelon():
    m = ["rind", "pith", "melon", "black"]

    def half_disc(r):
        pts = [(r * math.cos(math.radians(a)), 0.38 + r * math.sin(math.radians(a)))
               for a in range(180, 361, 10)]
        return pts

    parts = [extrusion(half_disc(0.38), 0.14, (0, 0, 0), 0),
             extrusion(half_disc(0.34), 0.15, (0, 0, 0), 1),
             extrusion(half_disc(0.31), 0.16, (0, 0, 0), 2)]
    for x, y in [(-0.16, 0.3), (-0.05, 0.22), (0.07, 0.27), (0.17, 0.32), (0.0, 0.12),
                 (-0.1, 0.15), (0.11, 0.16)]:
        parts.append(sphere(0.018, (x, y, -0.082), 3, scale=(0.7, 1.2, 0.4)))
    return "Watermelon slice", m, parts


def rocket():
    m = ["white", "red", "blue", "carrot", "silver"]
    body = [(0, 0.12), (0.12, 0.12), (0.14, 0.3), (0.12, 0.48), (0.09, 0.54), (0, 0.54)]
    nose = [(0.09, 0.535), (0.05, 0.63), (0, 0.67)]
    fin = [(0.0, 0.34), (0.0, 0.14), (0.11, 0.0), (0.13, 0.02), (0.09, 0.2)]
    parts = [lathe(body), lathe(nose, mat=1),
             sphere(0.055, (0, 0.36, -0.125), 2, scale=(1, 1, 0.45)),
             torus(0.058, 0.014, (0, 0.36, -0.125), 4, rot=(90, 0, 0)),
             extrusion([(x + 0.11, y) for x, y in fin], 0.03, (0, 0, 0), 1),
             extrusion([(x - 0.11, y) for x, y in mirrored(fin)], 0.03, (0, 0, 0), 1),
             extrusion([(x + 0.11, y) for x, y in fin], 0.03, (0, 0, 0), 1, rot=(0, -90, 0)),
             lathe([(0, 0.0), (0.07, 0.13), (0, 0.13)], mat=3, segments=14)]
    return "Rocket", m, parts


def mushroom():
    m = ["cream", "red", "white"]
    cap = [(0, 0.25), (0.32, 0.26), (0.3, 0.35), (0.22, 0.46), (0.1, 0.52), (0, 0.53)]
    parts = [lathe([(0, 0), (0.11, 0), (0.09, 0.16), (0.08, 0.28), (0, 0.28)]),
             lathe(cap, mat=1)]
    for x, y, r in [(-0.15, 0.38, 0.045), (0.06, 0.45, 0.04), (0.18, 0.33, 0.035),
                    (-0.03, 0.33, 0.03), (-0.24, 0.3, 0.025)]:
        radius = lathe_radius(cap, y)
        z = -math.sqrt(max(radius * radius - x * x, 0.0)) + 0.01
        parts.append(sphere(r, (x, y, z), 2, scale=(1, 0.8, 0.45)))
    return "Mushroom", m, parts


def diamond():
    m = ["ice", "white"]
    parts = [lathe([(0, 0), (0.3, 0.3), (0.21, 0.42), (0, 0.42)], segments=8, smooth=10,
                   rot=(0, 22.5, 0)),
             sphere(0.03, (-0.1, 0.34, -0.2), 1, scale=(1, 1, 0.3))]
    return "Diamond", m, parts


def trophy_cup():
    m = ["gold", "dark-brown", "white"]
    cup = [(0, 0.3), (0.07, 0.3), (0.17, 0.37), (0.22, 0.48), (0.235, 0.62), (0.2, 0.62),
           (0, 0.6)]
    parts = [box((0.34, 0.08, 0.26), (0, 0.04, 0), 1, radius=0.02),
             lathe([(0.1, 0.08), (0.05, 0.12), (0.035, 0.22), (0.07, 0.3), (0, 0.3)]),
             lathe(cup),
             torus(0.075, 0.02, (-0.225, 0.5, 0), 0, rot=(90, 0, 0)),
             torus(0.075, 0.02, (0.225, 0.5, 0), 0, rot=(90, 0, 0)),
             extrusion(star_outline(0.075, 0.032), 0.02, (0, 0.49, -0.228), 2)]
    return "Trophy cup", m, parts


def pear():
    m = ["pear", "brown", "leaf"]
    profile = [(0, 0), (0.14, 0.01), (0.22, 0.1), (0.22, 0.21), (0.15, 0.32), (0.1, 0.42),
               (0.075, 0.52), (0, 0.56)]
    parts = [lathe(profile),
             cylinder(0.015, 0.12, (0.01, 0.6, 0), 1, rot=(0, 0, -14)),
             sphere(0.075, (0.08, 0.62, 0), 2, scale=(1, 0.22, 0.5), rot=(0, 30, 30))]
    return "Pear", m, parts


def cherries():
    m = ["red", "leaf", "white"]
    joint = (0.0, 0.56)
    parts = []
    for side in (-1, 1):
        cx, cy = side * 0.13, 0.13
        parts.append(sphere(0.13, (cx, cy, 0), 0))
        parts.append(sphere(0.025, (cx - 0.05, cy + 0.05, -0.11), 2, scale=(1, 1, 0.4)))
        dx, dy = joint[0] - cx, joint[1] - (cy + 0.11)
        length = math.hypot(dx, dy)
        angle = -math.degrees(math.atan2(dx, dy))
        parts.append(cylinder(0.012, length, (cx + dx / 2, cy + 0.11 + dy / 2, 0), 1,
                              rot=(0, 0, angle), segments=10))
    parts.append(sphere(0.09, (0.08, 0.6, 0), 1, scale=(1, 0.25, 0.5), rot=(0, 20, 25)))
    return "Cherries", m, parts


def penguin():
    m = ["ink", "white", "carrot", "black"]
    parts = [sphere(0.22, (0, 0.32, 0), 0, scale=(1, 1.42, 0.9)),
             sphere(0.17, (0, 0.28, -0.08), 1, scale=(1, 1.35, 0.7)),
             sphere(0.038, (-0.07, 0.52, -0.15), 1, scale=(1, 1, 0.6)),
             sphere(0.038, (0.07, 0.52, -0.15), 1, scale=(1, 1, 0.6)),
             sphere(0.02, (-0.065, 0.52, -0.175), 3),
             sphere(0.02, (0.065, 0.52, -0.175), 3),
             cone(0.04, 0.09, (0, 0.46, -0.17), 2, rot=(-90, 0, 0)),
             sphere(0.06, (-0.08, 0.02, -0.08), 2, scale=(1, 0.35, 1.4)),
             sphere(0.06, (0.08, 0.02, -0.08), 2, scale=(1, 0.35, 1.4)),
             sphere(0.09, (-0.22, 0.3, 0), 0, scale=(0.35, 1.3, 0.7), rot=(0, 0, -12)),
             sphere(0.09, (0.22, 0.3, 0), 0, scale=(0.35, 1.3, 0.7), rot=(0, 0, 12))]
    return "Penguin", m, parts


def snowman():
    m = ["white", "carrot", "black", "red"]
    parts = [sphere(0.17, (0, 0.17, 0), 0), sphere(0.13, (0, 0.42, 0), 0),
             sphere(0.1, (0, 0.61, 0), 0),
             cone(0.025, 0.11, (0, 0.6, -0.09), 1, rot=(-90, 0, 0)),
             sphere(0.014, (-0.035, 0.645, -0.09), 2), sphere(0.014, (0.035, 0.645, -0.09), 2),
             sphere(0.016, (0, 0.44, -0.128), 2), sphere(0.016, (0, 0.37, -0.118), 2),
             cylinder(0.115, 0.02, (0, 0.69, 0), 2), cylinder(0.07, 0.12, (0, 0.76, 0), 2),
             cylinder(0.072, 0.025, (0, 0.715, 0), 3),
             torus(0.1, 0.03, (0, 0.525, 0), 3),
             box((0.05, 0.12, 0.02), (0.07, 0.47, -0.11), 3, rot=(0, 0, 10))]
    return "Snowman", m, parts


def lollipop():
    m = ["pink", "white", "violet"]
    c = 0.56
    parts = [cylinder(0.014, 0.36, (0, 0.18, 0), 1, segments=10),
             cylinder(0.24, 0.07, (0, c, 0), 0, rot=(90, 0, 0), segments=28),
             torus(0.17, 0.022, (0, c, -0.035), 1, rot=(90, 0, 0)),
             torus(0.09, 0.022, (0, c, -0.035), 2, rot=(90, 0, 0)),
             sphere(0.03, (0, c, -0.035), 1, scale=(1, 1, 0.6)),
             cylinder(0.06, 0.03, (0, 0.015, 0), 2)]
    return "Lollipop", m, parts


def flower():
    m = ["terracotta", "green", "pink", "yellow", "leaf"]
    parts = [lathe([(0, 0), (0.11, 0), (0.14, 0.17), (0.16, 0.19), (0.16, 0.23), (0, 0.23)]),
             cylinder(0.016, 0.34, (0, 0.4, 0), 1, segments=10),
             sphere(0.07, (0.07, 0.37, 0), 4, scale=(1, 0.3, 0.5), rot=(0, 0, 30)),
             sphere(0.07, (-0.07, 0.43, 0), 4, scale=(1, 0.3, 0.5), rot=(0, 0, -30))]
    c = (0, 0.64, -0.02)
    for i in range(6):
        a = 60 * i + 90
        x = c[0] + 0.105 * math.cos(math.radians(a))
        y = c[1] + 0.105 * math.sin(math.radians(a))
        parts.append(sphere(0.075, (x, y, c[2]), 2, scale=(1, 0.6, 0.35), rot=(0, 0, a)))
    parts.append(sphere(0.06, (c[0], c[1], c[2] - 0.02), 3, scale=(1, 1, 0.6)))
    return "Flower", m, parts


def balloon():
    m = ["coral", "white", "silver", "blue"]
    profile = [(0, 0.27), (0.09, 0.3), (0.19, 0.42), (0.215, 0.55), (0.18, 0.68), (0.09, 0.76),
               (0, 0.775)]
    parts = [lathe(profile),
             cone(0.035, 0.04, (0, 0.25, 0), 0),
             cylinder(0.006, 0.23, (0, 0.14, 0), 2, segments=8),
             sphere(0.04, (-0.08, 0.6, -0.18), 1, scale=(0.8, 1.3, 0.4)),
             box((0.14, 0.05, 0.1), (0, 0.025, 0), 3, radius=0.015)]
    return "Balloon", m, parts


def fish():
    m = ["blue", "orange", "white", "black", "ink"]
    y = 0.44
    tail = [(0, 0), (0.17, 0.13), (0.13, 0), (0.17, -0.13)]
    fin = [(-0.08, 0), (0.06, 0), (0.1, 0.09), (-0.02, 0.07)]
    parts = [cylinder(0.14, 0.04, (0, 0.02, 0), 4), cylinder(0.016, 0.22, (0, 0.15, 0), 4),
             sphere(0.2, (0, y, 0), 0, scale=(1.35, 0.85, 0.5)),
             extrusion(tail, 0.05, (0.24, y, 0), 1),
             extrusion(fin, 0.03, (0, y + 0.14, 0), 1),
             sphere(0.045, (-0.16, y + 0.04, -0.075), 2, scale=(1, 1, 0.5)),
             sphere(0.022, (-0.17, y + 0.04, -0.095), 3),
             sphere(0.06, (0.0, y - 0.05, -0.085), 1, scale=(1.2, 0.5, 0.35), rot=(0, 0, -20))]
    for x in (-0.04, 0.08):
        parts.append(torus(0.12, 0.012, (x, y, 0), 2, rot=(0, 0, 90), scale=(1, 1, 0.45)))
    return "Fish", m, parts


def owl():
    m = ["owl", "cream", "white", "black", "carrot", "owl-dark"]
    parts = [sphere(0.24, (0, 0.3, 0), 0, scale=(1, 1.25, 0.9)),
             sphere(0.17, (0, 0.24, -0.1), 1, scale=(1, 1.15, 0.6)),
             sphere(0.085, (-0.09, 0.45, -0.15), 2, scale=(1, 1, 0.5)),
             sphere(0.085, (0.09, 0.45, -0.15), 2, scale=(1, 1, 0.5)),
             sphere(0.04, (-0.085, 0.45, -0.19), 3),
             sphere(0.04, (0.085, 0.45, -0.19), 3),
             cone(0.03, 0.08, (0, 0.39, -0.2), 4, rot=(-110, 0, 0)),
             cone(0.05, 0.13, (-0.14, 0.57, 0), 5, rot=(0, 0, 25)),
             cone(0.05, 0.13, (0.14, 0.57, 0), 5, rot=(0, 0, -25)),
             sphere(0.1, (-0.22, 0.27, 0), 5, scale=(0.35, 1.3, 0.8), rot=(0, 0, -10)),
             sphere(0.1, (0.22, 0.27, 0), 5, scale=(0.35, 1.3, 0.8), rot=(0, 0, 10)),
             sphere(0.04, (-0.07, 0.01, -0.1), 4, scale=(1, 0.4, 1.3)),
             sphere(0.04, (0.07, 0.01, -0.1), 4, scale=(1, 0.4, 1.3))]
    return "Owl", m, parts


TROPHIES = [cupcake, ice_cream, heart, donut, strawberry, rubber_duck, star, apple, crown,
            cat_face, watermelon, rocket, mushroom, diamond, trophy_cup, pear, cherries, penguin,
            snowman, lollipop, flower, balloon, fish, owl]
