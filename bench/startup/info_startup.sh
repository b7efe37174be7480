#!/usr/bin/env bash
# What `zorbu-cli info` costs from start to exit on a small module, against a plain C++ program
# that reads the same file, measured with hyperfine. The goal: no more than twice the plain one.
#   bench/startup/info_startup.sh [BUILD_DIR [MODULE]]
# BUILD_DIR defaults to build/ beside this script's project, MODULE to the bundled demo song.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$top/build}
module=${2:-$top/res/demo/zorbu-demo.mod}
cli=$build/cli/zorbu-cli
plain=$build/bench/startup/read_whole_file
for program in "$cli" "$plain"; do
  [ -x "$program" ] || { echo "info_startup.sh: $program is not built" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "info_startup.sh: needs hyperfine" >&2; exit 2; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
hyperfine --shell=none --warmup 50 --min-runs 300 --export-json "$results" \
  -n plain "$plain $module" -n "zorbu-cli info" "$cli info $module"

python3 - "$results" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
plain, info = runs["plain"], runs["zorbu-cli info"]
ratio = info["median"] / plain["median"]
print(f"median: plain {plain['median'] * 1e3:.3f} ms, zorbu-cli info {info['median'] * 1e3:.3f} ms, "
      f"ratio {ratio:.2f} (goal: 2.00 at most)")
sys.exit(0 if ratio <= 2.0 else 1)
PY
