# Sourced by the picture tools: makes sure the release sandart is there to play.
#
#     release_game NAME BUILD TOOL...   sets $game; BUILD=1 builds it first; exits when it or
#                                       one of the tools is missing, naming NAME in the message
release_game() {
    local name=$1 build=$2
    shift 2
    game=build/release/src/app/sandart
    if [ "$build" = 1 ]; then
        export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
        export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
        [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
        cmake --build --preset release --target sandart >/dev/null
    fi
    if [ ! -x "$game" ]; then
        echo "$name: $game is missing (build it, or drop --no-build)" >&2
        exit 1
    fi
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: needs $tool" >&2; exit 1; }
    done
}
