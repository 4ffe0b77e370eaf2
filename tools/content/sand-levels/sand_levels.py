#!/usr/bin/env python3
"""Writes the ten level templates of the sand-art scene (content/levels/level-1 ... level-10)
and the assets they share: the sand piece (prefabs/smooth-cube), the three sand materials, the
gradient skybox of the presentation mode, the physic material of the vessel walls and the
materials of the vessels, pressers, knives and laser.

Three kinds of level, by template number:

    glass (1, 2, 5, 8)       pour sand pieces into a glass, press them in two layers, cut
                             (level 5 cuts a slicing cube, by scaling, instead of a mesh)
    one big sand (3, 6, 9)   drop three layers into a tray, crush each, cut the block
    shattering (4, 7, 10)    press three standing layers, shatter them with a laser

Every template is one root object "Level" carrying the PlayerManager. In a glass level the
root is also the pouring spout (the pieces appear around its position), so it stands above the
glass; in the other kinds it stands at the origin. Positions below are written in world units
and made local to the root where they are placed.

The camera rig of the scene stands at (0, 4, -20.64) looking down 5 degrees along +z with a
45 degree field of view: at z = 0 it sees y from about -6.3 to 10.7 and x within about 4.8.
The vessel sits in the lower-middle of that, the knife above it. The shattering stage stands
at z = 10, where the camera goes to (0, 1.9, 1.3) once the laser is done; the one-big-sand
stage at z = 6.

    tools/content/sand-levels/sand_levels.py          rewrite the files
    tools/content/sand-levels/sand_levels.py --check  exit 1 (listing them) when a file differs

Only the standard library is used, so that the check runs wherever the tests run.
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True  # the check runs in the source tree; leave no caches there

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "trophy-room"))

from knives import KNIFE_MATERIALS, KNIVES  # noqa: E402
from shapes import box, cylinder, lathe, sphere, torus  # noqa: E402
from trophies import TROPHIES  # noqa: E402
from trophy_room import dumps, mat_path, tidy, write_files  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
CONTENT = os.path.join(ROOT, "content")

GLASS, ONE_BIG, SHATTER = "glass", "one-big-sand", "shattering"
KINDS = {1: GLASS, 2: GLASS, 3: ONE_BIG, 4: SHATTER, 5: GLASS, 6: ONE_BIG, 7: SHATTER,
         8: GLASS, 9: ONE_BIG, 10: SHATTER}

# Three saturated colours per level, far apart in hue and lightness.
PALETTES = {
    1: ["#F2545B", "#F7C548", "#3C91E6"],   # coral, sunflower, cobalt
    2: ["#2EC4B6", "#8E5DF5", "#A7D129"],   # turquoise, violet, lime
    3: ["#FF5D8F", "#FFB627", "#0F8B8D"],   # pink, amber, deep teal
    4: ["#E63946", "#A7D129", "#5A4FCF"],   # tomato, lime, indigo
    5: ["#F77F00", "#4CC9F0", "#B5179E"],   # orange, sky, magenta
    6: ["#8E5DF5", "#F7C548", "#2A9D8F"],   # violet, sunflower, jade
    7: ["#3C91E6", "#F2545B", "#A7D129"],   # cobalt, coral, lime
    8: ["#2EC4B6", "#F28C28", "#9B2C7A"],   # turquoise, tangerine, plum
    9: ["#D62246", "#4CC9F0", "#F2B632"],   # crimson, aqua, gold
    10: ["#6A4CE0", "#F77F00", "#2FBF71"],  # purple, orange, emerald
}
REQUIRED = {1: [0, 1, 2], 2: [1, 2, 0], 3: [2, 0, 1], 4: [2, 1, 0], 5: [0, 2, 1],
            6: [1, 0, 2], 7: [0, 1, 2], 8: [2, 0, 1], 9: [1, 2, 0], 10: [2, 1, 0]}
KNIFE = {n: (n - 1) % 6 for n in range(1, 11)}
POUR = {1: [36, 40], 2: [30, 34], 5: [44, 48], 8: [52, 56]}
# The first level of each kind teaches its stages: each stage's instruction shows as it begins.
TEACHING = {min(n for n, kind in KINDS.items() if kind == k) for k in (GLASS, ONE_BIG, SHATTER)}
# Trophies with a sprite of their own shape; the rest show the trophy cup.
SPRITES = {3: "sprites/heart", 7: "sprites/star"}

# ---- colours ---------------------------------------------------------------------------------


def rgb(hex_color):
    h = hex_color.lstrip("#")
    return [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]


def shade(hex_color, k, alpha=1.0):
    return [round(c * k, 4) for c in rgb(hex_color)] + [alpha]


def lighten(hex_color, k):
    return [round(c + (1 - c) * k, 4) for c in rgb(hex_color)] + [1.0]


def substance(hex_color):
    return {"initialBaseColor": shade(hex_color, 1.0),
            "initialAmbientColor": shade(hex_color, 0.55),
            "pressedInitialBaseColor": shade(hex_color, 0.92),
            "pressedInitialAmbientColor": shade(hex_color, 0.6),
            "pressedFinalAmbientColor": shade(hex_color, 0.42)}


# ---- shared assets ---------------------------------------------------------------------------


def material(shader, props, transparent=False):
    m = {"kind": "material", "shader": shader}
    if transparent:
        m["transparent"] = True
    m["properties"] = props
    return m


def sand(base="#FFFFFF", fin=1.0, occlusion=0.0, gloss=0.25, ambient=(0.55, 0.5, 0.45, 1)):
    return material("sand", {"_BaseColor": base, "_AmbientColor": list(ambient), "_Color": "#FFFFFF",
                             "_FinLength": fin, "_Occlusion": occlusion, "_Glossiness": gloss})


def glass(tint, rim):
    m = material("glass", {"_Color": tint, "_RimColor": rim, "_RimPower": 3.5,
                           "_Glossiness": 0.9}, transparent=True)
    m["doubleSided"] = False
    return m


def shadow(size=None, spread=None, ground=None, fade=None, strength=None):
    """A soft contact shadow under the object (engine BlobShadow)."""
    s = {"type": "BlobShadow"}
    for key, value in (("size", size), ("spread", spread), ("strength", strength)):
        if value is not None:
            s[key] = value
    if ground is not None:
        s.update({"useGround": True, "ground": ground, "fade": fade or 0})
    return s


def lit(color, gloss):
    return material("lit", {"_Color": color, "_Glossiness": gloss})


def shared_assets():
    out = {
        # Later pieces of a layer are packed under the earlier ones' weight: a little less loose.
        "materials/sand-material-0": sand(fin=1.0, occlusion=0.0),
        "materials/sand-material-1": sand(fin=0.85, occlusion=0.08),
        "materials/sand-material-2": sand(fin=0.7, occlusion=0.16),
        "custom-skybox-material": material("skybox-gradient",
                                           {"_Color1": "#FFE3C9", "_Color2": "#CDB8F0"}),
        "sand-cube": {"kind": "physic-material", "friction": 0.5, "bounciness": 0},
        # Clear and faintly blue with a bright rim, one-sided: a vessel shows its near wall's
        # outside and its far wall's inside, not four layers that turn it milky.
        "materials/level-glass": glass([0.76, 0.89, 1, 0.06], [0.93, 0.97, 1, 1]),
        "materials/level-glass-rose": glass([1, 0.84, 0.9, 0.08], [1, 0.95, 0.97, 1]),
        "materials/level-wood": lit("#E2B48A", 0.15),
        "materials/level-wood-dark": lit("#B07A4F", 0.15),
        "materials/level-ceramic": lit("#F6EEE6", 0.5),
        "materials/level-metal": lit("#C9CDD8", 0.7),
        "materials/level-metal-dark": lit("#6B7080", 0.5),
        # Painted sand: the paintable texture on it carries the colours.
        "materials/level-sand-painted": sand(fin=0.35, occlusion=0.1),
        "materials/level-sand-loose": sand(fin=1.0),
        "materials/level-laser": material("unlit", {"_Color": "#FF3355"}),
        "materials/level-laser-glow": material("transparent", {"_Color": [1, 0.35, 0.45, 0.35]},
                                               transparent=True),
        "materials/level-drag-place": material("transparent", {"_Color": [1, 1, 1, 0.4]},
                                               transparent=True),
    }
    # The block while it is cut: its outside keeps the painted layers (the code puts the block's
    # own texture in "_MainTex"), and the faces a cut opens show the painted inside (the code
    # puts the inside painter's texture there). Both platforms draw them alike.
    for suffix in ("", "-ios"):
        out["materials/sand-cutting-out" + suffix] = sand(fin=0.35, occlusion=0.1)
        out["materials/sand-cutting-in" + suffix] = sand(fin=0.2, occlusion=0.18, gloss=0.15)
    # The ring round a sand piece's middle, kept level while the piece tumbles: a faint light
    # line where it comes out of the body, not a white mark.
    out["materials/sand-color-line"] = material("transparent", {"_Color": [1, 0.97, 0.92, 0.3],
                                                                "_Glossiness": 0.6},
                                                transparent=True)
    for i in range(3):
        out["materials/shattered-object-%d" % i] = lit("#FFFFFF", 0.35)
    for name, color, gloss in KNIFE_MATERIALS:
        out["materials/" + name] = lit(color, gloss)
    out["prefabs/smooth-cube"] = smooth_cube()
    out["prefabs/knife"] = knife_prefab()
    out.update(slicing_templates())
    return out


def smooth_cube():
    """One poured sand piece, modelled at 1.8 and scaled to 0.3: about 0.55 across in the
    vessel. The pouring tints the first mesh renderer (the body) and the Crusher's brush; the
    round collider lets the pieces roll into a heap. The brush's radius is in world units."""
    size = 1.8
    return obj("SmoothCube", tag="Sand", scale=[0.3, 0.3, 0.3], components=[
        {"type": "RigidBody", "mass": 0.2, "drag": 0.5, "angularDrag": 0.5},
        {"type": "SphereCollider", "radius": 0.92, "material": "sand-cube"},
        {"type": "Crusher", "crushAmount": 0.1, "minimumCrush": 0.4,
         "paintSphere": "/SmoothCube/Brush"},
    ], children=[
        obj("Body", components=mesh({"primitive": "rounded_box", "size": [size] * 3,
                                     "radius": 0.45, "segments": 2},
                                    ["materials/sand-material-0"])),
        # Kept at world rotation (90, 0, 0) by the Crusher: modelled upright (round the z axis)
        # so that it lies level, a thin ring round the piece's middle. (A square plate there
        # stood up behind the rounded body and showed its pale corners.)
        obj("ColorLine", components=mesh(composite([
            # Few facets: a hundred pieces each draw one, and on screen it is a hairline.
            {"mesh": {"primitive": "torus", "radius": 0.93, "tube": 0.06, "segments": 12,
                      "sides": 3}, "rotation": [90, 0, 0]}]), ["materials/sand-color-line"])),
        # About the piece's own size: a streak it leaves on the block stays in its layer.
        obj("Brush", components=[{"type": "PaintSphere", "radius": 0.28, "hardness": 0.6,
                                  "color": "#FFFFFF"}]),
    ])


