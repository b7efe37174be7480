#!/usr/bin/env bash
# Takes a picture of the main window playing a module (the bundled demo song unless told
# otherwise) on a virtual X server, so that anyone can look at the window without a desktop.
#
#   tools/screenshot.sh [OUT.png] [MODULE]     (default OUT: ./zorbu-window.png)
#
# ZORBU_BUILD names the build folder (default: build); ZORBU_SHOT_SETTINGS a settings file the
# window starts from (for instance one that shows the pattern view: "[Window]" and "PatternView=1"). Needs xvfb-run, xauth and ImageMagick's
# import; with openbox installed the window gets its title bar and frame in the picture. The window plays on SDL's dummy sound driver unless SDL_AUDIODRIVER says otherwise, and
# its settings go to a scratch folder, so the user's own are never touched.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZORBU_BUILD:-$top/build}
gui="$build/app/zorbu"
out=${1:-$PWD/zorbu-window.png}
song=${2:-$top/res/demo/zorbu-demo.mod}
delay=${ZORBU_SHOT_DELAY:-3}   # seconds of playing before the picture

for tool in xvfb-run xauth import; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (apt-get install xvfb xauth imagemagick)" >&2; exit 2; }
done
[ -x "$gui" ] || { echo "screenshot.sh: no $gui; build first (./setup.sh)" >&2; exit 2; }
[ -f "$song" ] || { echo "screenshot.sh: no module at $song" >&2; exit 2; }
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
if [ -n "${ZORBU_SHOT_SETTINGS:-}" ]; then
  mkdir -p "$scratch/config/zorbu"
  cp "$ZORBU_SHOT_SETTINGS" "$scratch/config/zorbu/zorbu.INI"
fi
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  gui=$1 song=$2 out=$3 delay=$4
  wm=
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 1; fi
  "$gui" "$song" 2>/dev/null & pid=$!
  sleep "$delay"
  import -window root "$out"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ -z "$wm" ] || kill "$wm"
  exit $status
' screenshot "$gui" "$song" "$out" "$delay"
echo "Wrote $out"
