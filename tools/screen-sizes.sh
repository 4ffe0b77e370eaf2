#!/usr/bin/env bash
# Takes the same moments at three screen sizes, to check that every screen shows one thing to do
# and that nothing overlaps: docs/screenshots/<W>x<H>/<moment>.png.
#
#     tools/screen-sizes.sh [--out DIR] [--sizes "720x1280 1080x2340 1536x2048"] [--no-build]
#
# Level 1 (glass) and the trophy room and runner after it, level 3 (one-big-sand) and level 4
# (shattering) are played by the autoplay bot in a --fixed-step window of each size under Xvfb.
# Each level is played twice, frame for frame the same: the first run writes a trace, from
# which the moments' frames are read; the second takes the pictures. Level 4 is played a third
# time and failed through the level's test hook, for the failure panel. The 1080x2340 and
# 1536x2048 pictures are written at half size.
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/screenshots
sizes="720x1280 1080x2340 1536x2048"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out="$2"; shift 2 ;;
        --sizes) sizes="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "screen-sizes: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

. tools/release-game.sh
release_game screen-sizes "$build" xvfb-run python3 convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() { # size, level, extra options...
    local size=$1 level=$2
    shift 2
    local data
    data=$(mktemp -d -p "$work")
    xvfb-run -a -s "-screen 0 ${size}x24" "$game" --fixed-step --autoplay --cycles 1 \
        --level "$level" --seed 1 --window-size "$size" --data-dir "$data" "$@" \
        >"$work/run.log" 2>&1 || {
        echo "screen-sizes: level $level at $size did not run:" >&2
        tail -5 "$work/run.log" >&2
        exit 1
    }
}

# Prints "<name> <frame>" for each moment of a level's trace that happened.
moments() { # kind, trace
    python3 - "$1" "$2" <<'EOF'
import json, sys

kind, path = sys.argv[1], sys.argv[2]
events = [json.loads(line) for line in open(path)]
scene = None
for e in events:
    if e["event"] == "scene_loaded":
        scene = e["name"]
    e["scene"] = scene

def first(pred, after=0):
    for e in events:
        if e["frame"] > after and pred(e):
            return e["frame"]
    return None

def sound(clip):
    return lambda e: e["event"] == "sound" and e["clip"] == "sounds/" + clip

def text(part):
    return lambda e: e["event"] == "text" and part in e["text"]

def panel(name, scene_name):
    return lambda e: (e["event"] == "panel" and e["name"] == name and e["shown"]
                      and e["scene"] == scene_name)

def scene_loaded(name):
    return lambda e: e["event"] == "scene_loaded" and e["name"] == name

found = {}
def at(name, frame, offset):
    if frame is None:
        print(f"screen-sizes: {kind}: no moment for {name}", file=sys.stderr)
    else:
        found[name] = frame + offset

press = first(sound("press"))
if kind == "glass":
    at("start-panel", 1, 2)
    at("glass-colour-choice", first(panel("GamePanel", "Level")), 40)
    at("glass-pressing", first(panel("TutorialPanel", "Level")), 1)
    at("glass-cutting", first(text("SWERVE TO SLICE")), 20)
    at("glass-mid-cut", first(sound("cut")), 15)
    at("glass-accuracy", first(text("ACCURATE")), 30)
    at("trophy-room", first(text("DRAG TO PLACE")), 30)
    at("trophy-room-end", first(panel("EndPanel", "TrophyRoom")), 45)
    at("runner-hint", first(scene_loaded("Runner")), 20)
elif kind == "one-big-sand":
    at("one-big-sand-crushing", press, 20)
    at("one-big-sand-cutting", first(text("SWERVE TO SLICE")), 20)
    at("one-big-sand-mid-cut", first(sound("cut")), 15)
else:
    at("shattering-colour-choice", first(panel("GamePanel", "Level")), 40)
    at("shattering-press", press, 60)
    laser = first(sound("laser-loop"))
    at("shattering-laser", laser, -10)
    at("shattering-laser-held", laser, 60)
    at("shattering-placing", first(panel("TutorialPanel", "Level"), laser or 0), 20)
for name, frame in found.items():
    print(name, frame)
EOF
}

# Level 1 plays on through the trophy room and the runner; the others stop after their level.
for size in $sizes; do
    mkdir -p "$out/$size"
    for entry in "1 glass 100000" "3 one-big-sand 3000" "4 shattering 3000"; do
        set -- $entry
        level=$1 kind=$2 frames=$3
        play "$size" "$level" --trace "$work/trace.jsonl" --max-frames "$frames"
        moments "$kind" "$work/trace.jsonl" >"$work/moments"
        [ -s "$work/moments" ] || continue
        frames=$(cut -d' ' -f2 "$work/moments" | paste -sd, -)
        last=$(cut -d' ' -f2 "$work/moments" | sort -n | tail -1)
        play "$size" "$level" --screenshot "$work/shot.png" --at-frame "$frames" \
            --max-frames "$((last + 1))"
        while read -r name frame; do
            if [ "$size" = 720x1280 ]; then
                cp "$work/shot-$frame.png" "$out/$size/$name.png"
            else
                convert "$work/shot-$frame.png" -resize 50% "$out/$size/$name.png"
            fi
            echo "$out/$size/$name.png (frame $frame)"
        done <"$work/moments"
    done
    # The failure panel: a player who places the shards badly fails where the bot would have
    # succeeded, so the level's test hook fails it on the frame before that success.
    play "$size" 4 --trace "$work/trace.jsonl" --max-frames 3000
    won=$(python3 -c 'import json, sys
print(next(e["frame"] for e in map(json.loads, open(sys.argv[1]))
           if e["event"] == "level_end" and e["success"]))' "$work/trace.jsonl")
    echo "f$((won - 1)) call /LevelManager LevelManager.Fail" >"$work/fail.script"
    play "$size" 4 --script "$work/fail.script" --screenshot "$work/failed.png" \
        --at-frame "$((won + 90))" --max-frames "$((won + 91))"
    if [ "$size" = 720x1280 ]; then
        cp "$work/failed.png" "$out/$size/shattering-failed.png"
    else
        convert "$work/failed.png" -resize 50% "$out/$size/shattering-failed.png"
    fi
    echo "$out/$size/shattering-failed.png (frame $((won + 90)))"
done