# The knife's blade rests at its top (local height 0 along the knife's up axis) and a stroke
# takes it down by up to KNIFE_TRAVEL; a level sets the depth it needs (knife_down_pos).
KNIFE_MAIN_POS = 0.0
KNIFE_TRAVEL = 6.0
# The blade's travel per pixel of drag: a drag over the whole screen (1920 reference pixels)
# moves it 0.32 x precision units while it cuts at the first levels' speed (twice that while
# it is free), so at 8 one long swipe takes it through a block (3 to 4.8 high).
KNIFE_PRECISION = 8
# The blade eases after its target at a rate of 10 per second, so it trails it by a tenth of
# the stroke's speed (up to 1.25 units while it cuts, at the fastest drag the input counts):
# the stroke ends this far below the last-cut marker so that the blade has met the marker
# when it resets.
KNIFE_OVERSHOOT = 1.5


def knife_down_pos(knife_y, scale, last_cut_y):
    """The blade's bottom height (local, along the knife's up axis) for a knife whose object
    stands at world height `knife_y` during the cutting."""
    return min(-1.0, (last_cut_y - KNIFE_OVERSHOOT - knife_y) / scale)


# ---- how slices bend -------------------------------------------------------------------------
#
# While the knife goes deeper into a slice, the slice's bend factor grows by 0.33 x the level's
# cut speed factor for each unit of depth, times the frame's seconds, and once the bend is full
# its pivot turns on with the depth. The depth is measured in the slice's own units, the local
# frame of the block it was cut from: a block modelled in world units would bend by a few
# hundredths and never turn. So each block that is cut is modelled in finer units and scaled
# down, by as many as make a slice fully bent when the knife is about 40 % of the way down
# (its pivot then turns some 35 degrees before the slice drops).
#
# The bend pivots' limits are in world units (the pivot stands unscaled under the slice): the
# region that bends starts at the top of the slice and grows down to its foot as the knife goes
# deeper, so every block that is cut stands SLICE_H high at the cutting position.
SLICE_H = 3.0
# Glass levels cut at time scale 1, one-big-sand levels at 1.25; both with speed factor 2.
GLASS_CUT_UNITS = 80
BIG_CUT_UNITS = 62.5
# The slicing cube's mesh is a 12-unit cube (it must span 12 along x); a level with a cube
# cuts with speed factor 25, so 12 units over the cube's height of SLICE_H (4 per world unit)
# bend a part fully about 60 % of the way down, and its pivot turns some 30 degrees.
CUBE_MESH = 12.0
# The glass level whose block is a slicing cube.
CUBE_LEVEL = 5
# A bent slice curves only between rows of vertices: the blocks that are cut (and the cube's
# parts) have this many rows up their height.
SLICE_ROWS = 12


def slicing_templates():
    """What the cutting makes at run time: the bend pivot a cut-off slice hangs from, and the
    part and pivot of a slicing cube. A pivot stands at the foot of its slice; its bend starts
    at the slice's top and reaches down as the knife goes deeper."""

    def pivot():
        return obj("SlicePivot", components=[
            {"type": "BendDeformer", "angle": -90, "factor": 0, "axis": "y", "bottomLimit": SLICE_H,
             "topLimit": SLICE_H, "limitMode": "limited"}])

    size = [CUBE_MESH] * 3
    cube = obj("SlicedCube", components=mesh({"primitive": "box", "size": size,
                                              "subdivisions": [1, SLICE_ROWS, 1]},
                                             ["materials/level-sand-painted"]) +
               [{"type": "BoxCollider", "size": size}])
    return {"slice-bend-deformer": pivot(), "sliced-cube-bend-deformer": pivot(),
            "sliced-cube": cube}


# ---- object helpers --------------------------------------------------------------------------


class Placer:
    """Turns world positions into positions local to an unrotated, unscaled parent."""

    def __init__(self, origin=(0, 0, 0)):
        self.origin = origin

    def __call__(self, world):
        return [world[i] - self.origin[i] for i in range(3)]

    def child(self, world):
        return Placer(world)


