#!/usr/bin/env bash
# Takes the README's picture of the editor window: builds the editor, starts it on a virtual
# display of its own with the example bank and no MIDI system, and writes the window as a PNG.
#
#     bash scripts/screenshot.sh [OUT.png] [BUILD-DIR]
#
# OUT.png defaults to docs/screenshot.png, BUILD-DIR to build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
build=${2:-$root/build}

source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}" xvfb xdotool
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target corvanel xwd-to-png >/dev/null

scratch=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display number that no other X server holds; Xvfb keeps its screen in a file under -fbdir.
display=
for number in $(seq 150 250); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  Xvfb ":$number" -screen 0 1024x768x24 -fbdir "$scratch" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$number" ]; then
    display=":$number"
    break
  fi
  xvfb_pid=
done
[ -n "$display" ] || { echo "screenshot.sh: Xvfb found no free display" >&2; exit 1; }
export DISPLAY=$display

# Settings of its own, so that the picture does not show this user's devices or window place.
mkdir -p "$scratch/config"
XDG_CONFIG_HOME="$scratch/config" CORVANEL_MIDI_API=none QT_QPA_PLATFORM=xcb \
  "$build/src/app/corvanel" "$root/examples/factory.cvb" >/dev/null 2>&1 &
editor_pid=$!

window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Corvanel Editor by Quillvane' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$editor_pid" 2>/dev/null || { echo "screenshot.sh: the editor ended" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot.sh: the editor window does not show" >&2; exit 1; }

# The pointer is drawn into the screen, so it goes to a corner outside the window.
xdotool mousemove 1023 767
eval "$(xdotool getwindowgeometry --shell "$window")"

# The window is taken once two pictures in a row are the same, so that it has been painted.
previous=
for attempt in $(seq 50); do
  "$build/tests/e2e/xwd-to-png" "$scratch/Xvfb_screen0" "$scratch/shot$attempt.png" \
    "$X" "$Y" "$WIDTH" "$HEIGHT"
  if [ -n "$previous" ] && cmp -s "$previous" "$scratch/shot$attempt.png"; then
    mkdir -p "$(dirname "$out")"
    cp "$scratch/shot$attempt.png" "$out"
    echo "$out: ${WIDTH}x$HEIGHT"
    exit 0
  fi
  previous=$scratch/shot$attempt.png
  sleep 0.2
done
echo "screenshot.sh: the window does not settle" >&2
exit 1
