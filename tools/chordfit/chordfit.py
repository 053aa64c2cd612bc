#!/usr/bin/env python3
"""Fits the harmony reading's numbers (ImportHarmonyTuning) to the tuning charts.

Reads the tuning charts (tools/chordgen's "tune" set, from one or more folders) with the
chord corpus bench at the Import Midi wizard's Intermediate level, and searches the numbers by
coordinate descent: each number in turn is moved up and down by a step, and a move is kept
where it reads more bars right without more bars of one chord split inside; the step halves
when a pass keeps nothing. The charts are split in two halves by name: the search fits on one
and reports the other, so that a gain that does not carry over shows as noise.

  chordfit.py --bench build/dev/bench/bench_ChordCorpusBench --charts DIR [DIR...]
              [--fit a|b|all] [--start FILE] [--jobs 3] [--passes 3] [--step 0.3] [--out FILE]
              [--guard CMD]
  chordfit.py ... --score FILE      scores the numbers of FILE on both halves, per meter and family

The numbers are written as the bench reads them (KES_CHORD_TUNING): "name value" lines.
With --guard, a move is kept only where the command succeeds on its numbers: a script running
the reading's tests, which read KES_CHORD_TUNING too, keeps every rule they hold and every
chart's floor:
  KES_CHORD_TUNING=$1 ctest --test-dir build/dev -R "ChordExtraction|ChordChartAccuracy|GeneratedChartAccuracy.Wizard" \
      -E TheReadingsNumbers -j3
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

# The numbers searched, with their defaults (ImportHarmonyTuning).
DEFAULTS = collections.OrderedDict([
    ("changeBar", 0.25), ("changeHalf", 0.78), ("changeOther", 1.2), ("changeLastOfThree", 0.65),
    ("changeHalfOfTwo", 0.5), ("revoiced", 0.65), ("struckWhereChanging", 1.25), ("struckElsewhere", 0.5525),
    ("heldOverBarLine", 0.5), ("bassWeight", 2.0), ("walkingBass", 0.98), ("upperTension", 0.07),
    ("upperForeign", 0.8), ("passingTone", 0.3), ("passingTension", 0.1), ("passingForeign", 0.3),
    ("bassFifth", 0.5), ("bassSuspendedFourth", 0.3), ("bassOtherTone", 0.35), ("bassTension", 0.345),
    ("bassForeignStrong", 0.343), ("bassForeignWeak", 0.35), ("unplayedTone", 0.17), ("unplayedStruck", 0.3),
    ("unplayedFifth", 0.10985), ("foreignUnplayed", 0.15), ("echo", 0.7), ("progression", 0.05),
    ("progressionInReading", 0.05), ("progressionLead", 1.0),
    ("seventhsPiece", 0.7), ("faintSeventh", 0.03), ("seventhAgainstThird", 0.3), ("faintRoot", 0.03),
] + [("rarity.%d" % n, r) for n, r in enumerate(
    [0.0, 0.0, 0.06, 0.0728, 0.25, 0.26, 0.014, 0.01547, 0.0338, 0.039, 0.04, 0.24, 0.102, 0.0588, 0.065, 0.08])
    if n >= 2])

LINE = re.compile(r"^wizard-intermediate (\S+) (\S+) (\S+) (\S+) (\d+)/(\d+) unheard-slash \d+ split (\d+)/(\d+)(?: unheard \d+)?$")
SPLIT_WEIGHT = 3  # bars right one split bar more costs


class Result:
    def __init__(self):
        self.right = collections.Counter()
        self.total = collections.Counter()

    def add(self, row, right, total):
        self.right[row] += right
        self.total[row] += total

    def share(self, row):
        return 100.0 * self.right[row] / self.total[row] if self.total[row] else 0.0

    def objective(self):
        return self.right["all"] - SPLIT_WEIGHT * self.right["split"]


def read_numbers(path):
    numbers = collections.OrderedDict(DEFAULTS)
    with open(path) as source:
        for line in source:
            words = line.split()
            if words and not words[0].startswith("#"):
                numbers[words[0]] = float(words[1])
    return numbers


def write_numbers(numbers, path):
    with open(path, "w") as target:
        for name, value in numbers.items():
            target.write("%s %.6g\n" % (name, value))


class Charts:
    """The tuning charts in shards of symlinks, one folder a process, for each half."""

    def __init__(self, folders, jobs, work):
        names = {}
        for folder in folders:
            for entry in sorted(os.listdir(folder)):
                if entry.startswith("tune") and entry.endswith(".chart"):
                    names[entry[:-6]] = os.path.abspath(folder)
        ordered = sorted(names)
        self.halves = {"a": ordered[0::2], "b": ordered[1::2]}
        self.halves["all"] = ordered
        self.shards = {}
        for half, members in self.halves.items():
            self.shards[half] = []
            for j in range(jobs):
                shard = os.path.join(work, "%s%d" % (half, j))
                os.makedirs(shard, exist_ok=True)
                for name in members[j::jobs]:
                    for ext in (".chart", ".mid", ".mma"):
                        source = os.path.join(names[name], name + ext)
                        if os.path.exists(source) and not os.path.exists(os.path.join(shard, name + ext)):
                            os.symlink(source, os.path.join(shard, name + ext))
                self.shards[half].append(shard)


def evaluate(bench, charts, half, numbers, work):
    path = tempfile.NamedTemporaryFile("w", dir=work, suffix=".numbers", delete=False).name
    write_numbers(numbers, path)
    processes = []
    for shard in charts.shards[half]:
        env = dict(os.environ, KES_CHORDGEN_DIR=shard, KES_CHORD_ONLY="tune", KES_CHORD_RUNS="1",
                   KES_CHORD_MISSES="1", KES_CHORD_TUNING=path)
        processes.append(subprocess.Popen(["nice", bench], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE, text=True))
    result = Result()
    for process in processes:
        _, errors = process.communicate()
        if process.returncode != 0:
            sys.exit("the bench failed:\n" + errors[-2000:])
        for line in errors.splitlines():
            match = LINE.match(line)
            if not match:
                continue
            meter, family = match.group(2), match.group(4)
            right, total, split, single = (int(match.group(n)) for n in (5, 6, 7, 8))
            for row in ("all", "meter " + meter, "family " + family):
                result.add(row, right, total)
            result.add("split", split, single)
    os.unlink(path)
    return result


def guarded(guard, numbers, work):
    if not guard:
        return True
    path = os.path.join(work, "guard.numbers")
    write_numbers(numbers, path)
    return subprocess.run([guard, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def summary(result):
    rows = sorted(row for row in result.total if row != "all" and row != "split")
    text = "all %.2f (%d/%d) split %d/%d" % (result.share("all"), result.right["all"], result.total["all"],
                                            result.right["split"], result.total["split"])
    return text + "; " + ", ".join("%s %.1f" % (row.split(" ", 1)[1], result.share(row)) for row in rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--charts", nargs="+", required=True)
    parser.add_argument("--fit", choices=("a", "b", "all"), default="a")
    parser.add_argument("--start")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--passes", type=int, default=3)
    parser.add_argument("--step", type=float, default=0.3)
    parser.add_argument("--only", help="search only these numbers (comma-separated)")
    parser.add_argument("--out", default="chordfit.numbers")
    parser.add_argument("--score")
    parser.add_argument("--guard", help="a command given the numbers' file that must succeed for a move to be kept")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="chordfit")
    charts = Charts(args.charts, args.jobs, work)
    bench = os.path.abspath(args.bench)
    if args.score:
        numbers = read_numbers(args.score)
        for half in ("a", "b", "all"):
            print("%-3s %s" % (half, summary(evaluate(bench, charts, half, numbers, work))), flush=True)
        return
    numbers = read_numbers(args.start) if args.start else collections.OrderedDict(DEFAULTS)
    other = {"a": "b", "b": "a", "all": "all"}[args.fit]
    best = evaluate(bench, charts, args.fit, numbers, work)
    base_split = best.right["split"]
    print("start fit:", summary(best), flush=True)
    print("start other:", summary(evaluate(bench, charts, other, numbers, work)), flush=True)
    names = args.only.split(",") if args.only else list(numbers)
    step = args.step
    for round_ in range(args.passes):
        kept = 0
        for name in names:
            for factor in (1 + step, 1 - step):
                trial = collections.OrderedDict(numbers)
                trial[name] = numbers[name] * factor if numbers[name] != 0 else step * 0.1 * (1 if factor > 1 else -1)
                if trial[name] < 0:
                    continue
                result = evaluate(bench, charts, args.fit, trial, work)
                if result.objective() > best.objective() and result.right["split"] <= base_split \
                        and guarded(args.guard, trial, work):
                    print("  %s %.4g -> %.4g: %s" % (name, numbers[name], trial[name], summary(result)), flush=True)
                    numbers, best = trial, result
                    kept += 1
                    write_numbers(numbers, args.out)
                    break
        print("pass %d step %.3g kept %d: %s" % (round_ + 1, step, kept, summary(best)), flush=True)
        if kept == 0:
            step /= 2
    write_numbers(numbers, args.out)
    print("fit:", summary(best), flush=True)
    print("other:", summary(evaluate(bench, charts, other, numbers, work)), flush=True)


if __name__ == "__main__":
    main()