def obj(name, position=None, components=None, children=None, oid=None, active=True,
        rotation=None, scale=None, tag=None, layer=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = {}
    if position is not None and any(abs(v) > 1e-9 for v in position):
        t["position"] = list(position)
    if rotation:
        t["rotation"] = list(rotation)
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(m, materials, renderer_enabled=True):
    renderer = {"type": "MeshRenderer", "materials": list(materials)}
    if not renderer_enabled:
        renderer["enabled"] = False
    return [{"type": "MeshFilter", "mesh": m}, renderer]


def composite(parts):
    return {"primitive": "composite", "parts": parts}


def audio(clip=None, loop=False, play=False, mute=False, volume=1.0):
    a = {"type": "AudioSource"}
    if clip:
        a["clip"] = clip
    if loop:
        a["loop"] = True
    a["playOnAwake"] = play
    if mute:
        a["mute"] = True
    if volume != 1.0:
        a["volume"] = volume
    return a


def paintable(fill="#F3E6D3", size=256, height=None):
    return {"type": "PaintableTexture", "width": size, "height": height or size,
            "fillColor": fill}


# A paint sphere this large lays a band whose edge crosses a block flat: over the 5 units of
# the widest block its edge bows by 0.03.
PAINT_BAND_RADIUS = 100.0

# The painted inside of a block, what its cut faces show: an upright strip through the
# middle of the block, across its depth (local x along -z, local z up), so that its texture's
# rows are the block's heights from bottom to top, as on the faces a cut opens. The painters
# lay the layers' bands on it as they pass through the block.
INSIDE_STRIP_ROTATION = [-90, 90, 0]


def inside_strip(name, oid, position, depth, height):
    return obj(name, position, oid=oid, rotation=INSIDE_STRIP_ROTATION,
               components=mesh({"primitive": "plane", "size": [depth, height]},
                               ["materials/level-sand-painted"], renderer_enabled=False) +
               [paintable(size=128, height=256)])


# ---- the knife -------------------------------------------------------------------------------


def knife_prefab():
    """The knife: its object carries the knife sound; child 0 is the blade that moves, which
    is also the knife holder (the cut sound) with the two groups of the six models. The level
    shows one model of one group when it first runs."""
    def group(name, active):
        models = []
        for make in KNIVES:
            model_name, parts = make()
            # Drawn along x with the handle at +x; turned so the blade lies in the y-z plane,
            # handle toward the camera.
            models.append(obj(model_name, rotation=[0, 90, 0], active=False,
                              components=mesh(composite(parts),
                                              ["materials/" + m[0] for m in KNIFE_MATERIALS])))
        return obj(name, active=active, children=models)

    # The collider's bottom is the cutting edge, at the blade's origin; the cut point sits
    # there too, so that its depth in a slice is the depth of the cut.
    blade = obj("Blade", oid="blade", position=[0, KNIFE_MAIN_POS, 0],
                components=[audio("sounds/cut"),
                            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.3, 0],
                             "size": [0.2, 0.6, 3.4]}],
                children=[group("GroupA", True), group("GroupB", False),
                          obj("KatanaCutPoint", oid="katanaCutPoint")])
    return obj("Knife", oid="knife",
               components=[audio("sounds/knife-swell-loop", loop=True, play=True, mute=True,
                                 volume=0),
                           {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                           {"type": "Katana", "mainPos": KNIFE_MAIN_POS,
                            "downPos": KNIFE_MAIN_POS - KNIFE_TRAVEL, "precision": KNIFE_PRECISION,
                            "rotFactor": 10}],
               children=[blade])


def knife(place, world, scale=1.0, down_pos=None):
    # Turned a little about y so that the camera, which looks along the cut plane, sees the
    # blade's side.
    k = {"template": "prefabs/knife", "name": "Knife", "id": "knife",
         "transform": {"position": place(world), "rotation": [0, -25, 0]}}
    if scale != 1.0:
        k["transform"]["scale"] = scale
    if down_pos is not None:
        k["overrides"] = {"Katana.downPos": round(down_pos, 3)}
    return k


KNIFE_HOLDER = "/Level/Knife/Blade"
KNIFE_CUT_POINT = "/Level/Knife/Blade/KatanaCutPoint"


def cut_manager():
    """Slices the block where the knife touches it; its own sound loops while the knife is
    deep in a slice."""
    return obj("CutManager", oid="cutManager", components=[
        audio("sounds/knife-swell-loop", loop=True, play=False),
        {"type": "CutManager", "mainKatanaAS": "#cutManager", "_katanaCutPoint": KNIFE_CUT_POINT,
         "_CutSlowly": 1}])


# ---- the cutting set -------------------------------------------------------------------------


def trophy(number, name="FinalObject", oid="finalObject", materials=None, position=None,
           scale=2.0, active=False):
    tname, mats, parts = TROPHIES[number - 1]()
    mats = materials(mats) if materials else [mat_path(m) for m in mats]
    return obj(name, position, oid=oid, active=active, scale=scale,
               components=mesh(composite(parts), mats))


def cut_set(place, number, block, center, width, cuts, cut_y, start_x=0.0, active=False,
            trophy_scale=2.0, trophy_id="finalObject"):
    """The objects of the cutting stage. The knife always cuts at world x = 0; before cut k
    the block stands at the x of cut point k, so that a slice of one step stands past the
    plane. `center` is the block's centre at its first cut; `block` (or None) is the block
    that is cut, placed there."""
    step = width * 0.8 / cuts
    xs = [-width / 2 + step * (k + 1) for k in range(cuts)]
    cx, cy, cz = center
    set_place = place.child((start_x, 0, 0))
    final_world = (start_x + xs[0], 0, cz)
    final_place = set_place.child(final_world)
    finals = [obj("CameraCutTarget", final_place((start_x + xs[0], cy, cz)), oid="cameraCutTarget")]
    if block:
        finals.append(block(final_place((start_x + xs[0], cy, cz))))
    finals.append(trophy(number, oid=trophy_id, scale=trophy_scale,
                         position=final_place((start_x + xs[0], cy - 0.4 * trophy_scale, cz))))
    points = [obj("Cut %d" % (k + 1), set_place.child((start_x, 0, 0))((start_x + x, cut_y, cz)))
              for k, x in enumerate(xs)]
    children = [
        obj("FinalObjects", set_place(final_world), oid="finalObjects", children=finals),
        obj("CutPoints", oid="cutPoints", children=points),
        obj("LastCutPos", set_place((start_x, cut_y, cz)), oid="lastCutPos",
            components=[{"type": "BoxCollider", "isTrigger": True, "size": [0.6, 0.1, 4.5]}]),
        obj("SliceRayPoint", set_place((start_x + step / 2, cut_y - 3, cz)), oid="sliceRayPoint"),
        obj("RealCameraTarget", set_place((start_x, cy, cz)), oid="realCameraTarget"),
    ]
    return obj("CutObjects", place((start_x, 0, 0)), oid="cutObjects", active=active,
               children=children)


# ---- glass levels ----------------------------------------------------------------------------

G_RADIUS = 2.0            # the walls' ring radius
G_BASE = (0.0, -0.5, 0.0)  # the vessel's floor
G_LAYER = 1.4             # height of one pressed layer
G_SPOUT = (0.0, 5.2, 0.0)
G_BLOCK_H = 2 * G_LAYER + 0.2
G_BLOCK_R = 1.9
# The slicing cube's side: its corners stay within the sand that paints it.
G_CUBE_W = 2.7
assert abs(G_BLOCK_H - SLICE_H) < 1e-9
G_PAINTER_Y = 1.2  # the base-colour painter's height in the vessel for the first layer


def glass_cup():
    # Thin walls standing on the floor, the upper part flaring out like the collider funnel.
    lean = math.radians(20)
    top = (G_RADIUS + 0.08 + 2 * math.sin(lean), 3 + 2 * math.cos(lean))
    inner_top = (top[0] - 0.07, top[1])
    profile = [(0, -0.06), (G_RADIUS + 0.08, -0.06), (G_RADIUS + 0.08, 3.0), top, inner_top,
               (G_RADIUS + 0.01, 3.02), (G_RADIUS + 0.01, 0.02), (0, 0.02)]
    return lathe(profile, segments=40, smooth=30)["mesh"]


def filling(i, place, base_y):
    """The pressed sand of one layer: flat at rest; blend shape 0 raises it to the full layer."""
    rest_h = 0.1
    full = G_LAYER
    k = full / rest_h
    curve = [[0, 0.05], [0.35, 0.62], [0.7, 0.93], [1.05, 1]]
    comps = [
        {"type": "SkinnedMeshRenderer", "enabled": False,
         "mesh": {"primitive": "cylinder", "radius": G_RADIUS - 0.07, "height": rest_h,
                  "segments": 40,
                  "blend_shapes": [{"name": "fill", "scale": [1, k, 1],
                                    "offset": [0, full / 2 - rest_h / 2, 0]}]},
         "materials": ["materials/level-sand-painted"], "blendShapeWeights": [0]},
        paintable(size=128),
        {"type": "GlassMesh", "xScale": curve, "yScale": curve, "zScale": curve},
    ]
    if i == 0:
        comps.append(audio("sounds/crushing-loop", loop=True, play=True, mute=True))
    else:
        comps[2]["enabled"] = False  # starts when its layer begins
    return obj("Filling%d" % i, place((0, base_y + rest_h / 2, 0)), oid="filling%d" % i,
               components=comps)


def dissolve(i, place, top_y):
    """The loose heap of a layer's pieces, settling as the presses go on."""
    anim = {"type": "Animator", "defaultState": "Dissolve", "speed": 0,
            "states": [{"name": "Dissolve", "loop": False, "tracks": [
                {"target": "Heap", "property": "scale.y", "keys": [[0, 0.35], [1.65, 0.02]]},
                {"target": "Heap", "property": "material._FinLength",
                 "keys": [[0, 1], [1.65, 0.3]]}]}]}
    heap = obj("Heap", components=mesh({"primitive": "sphere", "radius": 1, "segments": 28,
                                        "rings": 10}, ["materials/level-sand-loose"]),
               scale=[1.8, 0.35, 1.8])
    return obj("Dissolve%d" % i, place((0, top_y, 0)), oid="dissolve%d" % i, active=False,
               components=[anim], children=[heap])


def glass_level(n):
    root = Placer(G_SPOUT)
    vessel_place = root.child(G_BASE)
    inside = vessel_place.child(G_BASE)
    bx, by, bz = G_BASE
    floor_y = [by + 0.2, by + 0.2 + G_LAYER]
    block_y = by + 0.1 + G_BLOCK_H / 2
    vessel_children = [
        # Its shadow is the size of its foot, not of its flared top.
        obj("GlassCup", components=mesh(glass_cup(), ["materials/level-glass"]) +
            [shadow(size=[G_RADIUS + 0.9, G_RADIUS + 0.6])]),
        obj("Fillings", children=[filling(i, inside, floor_y[i]) for i in range(2)]),
        obj("Floor0", oid="floor0", tag="Ground",
            components=[{"type": "BoxCollider", "center": [0, 0.1, 0],
                         "size": [2 * G_RADIUS - 0.1, 0.2, 2 * G_RADIUS - 0.1]}]),
        obj("Floor1", inside((0, floor_y[1] - 0.1, 0)), oid="floor1", tag="Ground",
            components=[{"type": "BoxCollider", "enabled": False,
                         "size": [2 * G_RADIUS - 0.1, 0.2, 2 * G_RADIUS - 0.1]}]),
        dissolve(0, inside, floor_y[0] + G_LAYER * 0.8),
        dissolve(1, inside, floor_y[1] + G_LAYER * 0.8),
        # The insides of the two layers ride with the block, so the pieces streak them too.
        obj("PaintedBlock", inside((0, block_y, 0)), oid="paintedBlock",
            components=block_components(renderer_enabled=False, sliceable=False,
                                        box=n == CUBE_LEVEL),
            children=[inside_strip("InsidePaint%d" % i, "insidePaint%d" % i, None,
                                   G_CUBE_W if n == CUBE_LEVEL else 2 * G_BLOCK_R, G_BLOCK_H)
                      for i in range(2)]),
        # Each layer's base colour: the first layer's sphere covers the whole block, the
        # second's lies above, its flat lower edge on the top of the first layer.
        obj("DefaultPainter", inside((0, by + G_PAINTER_Y, -8)), oid="defaultPainter",
            active=False, components=[{"type": "PaintSphere", "radius": PAINT_BAND_RADIUS,
                                       "color": "#FFFFFF", "hardness": 1}]),
    ]
    vessel = obj("Vessel", root(G_BASE), oid="vessel",
                 components=[{"type": "ColliderAligner", "radius": G_RADIUS, "segmentSize": 0.35}],
                 children=vessel_children)
    presser_top = 11.0
    pivot_place = root.child((0, presser_top, 0))
    presser = obj("PresserPivot", root((0, presser_top, 0)), children=[
        obj("Presser", pivot_place((0.7, presser_top, 0)), oid="presserNew",
            components=mesh(composite([
                cylinder(1.15, 0.45, (0, 0.225, 0), 0, segments=36),
                cylinder(1.0, 0.12, (0, 0.51, 0), 1, segments=36),
                cylinder(0.16, 9, (0, 5.0, 0), 1, segments=16)]),
                ["materials/level-metal", "materials/level-metal-dark"]) +
            [audio("sounds/press")])])
    pulse = obj("PulseEffect", root((0, by + 1.8, 0)), oid="pulseEffect",
                components=[{"type": "ParticleSystem", "preset": "dust", "playOnAwake": False,
                             "looping": False}])

    cube = n == CUBE_LEVEL
    block_w = G_CUBE_W if cube else 2 * G_BLOCK_R

    def final_block(position):
        # No paintable texture of its own: it shows the painted block's material, and a blank
        # texture of its own would replace that paint the moment it is first shown.
        if cube:
            return obj("FinalBlock", position, oid="finalBlock", active=False, tag="CubeSlicer",
                       scale=[G_CUBE_W / CUBE_MESH, G_BLOCK_H / CUBE_MESH, G_CUBE_W / CUBE_MESH],
                       components=mesh({"primitive": "box", "size": [CUBE_MESH] * 3},
                                       ["materials/level-sand-painted"]) +
                       [{"type": "BoxCollider", "size": [CUBE_MESH] * 3}, {"type": "CubeSlicer"}])
        return obj("FinalBlock", position, oid="finalBlock", active=False, tag="Cut",
                   scale=1.0 / GLASS_CUT_UNITS,
                   components=block_components(renderer_enabled=True, sliceable=True,
                                               paintable_texture=False, units=GLASS_CUT_UNITS) + [shadow()])

    cut_y = by + 0.15
    cuts = obj_cut_count(n)
    cutting = cut_set(root, n, final_block, (0, cut_y - 0.05 + G_BLOCK_H / 2, 0),
                      block_w, cuts, cut_y, trophy_scale=1.9)
    pm = common_fields(n)
    pm.update({
        "isOneBigSand": False,
        "defaultPainterHeight": round(floor_y[1] - by - G_PAINTER_Y + PAINT_BAND_RADIUS, 4),
        "paintedSliceableMeshFinalScale": [1, 1, 1],
        "katanaClampValue": by + G_BLOCK_H + 2.2,
        "paintedSliceableMesh": "#paintedBlock",
        "finalPaintedSliceableMesh": "#finalBlock",
        "defaultPainter": "#defaultPainter",
        "insidePaintHelper": "#insidePaint0",
        "insidePaintHelper2": "#insidePaint1",
        "presserNew": "#presserNew",
        "pulseEffect": "#pulseEffect",
        "requiredPourAmounts": POUR[n],
        # The presser first comes down to 1 above the top of the layer's loose pieces.
        "pressPointsY": [floor_y[0] + G_LAYER + 1.0, floor_y[1] + G_LAYER + 1.0],
        "presserRadiuses": [0.7, 0.6],
        "presserSensitivity": [1.3, 1.2],
        "floorColliders": ["#floor0", "#floor1"],
        "glassMeshes": ["#filling0", "#filling1"],
        "glassMeshDissolveEffects": ["#dissolve0", "#dissolve1"],
    })
    # The cutting puts the knife at katanaClampValue; its stroke ends below the last cut.
    knife_obj = knife(root, (0, 6.0, 0),
                      down_pos=knife_down_pos(pm["katanaClampValue"], 1.0, cut_y))
    return level_root(G_SPOUT, pm, [vessel, presser, pulse, knife_obj, cutting, cut_manager()])


def obj_cut_count(n):
    return 6 + n % 3  # 6 to 8 cuts


def block_components(renderer_enabled, sliceable, paintable_texture=True, units=1.0, box=False):
    """The block's mesh, modelled at `units` per world unit. A level cut with a slicing cube
    paints a box instead, laid out as the cube's faces are, so the cube can show its paint."""
    if box:
        m = {"primitive": "box", "size": [G_CUBE_W, G_BLOCK_H, G_CUBE_W]}
    else:
        m = {"primitive": "cylinder", "radius": G_BLOCK_R * units, "height": G_BLOCK_H * units,
             "segments": 40}
        if sliceable:
            m["height_segments"] = SLICE_ROWS
    comps = mesh(m, ["materials/level-sand-painted"], renderer_enabled)
    if paintable_texture:
        comps.append(paintable())
    if sliceable:
        # Only the block that is cut is solid: the knife's trigger meets it. The painted block
        # stands inside the vessel while the sand is poured, and a body there would hold the
        # pieces up at its top.
        comps.append({"type": "BoxCollider",
                      "size": [2 * G_BLOCK_R * units, G_BLOCK_H * units, 2 * G_BLOCK_R * units]})
        comps.append({"type": "Sliceable"})
    return comps


# ---- one-big-sand levels ---------------------------------------------------------------------

B_Z = 6.0
B_W, B_D = 5.0, 4.0
# Each layer: bottom, top when landed, top when crushed (the presser starts each crush at
# 3i + 2 and sinks 1.7 with it).
B_LAYERS = [(-1.75, 2.0, 0.3), (0.3, 5.0, 3.3), (3.3, 8.0, 6.3)]
B_FALL = 12.0
# The block is cut in front of the tray, scaled down to the height of every slice; there the
# knife that waits for it can stand below the start panel's title without meeting the landed
# layers (their top is at 8).
B_BLOCK_H = B_LAYERS[2][2] - B_LAYERS[0][0]
B_CUT_SCALE = SLICE_H / B_BLOCK_H
B_CUT_Z = 0.0
B_KNIFE_Y = 4.6


def tray_variants(place, z, inner_w, inner_d, floor_y, height):
    """The vessel's three looks; the level shows one of them."""
    y = floor_y + height / 2
    w, d = inner_w + 0.25, inner_d + 0.25

    def panels(wall, front_share):
        out = []
        for name, size, pos in (
                ("Left", (wall, height, d + 2 * wall), (-(w + wall) / 2, 0, 0)),
                ("Right", (wall, height, d + 2 * wall), ((w + wall) / 2, 0, 0)),
                ("Back", (w, height, wall), (0, 0, (d + wall) / 2)),
                ("Front", (w, height * front_share, wall),
                 (0, -height * (1 - front_share) / 2, -(d + wall) / 2)),
                ("Bottom", (w + 2 * wall, wall, d + 2 * wall), (0, -(height + wall) / 2, 0))):
            out.append(box(size, pos, 0 if name != "Bottom" else 1, radius=min(0.05, wall / 3)))
        return composite(out)

    glass = obj("GlassTray", place((0, y, z)), active=False,
                components=mesh(panels(0.08, 1.0), ["materials/level-glass",
                                                    "materials/level-glass"]))
    wood = obj("WoodCrate", place((0, y, z)), active=False,
               components=mesh(panels(0.22, 0.35), ["materials/level-wood",
                                                    "materials/level-wood-dark"]))
    # A round tub, squeezed front to back to hold the block.
    rose = obj("RoseGlass", place((0, y - 0.1, z)), active=False, scale=[1, 1, 0.82],
               components=mesh({"primitive": "cylinder", "radius": math.hypot(w, d * 1.22) / 2 + 0.05,
                                "height": height + 0.2, "segments": 48, "open_top": True,
                                "wall": 0.08}, ["materials/level-glass-rose"]))
    return [glass, wood, rose]


def skinned_layer(i, place):
    b, tl, tc = B_LAYERS[i]
    h, hc = tl - b, tc - b
    centre = (b + tl) / 2
    rest = [B_W * 0.9, h * 0.8, B_D * 0.9]
    m = {"primitive": "rounded_box", "size": rest, "radius": 0.3, "segments": 2,
         "blend_shapes": [
             {"name": "landed", "scale": [1 / 0.9, 1 / 0.8, 1 / 0.9]},
             {"name": "crushed", "scale": [1 / 0.9, hc / (h * 0.8), 1 / 0.9],
              "offset": [0, -(h - hc) / 2, 0]}]}
    return obj("Layer%d" % i, place((0, centre + B_FALL, B_Z)), oid="layer%d" % i, scale=0.85,
               components=[
                   {"type": "SkinnedMeshRenderer", "mesh": m,
                    "materials": ["materials/level-sand-loose"], "blendShapeWeights": [0, 0]},
                   audio(),
                   {"type": "FlagPart", "targetScale": [1, 1, 1], "destY": centre,
                    "CrushSound": "sounds/crush", "FallSound": "sounds/fall"}])


def one_big_level(n):
    place = Placer()
    bottom, top = B_LAYERS[0][0], B_LAYERS[2][2]
    block_h = top - bottom
    kap = obj("Kap", oid="kap", components=[shadow(spread=1.3)],
              children=tray_variants(place, B_Z, B_W, B_D, bottom, 7.0))
    layers_place = place
    # Modelled in the units it is cut in (BIG_CUT_UNITS per world unit at the cutting scale),
    # and scaled to stand full size in the tray.
    units = B_CUT_SCALE * BIG_CUT_UNITS
    size = [v * units for v in (B_W, block_h, B_D)]
    block = obj("OneBigBlock", place((0, (bottom + top) / 2, B_Z)), oid="oneBig", scale=1.0 / units,
                components=mesh({"primitive": "rounded_box", "size": size, "radius": 0.2 * units,
                                 "segments": 2, "subdivisions": [1, SLICE_ROWS, 1]},
                                ["materials/level-sand-painted"], renderer_enabled=False) +
                # The controller names the cut-face material only for a glass level's block;
                # this block names its own, which the crushing hands the painted inside.
                [paintable(size=512), {"type": "BoxCollider", "size": size},
                 {"type": "Sliceable", "cutFaceMaterial": "materials/sand-cutting-in"}, shadow()],
                tag="Cut")
    inside = inside_strip("InsidePaint", "insidePaint", place((0, (bottom + top) / 2, B_Z)), B_D,
                          block_h)
    layers = obj("Layers", children=[skinned_layer(i, layers_place) for i in range(3)] +
                 [block, inside, unused_filling(place, (0, bottom, B_Z))])
    # Three painters, one per layer band, pass along z through the block and back. The outer
    # two are large spheres far below and above, so that their edge crosses the block flat on
    # the top of its layer; the block itself starts in the middle layer's colour, and the
    # middle painter lays that band on the inside strip (its edge meets the others' there).
    # They start switched off and paint only while they pass, once they have their colours.
    sweep_z = B_Z + 15
    mid = (B_LAYERS[1][0] + B_LAYERS[1][2]) / 2
    bands = [(B_LAYERS[0][2] - PAINT_BAND_RADIUS, PAINT_BAND_RADIUS),
             (mid, (B_LAYERS[1][2] - B_LAYERS[1][0]) / 2),
             (B_LAYERS[2][0] + PAINT_BAND_RADIUS, PAINT_BAND_RADIUS)]
    painters_place = place.child((0, 0, sweep_z))
    painters = obj("DefaultPainters", place((0, 0, sweep_z)), oid="defaultPaintersOneBig",
                   children=[obj("Painter%d" % i, painters_place((0, y, sweep_z)),
                                 components=[{"type": "PaintSphere", "enabled": False,
                                              "radius": r, "color": "#FFFFFF", "hardness": 1}])
                             for i, (y, r) in enumerate(bands)])
    presser = obj("Presser", place((0, 23, B_Z)), oid="presser",
                  components=mesh(composite([
                      box((B_W + 0.1, 0.9, B_D + 0.1), (0, 0.45, 0), 0, radius=0.2),
                      box((B_W - 0.6, 0.3, B_D - 0.6), (0, 1.05, 0), 1, radius=0.1),
                      cylinder(0.25, 12, (0, 7.2, 0), 2, segments=16)]),
                      ["materials/level-wood", "materials/level-wood-dark",
                       "materials/level-metal-dark"]) + [audio("sounds/press")])
    scale = B_CUT_SCALE
    cut_y = 0.05
    centre_y = cut_y - 0.05 + block_h * scale / 2
    cutting = cut_set(place, n, None, (0, centre_y, B_CUT_Z), B_W * scale, 6, cut_y, start_x=20,
                      trophy_scale=4 * scale)
    pm = common_fields(n)
    pm.update({
        "isOneBigSand": True,
        "oneBigSliceableFinalScale": [1.0 / BIG_CUT_UNITS] * 3,
        "oneBigSliceable": "#oneBig",
        "defaultPaintersOneBig": "#defaultPaintersOneBig",
        "insidePaintHelper": "#insidePaint",
        "flagParts": ["#layer0", "#layer1", "#layer2"],
        "presser": "#presser",
        "kap": "#kap",
        "glassMeshes": ["#unusedFilling"],
    })
    # Nothing moves this knife: it waits where it cuts, its edge above the block's top.
    knife_obj = knife(place, (0, B_KNIFE_Y, B_CUT_Z),
                      down_pos=knife_down_pos(B_KNIFE_Y, 1.0, cut_y))
    return level_root((0, 0, 0), pm, [kap, layers, painters, presser, knife_obj, cutting,
                                      cut_manager()])


def unused_filling(place, world):
    """Every kind of level names a vessel filling; this kind pours nothing, so it stays off."""
    return obj("UnusedFilling", place(world), oid="unusedFilling", active=False,
               components=[{"type": "SkinnedMeshRenderer", "enabled": False,
                            "mesh": {"primitive": "cylinder", "radius": 0.5, "height": 0.1,
                                     "blend_shapes": [{"name": "fill", "scale": [1, 10, 1]}]},
                            "materials": ["materials/level-sand-painted"]},
                           paintable(size=16), {"type": "GlassMesh"}])


# ---- shattering levels -----------------------------------------------------------------------

S_Z = 10.0
S_W, S_D = 5.0, 4.0
S_STEP = 2.4  # the presser's step per layer
# A layer waits this far above its place, out of view and under the resting presser, until its
# colour is picked; then it drops in (FlagPart.StartFallingOld).
S_WAIT = 16.0


def s_layer_span(i):
    """Layer i stands from the top of the pressed layer under it (2.4 i - 2.75) to the
    presser's first stop (2.4 i + 0.65)."""
    return S_STEP * i - 2.75, S_STEP * i + 0.65


def s_pressed_span(i):
    """Pressed flat, it lies under the presser's second stop, on the pressed layer below: the
    pressed layers stack without gaps."""
    return S_STEP * i - 2.75, S_STEP * i - 0.35


def layer_material(n, i):
    return "materials/level-%d-layer-%d" % (n, i)


def plain_layer(n, i, place):
    lo, hi = s_layer_span(i)
    origin_y = S_STEP * i - 0.96  # the rest height the fall ends at
    centre = (lo + hi) / 2 - origin_y
    # Hidden until its colour is picked, so that the presser, on its way down to a lower layer,
    # never passes through it.
    return obj("Layer%d" % i, place((0, origin_y + S_WAIT, S_Z)), oid="layer%d" % i, active=False,
               components=mesh(composite([box((S_W, hi - lo, S_D), (0, centre, 0), radius=0.18)]),
                               [layer_material(n, i)]) +
               [audio(), {"type": "FlagPart", "pressedSubstance": "#pressed%d" % i,
                          "pressedMeshRenderer": "#pressed%d" % i,
                          "CrushSound": "sounds/crush", "FallSound": "sounds/fall"}])


def pressed_substance(n, i, place):
    # The press moves it to (0, 2.4 i - 1.5, 10) and scales it to (1.35, 0.75, 0.6): its mesh
    # is sized so that it then fills the pressed span across the whole vessel.
    lo, hi = s_pressed_span(i)
    final_y = S_STEP * i - 1.5
    sx, sy, sz = 1.35, 0.75, 0.6
    size = [S_W / sx, (hi - lo) / sy, S_D / sz]
    centre = ((lo + hi) / 2 - final_y) / sy
    return obj("Pressed%d" % i, place((0, final_y + 1.0, S_Z)), oid="pressed%d" % i, active=False,
               components=mesh(composite([box(size, (0, centre, 0), radius=0.1)]),
                               [layer_material(n, i)]))


def hash01(*values):
    """A fixed pseudo-random number in [0, 1) from integers, the same on every run."""
    h = 2166136261
    for v in values:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 1274126177) & 0xFFFFFFFF
    return (h & 0xFFFFFF) / float(0x1000000)


