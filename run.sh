#!/usr/bin/env bash
# One entry point for players and developers.
#   ./run.sh            set up, build (Release) and start the game
#   ./run.sh test       set up, build and run every test
#   ./run.sh rooms      set up, build and start the room directory (valmora-rooms)
# Extra arguments after the mode are passed to the game (./run.sh -- --autostart).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libsndfile1-dev
  libenet-dev nlohmann-json3-dev libcpp-httplib-dev libtinygltf-dev libstb-dev
  libfreetype-dev librsvg2-dev libgtest-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libegl-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-comfortaa fonts-bebas-neue)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

mode=run
case "${1:-}" in
  run|test|rooms) mode=$1; shift ;;
esac
[ "${1:-}" = "--" ] && shift

case "$mode" in
  test)
    setup
    # shellcheck disable=SC2086  # CI's extra CMake options (.ci/run), split on spaces
    build build ${VALMORA_CMAKE_ARGS:-}
    export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=4
    cd build && ctest --output-on-failure -j "$(nproc)"
    ;;
  run)
    setup
    build build
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec ./build/valmora "$@"
    else
      mkdir -p out
      SDL_AUDIODRIVER=dummy ./build/valmora --offscreen --autostart --noprologue \
        --quit-after=6 --screenshot=out/screenshot.png "$@"
      echo "No display: ran an offscreen demo. Screenshot: $(pwd)/out/screenshot.png"
    fi
    ;;
  rooms)
    setup
    build build
    exec ./build/valmora-rooms "$@"
    ;;
  *)
    echo "usage: ./run.sh [run|test|rooms] [-- arguments]" >&2
    exit 2
    ;;
esac
