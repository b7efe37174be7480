#!/usr/bin/env bash
# Installs a built package the way a user would, checks what it put in place, and purges it
# again: afterwards nothing of it may be left. Changes the system, so it needs root (or sudo);
# run on a machine where zorbu is not installed otherwise.
#   packaging/check-installed.sh build/zorbu_VERSION_ARCH.deb
set -euo pipefail

deb=${1:?usage: check-installed.sh PACKAGE.deb}
case "$deb" in /*|./*) ;; *) deb=./$deb ;; esac  # apt takes a file only by a path
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@" >/dev/null; }

if dpkg-query -W -f='${Status}' zorbu 2>/dev/null | grep -q 'ok installed'; then
  echo "check-installed: zorbu is installed already; remove it first" >&2
  exit 1
fi
fail() { echo "check-installed: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
apt_get install --no-install-recommends "$deb"
# Whatever happens below, the machine is left as it was found.
trap 'apt_get purge zorbu || true' EXIT
mapfile -t files < <(dpkg-query -L zorbu)

[ "$(command -v zorbu-cli)" = /usr/bin/zorbu-cli ] || fail "zorbu-cli is not on the PATH"
[ "$(zorbu-cli --version)" = "zorbu-cli $version" ] || fail "zorbu-cli --version says '$(zorbu-cli --version)'"
[ "$(zorbu --version)" = "zorbu $version" ] || fail "zorbu --version says '$(zorbu --version)'"
zorbu-cli info /usr/share/zorbu/zorbu-demo.mod | grep -q '^Title:' || fail "zorbu-cli info does not read the demo song"
# The window finds the demo song in the data folder: it opens it, and names it first in the
# recent files it saves when it is closed.
scratch=$(mktemp -d)
mkdir -m 700 "$scratch/run"
env -i PATH="$PATH" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$scratch/audio.raw" zorbu --demo >"$scratch/log" 2>&1 &
window=$!
for _ in $(seq 600); do  # until it plays, at most a minute
  [ -s "$scratch/audio.raw" ] && break
  sleep 0.1
done
kill -TERM "$window"
wait "$window" || fail "zorbu --demo failed: $(cat "$scratch/log")"
grep -qx 'File1=/usr/share/zorbu/zorbu-demo.mod' "$scratch/config/zorbu/zorbu.INI" ||
  fail "zorbu --demo did not open the installed demo song: $(cat "$scratch/log")"
rm -rf "$scratch"
# play runs a program of its own from the libexec folder; its help shows it is found there.
zorbu-cli play --help | grep -q '^Usage: zorbu-cli play' || fail "zorbu-cli play does not find its player"
for page in zorbu zorbu-cli; do
  man -w "$page" >/dev/null || fail "man -w $page finds no manual page"
done
# Ours alone: other packages' metainfo (appstream's own, say) names addresses a machine without
# a network cannot check.
appstreamcli validate /usr/share/metainfo/org.zorbu.Zorbu.metainfo.xml >/dev/null ||
  fail "the installed metainfo does not validate"
grep -q 'audio/x-mod' /usr/share/mime/packages/zorbu.xml || fail "no MIME type installed"
# Completion as an interactive shell gets it: bash-completion loads it by the command's name.
offered=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion zorbu-cli || exit 1
  COMP_WORDS=(zorbu-cli re); COMP_CWORD=1; COMPREPLY=()
  "$(complete -p zorbu-cli | sed -E "s/.*-F ([^ ]+).*/\1/")" zorbu-cli re zorbu-cli
  echo "${COMPREPLY[*]}"')
[ "$offered" = render ] || fail "the installed completion offers '$offered' for 'zorbu-cli re'"

trap - EXIT
apt_get purge zorbu
if dpkg-query -W -f='${Status}' zorbu 2>/dev/null | grep -q 'installed\|config-files'; then
  fail "dpkg still knows zorbu after the purge"
fi
left=()
for f in "${files[@]}"; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  # A folder may stay when another package owns it too (/usr/share/man/man1 and the like).
  if [ -d "$f" ] && [ ! -L "$f" ] && dpkg-query -S "$f" >/dev/null 2>&1; then
    continue
  fi
  left+=("$f")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "Installed, checked and purged $deb: nothing left behind."
