#!/usr/bin/env python3
"""Writes the trophy room's content: the 24 trophies, their materials, the shelf plate, the
ghost material, the confetti, the collection pictures and the room scene (content/scenes/1).

The room is laid out symmetrically about x = 0: trophies 1-12 on the left half of the shelf,
13-24 on the right, so that mirroring the camera and the spawn point in x shows the other half.
The trophies themselves are designed in trophies.py.

    tools/content/trophy-room/trophy_room.py          rewrite the files
    tools/content/trophy-room/trophy_room.py --check  exit 1 (listing them) when a file differs

Only the standard library is used, so that the check runs wherever the tests run.
"""

import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # the check runs in the source tree; leave no caches there

from shapes import extrusion, union_box
from trophies import TROPHIES, TROPHY_COLORS

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
CONTENT = os.path.join(ROOT, "content")
DND = "_drag-and-drop"

# ---- JSON output ---------------------------------------------------------------------------


def tidy(value):
    """Numbers rounded to 4 places, whole floats written as integers."""
    if isinstance(value, float):
        value = round(value, 4)
        if value == int(value):
            return int(value)
        return value
    if isinstance(value, dict):
        return {k: tidy(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [tidy(v) for v in value]
    return value


def dumps(value, indent=0, width=100):
    """Pretty JSON that keeps short lists and objects on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width).lstrip()
                 for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, width).lstrip() for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


# ---- materials of the room ----------------------------------------------------------------------

ROOM_COLORS = {
    "room-wall": ("#FBE3D6", 0.0), "room-floor": ("#F1CDB8", 0.1), "room-wood": ("#E2B48A", 0.15),
    "room-wood-dark": ("#C98F62", 0.15), "room-back": ("#DCD0F0", 0.05),
    "room-plate": ("#FFF6EA", 0.3), "room-plaque": ("#7A5236", 0.2), "room-rug": ("#BFE6DA", 0.05),
}


def material_file(color, gloss, shader="lit"):
    return {"kind": "material", "shader": shader,
            "properties": {"_Color": color, "_Glossiness": gloss}}


def mat_path(name):
    return DND + "/_materials/" + name


# ---- the trophies' files ------------------------------------------------------------------------


# Level of detail: a trophy is at most this many pixels per unit of its own space on a 1080-wide
# phone (held up in front of the shelf, popped; on the shelf it is under half of it), and each
# round part gets just the segments that keep its outline within half a pixel of the true curve.
# Seeds and eyes a few pixels wide were spheres of 240 triangles, drawn again in every ghost.
PIXELS_PER_UNIT = 200
OUTLINE_ERROR_PX = 0.5
LEAST = {"segments": 6, "rings": 4, "sides": 4}
# A rounded box's segments are steps per 45 degrees of each rounded edge.
LEAST_ROUNDED_BOX = 1


def segments_for(radius, scale=1.0):
    """Segments around a circle of this radius (in trophy units) that it needs on screen."""
    r = radius * scale * PIXELS_PER_UNIT
    if r <= OUTLINE_ERROR_PX:
        return 3
    return math.ceil(math.pi / math.acos(1 - OUTLINE_ERROR_PX / r))


def lightened(part):
    """The part with its segment counts cut to what its size on screen shows; never more than
    the design asks for, so that deliberate facets stay."""
    mesh = dict(part["mesh"])
    scale = max(abs(v) for v in part.get("scale", [1, 1, 1]))
    kind = mesh["primitive"]

    def cut(key, radius, default, share=1.0, least=None):
        want = mesh.get(key, default)
        least = LEAST[key] if least is None else least
        need = max(least, math.ceil(segments_for(radius, scale) * share))
        if need < want:
            mesh[key] = need

    if kind == "sphere":
        r = mesh.get("radius", 0.5)
        # Rings run pole to pole, half a turn.
        cut("segments", r, 24)
        cut("rings", r, 16, 0.5)
    elif kind == "cylinder":
        cut("segments", mesh.get("radius", 0.5), 24)
    elif kind == "torus":
        cut("segments", mesh.get("radius", 0.5) + mesh.get("tube", 0.2), 32)
        cut("sides", mesh.get("tube", 0.2), 16)
    elif kind == "lathe":
        cut("segments", max(p[0] for p in mesh["profile"]), 24)
    elif kind == "rounded_box":
        cut("segments", mesh.get("radius", 0.1), 4, 1 / 8, LEAST_ROUNDED_BOX)
    if mesh == part["mesh"]:
        return part
    return {**part, "mesh": mesh}


def trophy_file(number):
    name, materials, parts = TROPHIES[number - 1]()
    parts = [lightened(p) for p in parts]
    lo, hi = union_box(parts)
    center = [(lo[i] + hi[i]) / 2 for i in range(3)]
    size = [hi[i] - lo[i] for i in range(3)]
    return {
        "name": name,
        "components": [
            {"type": "MeshFilter", "mesh": {"primitive": "composite", "parts": parts}},
            {"type": "MeshRenderer", "materials": [mat_path(m) for m in materials]},
            {"type": "BoxCollider", "center": center, "size": size},
            {"type": "TrophyDraggableObject"},
            # A soft shadow on whatever it stands on: the floor, its plate on the shelf.
            {"type": "BlobShadow", "spread": 1.3, "strength": 0.35},
        ],
    }


# ---- the shelf and the room -----------------------------------------------------------------------

# Place 0 (trophy 1) stands under the point the first level's tutorial hand glides to,
# (-2.45, 1.378, 3.075): the code fixes that point, so the shelf is laid out around it.
COLUMNS = [-2.45, -1.45, -0.45]  # the left half; the right half is mirrored
ROWS = [1.0, 2.05, 3.1, 4.15]    # board tops
PLACE_Z = 3.075
SHELF_FRONT, SHELF_BACK = 2.55, 3.6
SHELF_HALF_WIDTH = 3.05
BOARD = 0.08
SPAWN = (-1.45, 0.0, -1.0)
CAMERA = {"position": [-1.45, 3.4, -9.5], "rotation": [5, 0, 0]}
HAND_START = (-1.3, 0.45, -1.0)  # in front of the trophy, so that the trophy does not hide it
LEVEL_REWARD = 25  # coins for each level won, paid when its trophy is on the shelf
# What the camera keeps whole on screen: the cabinet (its top board overhangs a little) and the
# rugs the trophy waits on, on both sides.
FRAME_MIN = (-(SHELF_HALF_WIDTH + 0.15), -0.05, SPAWN[2] - 0.9)
FRAME_MAX = (SHELF_HALF_WIDTH + 0.15, ROWS[-1] + (ROWS[1] - ROWS[0]) + 0.15, SHELF_BACK)


def place_position(index):
    """Places 0-11 fill the left half row by row from the bottom, 12-23 the right half."""
    side = index // 12
    i = index % 12
    row, col = i // 3, i % 3
    x = COLUMNS[col] if side == 0 else -COLUMNS[2 - col]
    return [x, ROWS[row], PLACE_Z]


def plate_file():
    # The label hangs on the board's front edge, in front of the trophy.
    edge = -(PLACE_Z - SHELF_FRONT)
    return {
        "name": "Plate",
        "children": [
            {"name": "Disc", "transform": {"position": [0, 0.01, 0]},
             "components": [
                 {"type": "MeshFilter", "mesh": {"primitive": "cylinder", "radius": 0.36,
                                                  "height": 0.02, "segments": 28}},
                 {"type": "MeshRenderer", "materials": [mat_path("room-plate")]}]},
            {"name": "Plaque", "transform": {"position": [0, -0.07, edge - 0.012]},
             "components": [
                 # Its rounding is a pixel or two wide: one step per 45 degrees shows it.
                 {"type": "MeshFilter", "mesh": {"primitive": "rounded_box",
                                                  "size": [0.62, 0.15, 0.02], "radius": 0.01,
                                                  "segments": 1}},
                 {"type": "MeshRenderer", "materials": [mat_path("room-plaque")]}],
             "children": [
                 {"name": "Label", "transform": {"position": [0, 0, -0.012], "scale": 1.2},
                  "components": [{"type": "WorldText", "text": "LEVEL", "fontSize": 0.9,
                                  "color": "#FFF3E0"}]}]},
        ],
    }


def solid(name, size, position, material, collider=True):
    components = [{"type": "MeshFilter", "mesh": {"primitive": "box", "size": list(size)}},
                  {"type": "MeshRenderer", "materials": [mat_path(material)]}]
    if collider:
        components.append({"type": "BoxCollider", "size": list(size)})
    return {"name": name, "transform": {"position": list(position)}, "components": components}


def cabinet():
    depth = SHELF_BACK - SHELF_FRONT
    zc = (SHELF_FRONT + SHELF_BACK) / 2
    w = SHELF_HALF_WIDTH * 2
    top = ROWS[-1] + (ROWS[1] - ROWS[0])
    parts = [solid("Plinth", (w, ROWS[0], depth), (0, ROWS[0] / 2, zc), "room-wood-dark")]
    for i, y in enumerate(ROWS[1:], 1):
        parts.append(solid("Board %d" % i, (w, BOARD, depth), (0, y - BOARD / 2, zc), "room-wood"))
    parts.append(solid("Top", (w + 0.1, 0.12, depth + 0.05), (0, top + 0.06, zc - 0.025),
                       "room-wood-dark"))
    height = top - ROWS[0]
    for name, x in (("Left side", -SHELF_HALF_WIDTH), ("Right side", SHELF_HALF_WIDTH),
                    ("Middle", 0.0)):
        width = 0.1 if name != "Middle" else 0.08
        parts.append(solid(name, (width, height, depth), (x, ROWS[0] + height / 2, zc),
                           "room-wood"))
    parts.append(solid("Back", (w, height, 0.06), (0, ROWS[0] + height / 2, SHELF_BACK - 0.03),
                       "room-back"))
    return {"name": "Cabinet", "children": parts}


def hand():
    """A pointing hand whose fingertip is the object's origin; the drawn hand sits a little in
    front of it, so that at the shelf it is not lost inside the cabinet."""
    outline = [(0.0, 0.0), (0.04, -0.012), (0.05, -0.16), (0.09, -0.15), (0.12, -0.17),
               (0.15, -0.16), (0.18, -0.185), (0.215, -0.19), (0.23, -0.23), (0.22, -0.36),
               (0.17, -0.44), (0.07, -0.46), (0.0, -0.41), (-0.09, -0.3), (-0.11, -0.24),
               (-0.07, -0.22), (-0.03, -0.26), (-0.04, -0.012)]
    cx = sum(p[0] for p in outline) / len(outline)
    cy = sum(p[1] for p in outline) / len(outline)
    grow = 1.14
    offset = (0.0, 0.02, -0.62)
    parts = [extrusion(outline, 0.03, offset, 0, bevel=0.008),
             extrusion(outline, 0.02, (offset[0] + cx * (1 - grow), offset[1] + cy * (1 - grow),
                                       offset[2] + 0.02), 1, scale=(grow, grow, 1))]
    return {
        "name": "TutorialHand", "id": "tutorialHand", "active": False,
        "transform": {"position": list(HAND_START), "rotation": [-12, 0, -22]},
        "components": [
            {"type": "MeshFilter", "mesh": {"primitive": "composite", "parts": parts}},
            {"type": "MeshRenderer", "materials": [mat_path("hand"), mat_path("hand-outline")]},
        ],
    }


def rect(anchor, pos, size, pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectLayout", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def room_canvas():
    # Above the shell's canvas, so that the end panel's shade leaves the picture bright.
    return {
        "name": "RoomCanvas",
        "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5,
                        "sortingOrder": 1}],
        "children": [
            {"name": "ProgressPanel", "id": "progressPanel", "active": False,
             "components": [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                            {"type": "CanvasGroup", "blocksRaycasts": False}],
             "children": [
                 {"name": "Card", "components": [
                     rect((0.5, 0.5), (0, 60), (480, 480)),
                     {"type": "Image", "sprite": "sprites/panel", "imageType": "sliced",
                      "color": [1, 1, 1, 0.88], "raycastTarget": False}]},
                 {"name": "Picture", "components": [
                     rect((0.5, 0.5), (0, 60), (390, 390)),
                     {"type": "Image", "sprite": DND + "/_sprites/progress-0",
                      "color": [0.2, 0.16, 0.3, 0.3], "preserveAspect": True,
                      "raycastTarget": False}],
                  "children": [
                      {"name": "Fill", "id": "inProgressImage", "components": [
                          rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                          {"type": "Image", "sprite": DND + "/_sprites/progress-0",
                           "imageType": "filled", "fillMethod": "vertical", "fillOrigin": 0,
                           "fillAmount": 0, "preserveAspect": True, "raycastTarget": False}]}]},
                 {"name": "ProgressText", "id": "progressText", "components": [
                     rect((0.5, 0.5), (0, -250), (900, 120)),
                     {"type": "Text", "text": "0% UNLOCKED", "fontSize": 90, "maxFontSize": 90,
                      "shrinkToFit": True, "raycastTarget": False}]}]},
            {"name": "Instruction", "id": "instruction", "active": False,
             "components": [rect((0.5, 0), (0, 110), (700, 100), pivot=(0.5, 0)),
                            {"type": "Text", "text": "", "fontSize": 90, "maxFontSize": 90,
                             "shrinkToFit": True, "minFontSize": 30,
                             "raycastTarget": False}]},
        ],
    }


def scene_file():
    places = [{"name": "Place %02d" % (i + 1), "transform": {"position": place_position(i)}}
              for i in range(24)]
    return {
        "kind": "scene",
        "name": "TrophyRoom",
        "settings": {"ambientFromSkybox": False, "ambientColor": [0.72, 0.66, 0.7, 1],
                     "ambientIntensity": 0.75},
        "objects": [
            {"name": "Sun", "transform": {"rotation": [40, 30, 0]},
             "components": [{"type": "Light", "color": "#FFF1DC", "intensity": 0.95}]},
            {"name": "RoomCamera", "tag": "MainCamera", "transform": CAMERA,
             "components": [{"type": "Camera", "fieldOfView": 45, "nearClip": 0.3,
                             "farClip": 100, "backgroundColor": ROOM_COLORS["room-wall"][0]},
                            # The whole shelf and the trophy's spot on the floor, clear of
                            # the coins above and the instruction below, on every screen.
                            {"type": "TrophyCameraManager", "frameMin": list(FRAME_MIN),
                             "frameMax": list(FRAME_MAX)}]},
            {"name": "Room", "children": [
                solid("Floor", (24, 1, 20), (0, -0.5, 0), "room-floor"),
                solid("Wall", (24, 14, 1), (0, 6, SHELF_BACK + 0.5), "room-wall")] + [
                    # Where the trophy waits, on either side of the room.
                    {"name": "Rug %s" % side, "transform": {"position": [x, 0.01, SPAWN[2]]},
                     "components": [
                         {"type": "MeshFilter", "mesh": {"primitive": "cylinder", "radius": 0.85,
                                                          "height": 0.02, "segments": 40}},
                         {"type": "MeshRenderer", "materials": [mat_path("room-rug")]}]}
                    for side, x in (("Left", SPAWN[0]), ("Right", -SPAWN[0]))]},
            cabinet(),
            {"name": "Shelf", "components": [{"type": "ShelfController"}], "children": places},
            {"name": "SpawnPoint", "id": "spawnPoint", "transform": {"position": list(SPAWN)}},
            hand(),
            {"template": "prefabs/ui/shell", "name": "Shell",
             # The room has no start: its interface is the in-game panel from the first frame.
             "overrides": {"Canvas:UIManager.showMainPanel": False}},
            {"name": "LevelReward", "id": "levelReward",
             "components": [{"type": "LevelReward", "amount": LEVEL_REWARD}]},
            room_canvas(),
            {"name": "SceneController", "components": [{
                "type": "SceneController", "instruction": "#instruction",
                "tutorialHand": "#tutorialHand",
                "progressSprites": [DND + "/_sprites/progress-%d" % i for i in range(3)],
                "spawnPoint": "#spawnPoint", "endPanel": "/Shell/Canvas/EndPanel",
                "progressPanel": "#progressPanel", "inProgressImage": "#inProgressImage",
                "progressText": "#progressText",
                # The trophy on its shelf: the level is won, and pays its coins.
                "onTrophyPlaced": [{"target": "#levelReward", "method": "Pay", "arg": True}]}]},
        ],
    }


def progress_sprite(shape, color):
    return {"kind": "sprite", "shape": shape, "size": [512, 512], "color": color, "outline": 14,
            "outlineColor": [1, 1, 1, 0.9]}


def confetti_file():
    return {"name": "Confetti", "components": [
        {"type": "ParticleSystem", "preset": "confetti", "startSpeed": [6, 10],
         "startSize": [0.12, 0.22], "radius": 0.3, "coneAngle": 35}]}


# ---- writing --------------------------------------------------------------------------------------


def files():
    out = {}
    for number in range(1, 25):
        out[DND + "/_objects/%d" % number] = trophy_file(number)
    for name, (color, gloss) in sorted({**TROPHY_COLORS, **ROOM_COLORS}.items()):
        out[mat_path(name)] = material_file(color, gloss)
    out[mat_path("hand")] = material_file("#FFFFFF", 0, "unlit")
    out[mat_path("hand-outline")] = material_file("#2B2D42", 0, "unlit")
    out[mat_path("sample-transparent")] = {
        "kind": "material", "shader": "transparent", "transparent": True,
        "properties": {"_Color": [1, 1, 1, 0.2], "_Glossiness": 0.2}}
    out[DND + "/plate"] = plate_file()
    out[DND + "/_particles/confetti"] = confetti_file()
    for i, (shape, color) in enumerate([("heart", "#F2545B"), ("star", "#F7C548"),
                                        ("trophy", "#2EC4B6")]):
        out[DND + "/_sprites/progress-%d" % i] = progress_sprite(shape, color)
    out["scenes/1"] = scene_file()
    return {path: dumps(tidy(value)) + "\n" for path, value in out.items()}


def write_files(files, content_dir, check, tool):
    """Writes the generated files that differ from what is in content_dir; with check, writes
    nothing and fails when any differ. Returns the exit code."""
    stale = []
    for path, text in files.items():
        file = os.path.join(content_dir, path + ".json")
        current = None
        if os.path.exists(file):
            with open(file, encoding="utf-8") as f:
                current = f.read()
        if current == text:
            continue
        if check:
            stale.append(path)
        else:
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("%s: out of date (run %s): %s" % (os.path.basename(tool), tool, ", ".join(stale)),
              file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--content-dir", default=CONTENT)
    args = parser.parse_args()
    return write_files(files(), args.content_dir, args.check, "tools/content/trophy-room/trophy_room.py")


if __name__ == "__main__":
    sys.exit(main())
