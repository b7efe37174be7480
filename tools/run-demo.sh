#!/usr/bin/env bash
# Plays the bundled demo song the best way this machine allows: in the window where there is a
# display, in the terminal where there is a sound device, and otherwise rendered to a WAV file.
set -uo pipefail
build=${1:-"$(dirname "${BASH_SOURCE[0]}")/../build"}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
song="$top/res/demo/zorbu-demo.mod"
gui="$build/app/zorbu"
cli="$build/cli/zorbu-cli"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$gui" ]; then
  exec "$gui" "$song"
fi

# zorbu-cli play exits with 5 when there is no sound device to play on.
"$cli" play "$song"
status=$?
if [ $status -ne 5 ]; then
  exit $status
fi
out="$PWD/zorbu-demo.wav"
"$cli" render "$song" -o "$out" || exit $?
echo "Rendered the demo song to $out instead."