# ---- shards: the pressed layer broken into Voronoi cells ---------------------------------------

SHARD_GRID = (4, 3)   # seeds across x and z, each jittered inside its cell
SHARD_CRACK = 0.16    # the gap between two neighbouring shards
SHARD_WELD = 0.05     # corners nearer each other than this are one


def solve3(planes):
    """The point where three planes (n, d) with n . x = d meet, or None when they do not."""
    (a, da), (b, db), (c, dc) = planes
    bc, ca, ab = cross(b, c), cross(c, a), cross(a, b)
    det = sum(a[k] * bc[k] for k in range(3))
    if abs(det) < 1e-9:
        return None
    return tuple((da * bc[k] + db * ca[k] + dc * ab[k]) / det for k in range(3))


def convex_cell(planes):
    """The solid {x : n . x <= d for every plane (n, d)}: its corners (every point where three
    planes meet that no plane cuts away) and its faces (the corners on each plane, in order
    round it). Corners nearer each other than SHARD_WELD are welded into one, so that no
    shard has a sliver of a face; faces left without area fall away."""
    corners, on = [], []
    count = len(planes)
    for i in range(count):
        for j in range(i + 1, count):
            for k in range(j + 1, count):
                p = solve3([planes[i], planes[j], planes[k]])
                if p is None or any(sum(n[m] * p[m] for m in range(3)) > d + 1e-9
                                    for n, d in planes):
                    continue
                found = next((c for c, q in enumerate(corners) if math.dist(p, q) < SHARD_WELD),
                             None)
                if found is None:
                    corners.append(p)
                    on.append(set())
                    found = len(corners) - 1
                on[found].update((i, j, k))
    faces = []
    for plane, (normal, _) in enumerate(planes):
        ring = [c for c in range(len(corners)) if plane in on[c]]
        if len(ring) < 3:
            continue
        middle = [sum(corners[c][m] for c in ring) / len(ring) for m in range(3)]
        helper = (0, 1, 0) if abs(normal[1]) < 0.9 else (1, 0, 0)
        u = cross(helper, normal)
        v = cross(normal, u)

        def angle(c):
            d = [corners[c][m] - middle[m] for m in range(3)]
            return math.atan2(sum(d[m] * v[m] for m in range(3)), sum(d[m] * u[m] for m in range(3)))

        ring.sort(key=angle)
        area = [0.0, 0.0, 0.0]
        for a_, b_ in zip(ring, ring[1:] + ring[:1]):
            area = [area[m] + cross(corners[a_], corners[b_])[m] for m in range(3)]
        if math.sqrt(sum(x * x for x in area)) > 1e-6:
            faces.append(ring)
    return corners, faces


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def shards(n, i, lo, hi):
    """The pieces of pressed layer i: the slab [-W/2, W/2] x [lo, hi] x [-D/2, D/2] (about
    z = 0) split into the Voronoi cells of jittered seeds, every crack between two cells the
    same width. Seeds at a little different heights tilt the cracks, so that the pieces are
    irregular wedges rather than a grid of bricks. Each comes back as (centre, corners about
    it, faces)."""
    nx, nz = SHARD_GRID
    seeds = []
    for ix in range(nx):
        for iz in range(nz):
            jx, jy, jz = (hash01(n, i, ix, iz, axis) for axis in range(3))
            seeds.append(((ix + 0.15 + 0.7 * jx) / nx * S_W - S_W / 2,
                          lo + (0.35 + 0.3 * jy) * (hi - lo),
                          (iz + 0.15 + 0.7 * jz) / nz * S_D - S_D / 2))
    slab = [((1, 0, 0), S_W / 2), ((-1, 0, 0), S_W / 2), ((0, 1, 0), hi), ((0, -1, 0), -lo),
            ((0, 0, 1), S_D / 2), ((0, 0, -1), S_D / 2)]
    out = []
    for s in seeds:
        planes = list(slab)
        for t in seeds:
            if t is s:
                continue
            gap = [t[k] - s[k] for k in range(3)]
            length = math.sqrt(sum(g * g for g in gap))
            normal = tuple(g / length for g in gap)
            middle = [(s[k] + t[k]) / 2 for k in range(3)]
            planes.append((normal, sum(normal[k] * middle[k] for k in range(3)) - SHARD_CRACK / 2))
        corners, faces = convex_cell(planes)
        used = sorted({c for f in faces for c in f})
        index = {c: k for k, c in enumerate(used)}
        centre = [round(sum(corners[c][k] for c in used) / len(used), 4) for k in range(3)]
        out.append((centre, [[round(corners[c][k] - centre[k], 4) for k in range(3)] for c in used],
                    [[index[c] for c in f] for f in faces]))
    return out


