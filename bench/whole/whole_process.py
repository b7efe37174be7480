#!/usr/bin/env python3
"""Whole-process CPU per second of audio: zorbu-cli render against libxmp and libmikmod (through
other_render) over the modules of a folder, each option beside its nearest match in the others.

The runs are interleaved: one module with every player, then the next, the players' order turning
from round to round. CPU is the user and system time of the whole process (start, load and exit
included) over the seconds of sound rendered; a ratio is theirs over ours. A module's figure is
the median over the rounds; each table ends with the median ratio over the modules. "baseline"
runs zorbu-cli with ZORBU_NO_AVX2 set: its loops without AVX2, as on an older processor.

  whole_process.py [--seconds S] [--rounds R] [--build DIR] [--cli ZORBU_CLI] [--only NAME...] FOLDER

--cli runs another zorbu-cli than the build's (an older build's, say) against the same others.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys

# name, zorbu-cli's arguments (or None for the baseline), libxmp's, libmikmod's (None: it has no match)
OPTIONS = [
    ("default", [], [], []),
    ("baseline", None, [], []),
    ("sinc vs spline", ["--interpolation", "sinc"], ["spline"], None),
    ("none vs nearest", ["--interpolation", "none"], ["nearest"], ["nearest"]),
    ("a500 vs Paula mixer", ["--amiga", "a500"], ["amiga"], None),
    ("separation 50", ["--separation", "50"], ["separation", "50"], ["separation", "50"]),
    ("mute 2", ["--mute", "2"], ["mute", "2"], ["mute", "2"]),
]


def cpu(command, env=None):
    """CPU seconds of one run, or None if it failed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--cli", help="the zorbu-cli to measure (default: the build's)")
    parser.add_argument("--only", nargs="*", help="options to run, by name (default: all)")
    a = parser.parse_args()
    cli = a.cli or os.path.join(a.build, "cli", "zorbu-cli")
    other = os.path.join(a.build, "bench", "whole", "other_render")
    for program in (cli, other):
        if not os.access(program, os.X_OK):
            sys.exit(f"build {program} first")
    probe = subprocess.run([other, "libmikmod", os.devnull, "0"], capture_output=True, text=True)
    mikmod = "no library" not in probe.stderr
    files = sorted(os.path.join(a.folder, f) for f in os.listdir(a.folder)
                   if os.path.isfile(os.path.join(a.folder, f)))
    seconds = str(a.seconds)

    for name, ours, xmp, mik in OPTIONS:
        if a.only and name not in a.only:
            continue
        env = None
        if ours is None:
            env = dict(os.environ, ZORBU_NO_AVX2="1")
            ours = []
        players = {"zorbu": ([cli, "render", None, "-o", "-", "--raw", "--loop", "--seconds", seconds] + ours, env)}
        if xmp is not None:
            players["libxmp"] = ([other, "libxmp", None, seconds] + xmp, None)
        if mikmod and mik is not None:
            players["libmikmod"] = ([other, "libmikmod", None, seconds] + mik, None)
        others = [p for p in ("libxmp", "libmikmod") if p in players]
        print(f"\n== {name}: CPU ms per second of audio ({a.seconds:g} s of sound a module, median of {a.rounds})")
        print(f"{'module':40} {'zorbu':>8}" + "".join(f" {p:>9} {'ratio':>6}" for p in others))
        ratios = {p: [] for p in others}
        for f in files:
            times = {p: [] for p in players}
            for r in range(a.rounds):
                order = list(players) if r % 2 == 0 else list(reversed(players))
                for p in order:
                    command, penv = players[p]
                    t = cpu([f if c is None else c for c in command], penv)
                    if t is not None:
                        times[p].append(t)
            per = {p: (statistics.median(v) * 1000 / a.seconds if v else None) for p, v in times.items()}
            line = f"{os.path.basename(f)[:40]:40} " + (f"{per['zorbu']:8.3f}" if per["zorbu"] else f"{'-':>8}")
            for p in others:
                if per[p] and per["zorbu"]:
                    ratio = per[p] / per["zorbu"]
                    ratios[p].append(ratio)
                    line += f" {per[p]:9.3f} {ratio:6.2f}"
                else:
                    line += f" {'-':>9} {'-':>6}"
            print(line, flush=True)
        print(f"{'median ratio':40} {'':8}" + "".join(
            f" {len(ratios[p]):>9} {statistics.median(ratios[p]):6.2f}" if ratios[p] else f" {'':9} {'-':>6}"
            for p in others))


if __name__ == "__main__":
    main()
