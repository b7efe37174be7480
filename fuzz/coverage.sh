#!/usr/bin/env bash
# How much of the engine a corpus reaches: builds the module fuzz target with clang's
# source-based coverage beside its sanitizers, runs every input of the given folders once, and
# prints the line, function and branch coverage of each file under engine/.
#
#   fuzz/coverage.sh CORPUS_FOLDER...
#
# Environment: ZORBU_FUZZ_COVERAGE_BUILD, the build folder (default: build-fuzz-coverage at the
# top of the work tree).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build=${ZORBU_FUZZ_COVERAGE_BUILD:-$top/build-fuzz-coverage}
[ $# -gt 0 ] || { echo "usage: fuzz/coverage.sh CORPUS_FOLDER..." >&2; exit 2; }
for tool in clang++ llvm-profdata llvm-cov; do
  command -v "$tool" >/dev/null || { echo "fuzz/coverage.sh: $tool is needed (apt-get install clang llvm)" >&2; exit 2; }
done

flags="-fprofile-instr-generate -fcoverage-mapping"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORBU_BUILD_FUZZ=ON -DZORBU_BUILD_GUI=OFF -DZORBU_BUILD_TESTS=OFF -DZORBU_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
fi
cmake --build "$build" --target zorbu_module_fuzzer -- --quiet

profiles=$(mktemp -d)
trap 'rm -rf "$profiles"' EXIT
LLVM_PROFILE_FILE="$profiles/%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
  "$build/fuzz/zorbu_module_fuzzer" -runs=0 -max_len=40000 -timeout=30 -rss_limit_mb=4096 "$@" \
  >"$profiles/replay.log" 2>&1 || { tail -n 20 "$profiles/replay.log" >&2; exit 1; }
grep -E '^#[0-9]+ +INITED' "$profiles/replay.log" || true
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
llvm-cov report "$build/fuzz/zorbu_module_fuzzer" -instr-profile="$profiles/merged.profdata" \
  "$top/engine" -show-region-summary=false