def fractured_group(n, i, place):
    lo, hi = s_pressed_span(i)
    pieces = []
    group_place = place.child((0, 0, S_Z))
    for index, (centre, corners, faces) in enumerate(shards(n, i, lo, hi)):
        low = [min(c[k] for c in corners) for k in range(3)]
        high = [max(c[k] for c in corners) for k in range(3)]
        size = [round(high[k] - low[k], 4) for k in range(3)]
        middle = [round((high[k] + low[k]) / 2, 4) for k in range(3)]
        # Each shard a little askew, so that its faces catch the light unlike its neighbours'.
        tilt = [round((hash01(n, i, index, axis) - 0.5) * spread, 2)
                for axis, spread in ((7, 5), (8, 18), (9, 5))]
        pieces.append(obj("Piece %d" % index,
                          group_place((centre[0], centre[1], S_Z + centre[2])),
                          tag="FracturedSubstance", rotation=tilt,
                          components=mesh({"primitive": "polyhedron", "points": corners,
                                           "faces": faces}, [layer_material(n, i)]) +
                          [{"type": "BoxCollider", "isTrigger": True, "size": size,
                            "center": middle},
                           {"type": "RigidBody", "isKinematic": True, "mass": 0.5}]))
    return obj("Fractured%d" % i, active=False, children=pieces)


