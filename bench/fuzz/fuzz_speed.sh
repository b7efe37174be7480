#!/usr/bin/env bash
# How fast the module fuzz target runs: one fuzzing process for a while from the seeds our module
# builder makes, reported as executions per second of the processor time it used (user and
# system), so that a busy machine does not count against it. The goal: 1000 or more.
#   bench/fuzz/fuzz_speed.sh [SECONDS [SEED_FOLDER...]]
# SECONDS defaults to 60. The fuzz build is the one fuzz/run.sh makes (ZORBU_FUZZ_BUILD, default
# build-fuzz at the top of the work tree); run fuzz/run.sh 0 first to build it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZORBU_FUZZ_BUILD:-$top/build-fuzz}
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
fuzzer=$build/fuzz/zorbu_module_fuzzer
seeder=$build/fuzz/zorbu_fuzz_seeds
for program in "$fuzzer" "$seeder"; do
  [ -x "$program" ] || { echo "fuzz_speed.sh: $program is not built (run fuzz/run.sh 0)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/corpus"
"$seeder" "$work/seeds" >/dev/null

python3 - "$work" "$seconds" "$fuzzer" "$@" <<'PY'
import re, resource, subprocess, sys
work, seconds, fuzzer, extra = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
with open(f"{work}/log", "w") as log:
    status = subprocess.call([fuzzer, "-seed=1", f"-max_total_time={seconds}", "-max_len=40000", "-timeout=10",
                              "-rss_limit_mb=2048", "-print_final_stats=1", f"-artifact_prefix={work}/",
                              f"{work}/corpus", f"{work}/seeds", *extra], stdout=log, stderr=subprocess.STDOUT)
text = open(f"{work}/log").read()
if status != 0:
    sys.stderr.write(text[-4000:])
    sys.exit(1)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
runs = int(re.search(r"stat::number_of_executed_units:\s*(\d+)", text).group(1))
cov = re.findall(r"cov: (\d+) ft: (\d+)", text)[-1]
rate = runs / (usage.ru_utime + usage.ru_stime)
print(f"{runs} executions in {seconds} s, {usage.ru_utime:.1f} s user + {usage.ru_stime:.1f} s system: "
      f"{rate:.0f} executions per processor second (goal: 1000 or more); cov: {cov[0]} ft: {cov[1]}")
sys.exit(0 if rate >= 1000 else 1)
PY
