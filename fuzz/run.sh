#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer),
# replays every input that ever failed, then fuzzes for a bounded time from seeds made by our
# own module builder. Exits non-zero if any input fails.
#
#   fuzz/run.sh [SECONDS]     fuzz for SECONDS in all (default 60) after the replay; 0 replays
#                             only. The module engine gets most of the time, the settings file,
#                             the desktop entry and the module sources (archives, PowerPacker)
#                             a share each.
#
# Environment:
#   ZORBU_FUZZ_BUILD   build folder (default: build-fuzz at the top of the work tree)
#   ZORBU_FUZZ_JOBS    parallel fuzzing processes (default: the number of cores, at most 8)
#   ZORBU_FUZZ_SEEDS   extra seed folders, separated by ':', for local runs
#
# The growing corpus is kept in fuzz/scratch/ and failing inputs land in fuzz/artifacts/ (neither
# is committed). Once the fault behind a failing input is fixed, the input goes into
# fuzz/regressions/<target>/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
seconds=${1:-60}
build=${ZORBU_FUZZ_BUILD:-$top/build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${ZORBU_FUZZ_JOBS:-$(( cores < 8 ? cores : 8 ))}
work=$here/scratch
artifacts=$here/artifacts

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi

echo "== Building the fuzz targets in $build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORBU_BUILD_FUZZ=ON -DZORBU_BUILD_GUI=OFF -DZORBU_BUILD_TESTS=OFF -DZORBU_BUILD_BENCH=OFF \
    -DZORBU_WERROR=ON >/dev/null
else
  cmake "$build" >/dev/null  # picks up targets added since the last run
fi
targets=(zorbu_module_fuzzer zorbu_fuzz_seeds zorbu_source_fuzzer zorbu_source_seeds)
for optional in zorbu_profile_fuzzer zorbu_desktop_fuzzer; do
  if grep -q "build fuzz/$optional:" "$build/build.ninja"; then
    targets+=("$optional")
  fi
done
cmake --build "$build" --target "${targets[@]}" -- --quiet

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$work" "$artifacts"
failed=0
replayed=0
executions=0

# Every input that ever failed, once each; a target without regressions yet is skipped.
replay() {  # target folder
  local fuzzer=$1 dir=$2
  shopt -s nullglob
  local inputs=("$dir"/*)
  shopt -u nullglob
  [ ${#inputs[@]} -gt 0 ] || return 0
  echo "== Replaying ${#inputs[@]} regression inputs of $(basename "$fuzzer")"
  if "$fuzzer" -runs=1 -timeout=30 -rss_limit_mb=2048 "${inputs[@]}" >"$work/replay.log" 2>&1; then
    replayed=$((replayed + ${#inputs[@]}))
  else
    tail -n 40 "$work/replay.log" >&2
    echo "fuzz/run.sh: a regression input of $(basename "$fuzzer") fails again" >&2
    failed=1
  fi
}

# Fuzzes one target for the given time with several processes sharing one corpus.
fuzz() {  # target seconds corpus seed-folders...
  local fuzzer=$1 secs=$2 corpus=$3
  shift 3
  local name
  name=$(basename "$fuzzer")
  mkdir -p "$corpus" "$work/logs-$name"
  rm -f "$work/logs-$name"/fuzz-*.log
  echo "== Fuzzing $name for ${secs} s with $jobs processes"
  local status=0
  (cd "$work/logs-$name" && "$fuzzer" -jobs="$jobs" -workers="$jobs" -max_total_time="$secs" \
      -max_len=40000 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$corpus" "$@" >"$work/$name.log" 2>&1) || status=$?
  local runs
  runs=$(cat "$work/logs-$name"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}')
  executions=$((executions + runs))
  echo "   $runs executions"
  if [ "$status" -ne 0 ] || compgen -G "$artifacts/$name-*" >/dev/null; then
    grep -h -A 30 -E 'ERROR|broken promise|runtime error|deadly signal' "$work/logs-$name"/fuzz-*.log | head -n 60 >&2 || true
    echo "fuzz/run.sh: $name found failing inputs:" >&2
    ls -1 "$artifacts/$name-"* >&2 2>/dev/null || true
    failed=1
  fi
}

replay "$build/fuzz/zorbu_module_fuzzer" "$here/regressions/module"
replay "$build/fuzz/zorbu_source_fuzzer" "$here/regressions/source"
if [ -x "$build/fuzz/zorbu_profile_fuzzer" ]; then
  replay "$build/fuzz/zorbu_profile_fuzzer" "$here/regressions/profile"
fi
if [ -x "$build/fuzz/zorbu_desktop_fuzzer" ]; then
  replay "$build/fuzz/zorbu_desktop_fuzzer" "$here/regressions/desktop"
fi

if [ "$seconds" -gt 0 ] && [ "$failed" -eq 0 ]; then
  rm -rf "$work/seeds-module"
  mkdir -p "$work/seeds-module"
  "$build/fuzz/zorbu_fuzz_seeds" "$work/seeds-module" >/dev/null
  seeds=("$work/seeds-module")
  [ -d "$here/regressions/module" ] && seeds+=("$here/regressions/module")
  IFS=: read -r -a extra <<<"${ZORBU_FUZZ_SEEDS:-}"
  for d in "${extra[@]}"; do [ -d "$d" ] && seeds+=("$d"); done
  if [ -x "$build/fuzz/zorbu_profile_fuzzer" ]; then
    # Most of the time goes to the module engine, which has far more to explore.
    profile_secs=$(( seconds / 6 > 0 ? seconds / 6 : 1 ))
    # A settings file as the program writes it, with the recent-file list and a foreign section.
    mkdir -p "$work/seeds-profile"
    printf '[Audio]\nQuality=4\nLoop=0\nPath=/home/user/mods\n\n[Window]\nRunMaximized=0\nPosition=10 20 810 620\nToolBar=1\n\n[Recent File List]\nFile1=/home/user/mods/a b.mod\nFile2=\n\n[Settings]\nPreviewPages=0\n\n; kept\n[Other]\nkey=value\n' \
      >"$work/seeds-profile/zorbu.INI"
    profile_seeds=("$work/seeds-profile")
    [ -d "$here/regressions/profile" ] && profile_seeds+=("$here/regressions/profile")
    fuzz "$build/fuzz/zorbu_profile_fuzzer" "$profile_secs" "$work/corpus-profile" "${profile_seeds[@]}"
    seconds=$(( seconds - profile_secs > 0 ? seconds - profile_secs : 1 ))
  fi
  if [ -x "$build/fuzz/zorbu_desktop_fuzzer" ]; then
    # Executable paths: plain, with blanks and with every character the quoting rules treat.
    mkdir -p "$work/seeds-desktop"
    printf '/usr/local/bin/zorbu' >"$work/seeds-desktop/plain"
    printf '/opt/my apps/"zo$r`bu"\\%%f\n\ttab' >"$work/seeds-desktop/quoting"
    desktop_seeds=("$work/seeds-desktop")
    [ -d "$here/regressions/desktop" ] && desktop_seeds+=("$here/regressions/desktop")
    desktop_secs=$(( seconds / 10 > 0 ? seconds / 10 : 1 ))
    fuzz "$build/fuzz/zorbu_desktop_fuzzer" "$desktop_secs" "$work/corpus-desktop" "${desktop_seeds[@]}"
    seconds=$(( seconds - desktop_secs > 0 ? seconds - desktop_secs : 1 ))
  fi
  # Archives and crunched files from our own packer, beside the regressions.
  rm -rf "$work/seeds-source"
  mkdir -p "$work/seeds-source"
  "$build/fuzz/zorbu_source_seeds" "$work/seeds-source"
  source_seeds=("$work/seeds-source")
  [ -d "$here/regressions/source" ] && source_seeds+=("$here/regressions/source")
  source_secs=$(( seconds / 6 > 0 ? seconds / 6 : 1 ))
  fuzz "$build/fuzz/zorbu_source_fuzzer" "$source_secs" "$work/corpus-source" "${source_seeds[@]}"
  seconds=$(( seconds - source_secs > 0 ? seconds - source_secs : 1 ))
  fuzz "$build/fuzz/zorbu_module_fuzzer" "$seconds" "$work/corpus-module" "${seeds[@]}"
fi

if [ "$failed" -ne 0 ]; then
  echo "fuzz/run.sh: FAILED (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzz/run.sh: $replayed regression inputs replayed, $executions fuzzing executions, no failure"