def core_bands(n, shatter_place):
    """The inside of the block the laser lays bare: one band per layer, in that layer's place
    and (once it is pressed) its material, a little inside the shards."""
    bands = []
    for i in range(3):
        lo, hi = s_pressed_span(i)
        bands.append(obj("Band%d" % i, shatter_place((0, (lo + hi) / 2, S_Z)),
                         components=mesh({"primitive": "box", "size": [S_W - 1.4, hi - lo, S_D - 1.2]},
                                         [layer_material(n, i)])))
    return obj("Core", children=bands)


def shattering_level(n):
    place = Placer()
    floor_y = s_layer_span(0)[0]
    kap = obj("Kap", oid="kap", components=[shadow(spread=1.3)],
              children=tray_variants(place, S_Z, S_W, S_D, floor_y, 8.6))
    layers = obj("Layers", children=[plain_layer(n, i, place) for i in range(3)] +
                 [pressed_substance(n, i, place) for i in range(3)] +
                 [unused_filling(place, (0, floor_y, S_Z))])
    centre_y = (s_pressed_span(0)[0] + s_pressed_span(2)[1]) / 2
    frac_place = place.child((0, 0, S_Z))
    shatter_place = frac_place.child((0, centre_y, S_Z))
    object_bottom = -0.6
    shatter = obj("ShatterGroup", frac_place((0, centre_y, S_Z)), active=False, children=[
        core_bands(n, shatter_place),
        trophy(n, name="RevealedObject", oid="finalObject",
               position=shatter_place((0, object_bottom, S_Z)), scale=3.0, active=True,
               materials=lambda mats: ["materials/shattered-object-%d" % j if j < 3
                                       else mat_path(m) for j, m in enumerate(mats)])])
    # The block's own shadow, once the vessel has gone: it measures what is left of the block
    # (a piece the laser knocks away leaves the group) and lies on the ground.
    fractured = obj("FracturedSubstance", place((0, 0, S_Z)), oid="fracturedSubstance",
                    components=[shadow(spread=1.3, ground=floor_y, fade=3.0)],
                    children=[fractured_group(n, i, place) for i in range(3)] + [shatter])
    presser = obj("Presser", place((0, 23, S_Z)), oid="presser",
                  components=mesh(composite([
                      box((S_W + 0.2, 0.8, S_D + 0.2), (0, 0.4, 0), 0, radius=0.15),
                      cylinder(0.3, 14, (0, 7.8, 0), 1, segments=16)]),
                      ["materials/level-metal", "materials/level-metal-dark"]) +
                  [audio("sounds/press")])
    # The laser zigzags down through the block, front to back and side to side.
    path = [[-3.2, 4.6, S_Z - 1.0], [3.2, 3.2, S_Z + 0.6], [-3.2, 1.8, S_Z - 0.6],
            [3.2, 0.4, S_Z + 0.8], [-3.2, -1.0, S_Z - 0.4], [3.2, -2.2, S_Z]]
    laser_path = obj("LaserPath", oid="laserPath",
                     components=[{"type": "Spline", "mode": "catmull_rom", "points": path}])
    # The follower faces along the path (+z forward): the impact volume reaches across the
    # block's depth to the side (x) and over the height between two passes (y), so each pass
    # knocks out the pieces it crosses. The level controller starts the follower and listens
    # for the end of the path.
    laser = obj("Laser", place(path[0]), oid="laser", active=False,
                components=[{"type": "SplineFollower", "spline": "#laserPath",
                             "speed": round(catmull_rom_length(path) / LASER_SECONDS, 2),
                             "follow": False, "orient": True},
                            {"type": "BoxCollider", "isTrigger": True, "size": [6.0, 2.2, 1.0]},
                            {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                            {"type": "LaserImpact"}],
                children=[
                    obj("Beam", components=mesh({"primitive": "cylinder", "radius": 0.05,
                                                 "height": 14}, ["materials/level-laser"]),
                        position=[0, 7, 0]),
                    obj("Spot", components=mesh({"primitive": "sphere", "radius": 0.22},
                                                ["materials/level-laser"])),
                    obj("Glow", components=mesh({"primitive": "sphere", "radius": 0.5},
                                                ["materials/level-laser-glow"]))])
    # Three small objects the laser frees, each to be put in its place by the revealed object.
    # The camera then stands at (0, 1.9, 1.3): at their depth it sees x within about 1.6, and
    # below y = -0.1 the colour panel covers the view. Each place starts more than the
    # snapping distance from its object.
    gems = [("Gem", {"primitive": "sphere", "radius": 0.35}, (-1.05, 0.05, S_Z - 1.6),
             (-1.1, 2.0, S_Z - 1.6)),
            ("Block", {"primitive": "rounded_box", "size": [0.6, 0.6, 0.6], "radius": 0.12},
             (0, 0.0, S_Z - 2.0), (0, 1.75, S_Z - 2.4)),
            ("Ring", {"primitive": "torus", "radius": 0.3, "tube": 0.12}, (1.05, 0.05, S_Z - 1.6),
             (1.1, 2.0, S_Z - 1.6))]
    draggables = obj("DraggableObjects", oid="draggableObjects", active=False, children=[
        obj(name, place(pos), rotation=[90, 0, 0] if name == "Ring" else None,
            components=mesh(m, ["materials/shattered-object-%d" % j]) +
            [{"type": "BoxCollider", "size": [0.8, 0.8, 0.8]},
             {"type": "DraggableObject", "dragPlace": "#place-%d" % (j + 1),
              "requiredDistance": 1.5}])
        for j, (name, m, pos, _) in enumerate(gems)])
    # The places show a faint outline of what goes there; they appear once the laser is done.
    places = obj("DragPlaces", children=[
        obj("Place%d" % (j + 1), place(spot), oid="place-%d" % (j + 1), active=False,
            rotation=[90, 0, 0] if name == "Ring" else None, scale=1.1,
            components=mesh(m, ["materials/level-drag-place"]))
        for j, (name, m, _, spot) in enumerate(gems)])
    ground = obj("Ground", place((0, floor_y - 0.3, S_Z)), tag="Ground",
                 components=[{"type": "BoxCollider", "size": [40, 0.5, 40]}])
    cut_y = 0.05
    # A shattering level ends before any cutting; its cutting set stays out of the way.
    cutting = cut_set(place, n, None, (0, 2.0, S_Z), 4.0, 6, cut_y, start_x=20, trophy_scale=2.4,
                      trophy_id="cutTrophy")
    pm = common_fields(n)
    pm.update({
        "isOneBigSand": False,
        "flagParts": ["#layer0", "#layer1", "#layer2"],
        "fracturedSubstance": "#fracturedSubstance",
        "presser": "#presser",
        "totalProcessAmount": 3,
        "canBeProcessed": True,
        "laser": "#laser",
        "kap": "#kap",
        "draggableObjects": "#draggableObjects",
        "shatteredObjectMaterials": ["materials/shattered-object-%d" % j for j in range(3)],
        "glassMeshes": ["#unusedFilling"],
    })
    knife_obj = knife(place, (0, 6.5, S_Z), scale=1.2)
    return level_root((0, 0, 0), pm, [kap, layers, fractured, presser, laser_path, laser,
                                      draggables, places, ground, knife_obj, cutting])


LASER_SECONDS = 5.0  # the laser's run along its path


def catmull_rom_length(points, steps=64):
    """Length of the open Catmull-Rom path through `points`, its ends continued straight (as
    the spline draws it)."""
    n = len(points)

    def at(i):
        if i < 0:
            return [2 * a - b for a, b in zip(points[0], points[1])]
        if i >= n:
            return [2 * a - b for a, b in zip(points[-1], points[-2])]
        return points[i]

    def point(seg, t):
        p0, p1, p2, p3 = at(seg - 1), at(seg), at(seg + 1), at(seg + 2)
        return [0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t +
                       (3 * b - a - 3 * c + d) * t ** 3) for a, b, c, d in zip(p0, p1, p2, p3)]

    total = 0.0
    for seg in range(n - 1):
        prev = point(seg, 0.0)
        for k in range(1, steps + 1):
            cur = point(seg, k / steps)
            total += math.dist(prev, cur)
            prev = cur
    return total


