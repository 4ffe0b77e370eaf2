#!/usr/bin/env bash
# Takes the README's gallery: --fixed-step screenshots under Xvfb of one level of each kind —
# glass, one-big-sand, shattering — at the moments a player comes for, and a strip of each kind.
#
#     tools/gallery.sh [--out DIR] [--levels "1 3 4"] [--gles] [--no-build]
#
# Each level is played twice by the autoplay bot at a fixed 1/60 s per frame, so both runs are
# the same frame for frame: the first writes a trace, from which the moments' frames are read
# (the first pour, the presses, the first cut, the end panel, ...); the second takes the
# pictures of those frames. A moment whose event never came is reported and left out. The
# pictures go to DIR (default docs/screenshots) as <kind>-<moment>.png, the strips as
# <kind>.png (ImageMagick's montage, when installed).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/screenshots
levels="1 3 4"
build=1
gl_flags=()
while [ $# -gt 0 ]; do
    case "$1" in
        --out) out="$2"; shift 2 ;;
        --levels) levels="$2"; shift 2 ;;
        --gles) gl_flags+=(--gles); shift ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "gallery: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

game=build/release/src/app/sandart
if [ "$build" = 1 ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
    [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
    cmake --build --preset release --target sandart >/dev/null
fi
if [ ! -x "$game" ]; then
    echo "gallery: $game is missing (build it, or drop --no-build)" >&2
    exit 1
fi
for tool in xvfb-run python3; do
    command -v "$tool" >/dev/null || { echo "gallery: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Frames are those of a 720 x 1280 window; a headless run's are not the same.
play() { # level, extra options...
    local level=$1
    shift
    local data
    data=$(mktemp -d -p "$work")
    xvfb-run -a -s '-screen 0 720x1280x24' "$game" --fixed-step --autoplay --level "$level" \
        --seed 1 --data-dir "$data" "${gl_flags[@]}" "$@" >"$work/run.log" 2>&1 || {
        echo "gallery: level $level did not run:" >&2
        tail -5 "$work/run.log" >&2
        exit 1
    }
}

# Reads a trace and prints "<kind> <moment> <frame>" per moment found, and "<kind> last <frame>".
moments() { # trace
    python3 - "$1" <<'EOF'
import json, sys

events = [json.loads(line) for line in open(sys.argv[1])]

def frames(event, **fields):
    return [e["frame"] for e in events
            if e["event"] == event and all(e.get(k) == v for k, v in fields.items())]

def first(event, **fields):
    found = frames(event, **fields)
    return found[0] if found else None

def shift(frame, by):
    return None if frame is None else frame + by

scene0_end = first("scene_loaded", index=1) or 10 ** 9
if first("level_control", call="FinishCurrentProcess") is not None:
    kind = "shattering"
    layer1 = first("level_control", call="FinishCurrentProcess", layer=1)
    shown = {
        # Each layer waits hidden until its colour is picked; the first one drops in.
        "colour-choice": shift(first("level_control", call="FinishCurrentProcess", layer=0), -175),
        # The presser down on the second layer, the first one broken into shards below.
        "pressing": shift(layer1, -95),
        "fractured": shift(first("level_control", call="StartShattering"), -5),
        "laser": shift(first("level_control", call="StartShattering"), 100),
        "end-panel": shift(first("end_panel"), 90),
    }
elif first("level_control", call="CrushOneBig") is not None:
    kind = "one-big-sand"
    falls = [f for f in frames("sound", clip="sounds/fall") if f < scene0_end]
    crushes = frames("level_control", call="CrushOneBig")
    cuts = [f for f in frames("sound", clip="sounds/cut") if f < scene0_end]
    shown = {
        "colour-choice": shift(falls[0] if falls else None, -30),
        "dropping": shift(falls[1] if len(falls) > 1 else None, -12),
        "crushing": shift(crushes[1] if len(crushes) > 1 else None, 60),
        "cutting-position": shift(cuts[0] if cuts else None, -45),
        "mid-cut": shift(cuts[1] if len(cuts) > 1 else None, 20),
        "end-panel": shift(first("end_panel"), 90),
    }
else:
    kind = "glass"
    pours = [f for f in frames("haptic", kind="medium") if f < first("level_control")]
    presses = [f for f in frames("sound", clip="sounds/press") if f < scene0_end]
    cuts = [f for f in frames("sound", clip="sounds/cut") if f < scene0_end]
    shown = {
        "colour-choice": shift(pours[0] if pours else None, 20),
        "pouring": pours[len(pours) * 2 // 3] if pours else None,
        "pressing": presses[4] if len(presses) > 4 else None,
        "cutting-position": shift(cuts[0] if cuts else None, -45),
        "mid-cut": shift(cuts[1] if len(cuts) > 1 else None, 20),
        "end-panel": shift(first("end_panel"), 90),
    }
last = 0
for moment, frame in shown.items():
    if frame is None:
        print("gallery: %s: no %s in the trace" % (kind, moment), file=sys.stderr)
        continue
    print(kind, moment, frame)
    last = max(last, frame)
print(kind, "last", last)
EOF
}

for level in $levels; do
    play "$level" --trace "$work/$level.trace" --max-frames 7000
    moments "$work/$level.trace" >"$work/$level.moments"
    kind=$(awk '{print $1; exit}' "$work/$level.moments")
    last=$(awk '$2 == "last" {print $3}' "$work/$level.moments")
    list=$(awk '$2 != "last" {print $3}' "$work/$level.moments" | paste -sd, -)
    if [ -z "$list" ]; then
        echo "gallery: level $level: no moment found" >&2
        continue
    fi
    play "$level" --screenshot "$work/$level-{frame}.png" --at-frame "$list" --max-frames "$((last + 1))"
    pictures=()
    while read -r k moment frame; do
        [ "$moment" = last ] && continue
        cp "$work/$level-$frame.png" "$out/$k-$moment.png"
        pictures+=("$out/$k-$moment.png")
        echo "$out/$k-$moment.png  (level $level, frame $frame)"
    done <"$work/$level.moments"
    if command -v montage >/dev/null; then
        montage "${pictures[@]}" -tile "${#pictures[@]}x1" -geometry 270x480+4+4 \
            -background '#F4EEF8' "$out/$kind.png"
        echo "$out/$kind.png"
    fi
done
