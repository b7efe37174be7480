#!/usr/bin/env bash
# Sets ZORBU up on Debian: installs the build dependencies that are missing, configures and
# builds. Then, by its first argument:
#   ./setup.sh          set up and build only
#   ./setup.sh run      set up, then play the bundled demo song (window, terminal or WAV file)
#   ./setup.sh test     set up, then run every test (plain and sanitized builds, and the fuzzer)
#   ./setup.sh package  set up, then make the Debian package build/zorbu_VERSION_ARCH.deb from
#                       the same build, and check it with lintian and appstreamcli
set -euo pipefail

caller_dir=$PWD
cd "$(dirname "${BASH_SOURCE[0]}")"
top=$PWD
action=${1:-build}
case "$action" in
  build|run|test|package) ;;
  -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "setup.sh: unknown action '$action' (use run, test, package or nothing)" >&2; exit 2 ;;
esac

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libsdl2-dev libsimpleini-dev libflac-dev libarchive-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev shared-mime-info libglib2.0-bin
  scdoc python3 libadplug-dev
  dbus-daemon dbus-bin
)
case "$action" in
  # The sound server the tests of a lost device run against.
  test) packages+=(clang libclang-rt-14-dev llvm pulseaudio pulseaudio-utils) ;;
  package) packages+=(dpkg-dev file binutils lintian appstream bash-completion man-db) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() {  # dir, cmake options...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    echo "Configuring and building in $dir (a few minutes the first time)"
    cmake -S "$top" -B "$dir" -G Ninja -DZORBU_WERROR=ON "$@" >/dev/null
  fi
  # Quiet when there is nothing to do; on a failure the build runs again to show why.
  if ! cmake --build "$dir" --parallel "$jobs" >"$dir/last-build.log" 2>&1; then
    cmake --build "$dir" --parallel 1
  fi
}

configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$action" in
  run)
    cd "$caller_dir"
    exec "$top/tools/run-demo.sh" "$top/build"
    ;;
  test)
    export CTEST_OUTPUT_ON_FAILURE=1
    echo "== Tests (RelWithDebInfo build)"
    ctest --test-dir build --parallel "$jobs" --timeout 600
    echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    # Built by clang, which the fuzzer needs anyway: it compiles the instrumented tree in about two
    # thirds of gcc's time, and its warnings come on top of gcc's in the plain build.
    configure_and_build build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZORBU_SANITIZE=ON \
      -DZORBU_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-sanitize --parallel "$jobs" --timeout 900
    if [ -x "$top/fuzz/run.sh" ]; then
      echo "== Fuzzing"
      "$top/fuzz/run.sh"
    fi
    ;;
  package)
    echo "== Debian package"
    start=$SECONDS
    rm -f build/zorbu_*.deb
    (cd build && cpack -G DEB >last-package.log 2>&1) || { cat build/last-package.log; exit 1; }
    deb=$(ls build/zorbu_*.deb)
    echo "Made $deb in $((SECONDS - start)) s; checking it with lintian"
    # Errors and warnings fail; the informational notes are shown. A tag that is right to keep
    # gets an override, with its reason, in a file the package installs as
    # /usr/share/lintian/overrides/zorbu (there is none today).
    lintian --fail-on error,warning --display-info "$deb"
    appstreamcli validate --pedantic build/packaging/*.metainfo.xml
    ;;
esac