def shattering_materials(n):
    out = {}
    for i, color in enumerate(PALETTES[n]):
        out[layer_material(n, i)] = sand(base=color, ambient=shade(color, 0.55), fin=1.0)
    return out


# ---- the controller --------------------------------------------------------------------------


def common_fields(n):
    colors = PALETTES[n]
    return {
        "type": "PlayerManager",
        "sliceRayPoint": "#sliceRayPoint",
        "realCameraTarget": "#realCameraTarget",
        "activeKnifeIndex": KNIFE[n],
        "katanaAS": "#knife",
        "katanaChildAS": KNIFE_HOLDER,
        # The finished object floats in front of the camera, facing it.
        "lastObjectPos": [0, -0.35, 5.5],
        "lastObjectEuler": [0, 0, 0],
        "lastCutPoint": "#lastCutPos",
        "cutPoints": "#cutPoints",
        "finalObject": "#finalObject",
        "finalObjects": "#finalObjects",
        "cutObjects": "#cutObjects",
        "cameraCutTarget": "#cameraCutTarget",
        "requiredColors": REQUIRED[n],
        "colors": [c for c in colors],
        "lastObjectColors": [lighten(c, 0.12) for c in colors],
        "substances": [substance(c) for c in colors],
        "finalObjectImage": SPRITES.get(n, "sprites/trophy"),
        **({"showStageHints": True} if n in TEACHING else {}),
    }


def level_root(origin, pm, children):
    return obj("Level", list(origin), oid="level", components=[pm], children=children)


def level_file(n):
    kind = KINDS[n]
    if kind == GLASS:
        return glass_level(n)
    if kind == ONE_BIG:
        return one_big_level(n)
    return shattering_level(n)


# ---- writing ---------------------------------------------------------------------------------


def files():
    out = shared_assets()
    for n in range(1, 11):
        out["levels/level-%d" % n] = level_file(n)
        if KINDS[n] == SHATTER:
            out.update(shattering_materials(n))
    return {path: dumps(tidy(value)) + "\n" for path, value in out.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--content-dir", default=CONTENT)
    args = parser.parse_args()
    return write_files(files(), args.content_dir, args.check, "tools/content/sand-levels/sand_levels.py")


if __name__ == "__main__":
    sys.exit(main())
