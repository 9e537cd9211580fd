#!/usr/bin/python3
"""Times one batch run against one process per model, side by side, with the same N.

Two sets of models, made with bench/make_workload (kept between runs in --work): --small-count
small models (sizes drawn between 6 and 64 KiB, the kinds taken in turn) and --large-count
models of --large-size each. For each set these sides run, --runs times each, their order
turned round from one round to the next:

  batch         quelmor --batch -j N -o OUT MODELS      (the drawings only)
  batch+logs    quelmor --batch -j N --trace --listing -o OUT MODELS
                (the drawings, and each model's trace log and listing: a single run's work)
  xargs         xargs -P N -n 1 quelmor < list          (one process per model, all in one
                working directory: the cheapest way today; their Dbg.txt files clash, which
                costs them nothing in time)
  xargs+dirs    the same, each process started by a two-line sh wrapper in a working
                directory of its own, so that each Dbg.txt and listing is kept (the wrapper's
                sh is one more process start per model: the fair way to get a single run's
                outputs)
  floor         large set only: xargs -P N runs `cat MODEL > /dev/null; cat REF > OUT` per
                model, writing the very bytes of the batch's drawings

Before every timed run the outputs of the last one are removed and the disk is given time to
catch up (sync). A single run writes its drawing beside the model, so the xargs sides leave
their drawings in the models' folder (removed before each run). Peak resident memory of the
batch is GNU time's %M (the process with all its threads). After the timed runs, the batch's
drawings, trace logs and listings are compared byte for byte with the single runs'; a
difference fails the script. Prints a table per set: medians of the wall time and their
ratios, and the median processor time (user and system, children included), which the load of
a shared machine moves much less than the wall time. No time is asserted.

Run with Debian's /usr/bin/python3; needs GNU time (/usr/bin/time) and xargs.
"""

import argparse
import filecmp
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import time

from measure import KINDS, parse_size  # the single-run benchmark beside this file


def make_models(generator, folder, sizes):
    """Model i of `sizes` as folder/mNNNNN.mdl, kinds in turn; kept when already there."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i, size in enumerate(sizes):
        path = os.path.join(folder, f"m{i:05d}.mdl")
        if not os.path.exists(path) or os.path.getsize(path) != size:
            subprocess.run([generator, KINDS[i % len(KINDS)], str(size), str(i + 1),
                            path + ".part"], check=True)
            os.replace(path + ".part", path)
        paths.append(path)
    return paths


def run_timed(argv, cwd, stdout_path, rss_file=None):
    """Wall time and processor time (user and system, of the command and every process it
    waited for) of one command, standard output to a file; with `rss_file`, the command runs
    under GNU time, which writes its peak resident set (KiB) there."""
    if rss_file:
        argv = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv
    start = time.perf_counter()
    with open(stdout_path, "wb") as out, open(os.devnull, "rb") as stdin:
        child = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=out)
        _, wait_status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    status = os.waitstatus_to_exitcode(wait_status)
    if status != 0:
        sys.exit(f"batch_bench: {' '.join(argv[:8])} ... ended with status {status}")
    rss = None
    if rss_file:
        with open(rss_file) as f:
            rss = int(f.read().split()[-1])
    return elapsed, usage.ru_utime + usage.ru_stime, rss


class ModelSet:
    def __init__(self, args, name, sizes):
        self.name = name
        self.base = os.path.join(args.work, name)
        self.models_dir = os.path.join(self.base, "models")
        self.models = make_models(args.generator, self.models_dir, sizes)
        self.input_bytes = sum(sizes)
        self.run = os.path.join(self.base, "run")
        self.list_file = os.path.join(self.base, "list.txt")
        with open(self.list_file, "w") as f:
            f.writelines(m + "\n" for m in self.models)
        # xargs+dirs: pairs of lines, a model's own working directory and the model.
        self.dirs_root = os.path.join(self.run, "dirs")
        self.pairs_file = os.path.join(self.base, "pairs.txt")
        with open(self.pairs_file, "w") as f:
            for m in self.models:
                f.write(os.path.join(self.dirs_root, stem(m)) + "\n" + m + "\n")

    def settle(self):
        shutil.rmtree(self.run, ignore_errors=True)
        for entry in os.listdir(self.models_dir):
            if not entry.endswith(".mdl"):
                os.remove(os.path.join(self.models_dir, entry))
        os.makedirs(self.run)
        os.sync()


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def side_batch(args, s, logs):
    out = os.path.join(s.run, "out")
    argv = [args.converter, "--batch", "-j", str(args.jobs), "-o", out]
    if logs:
        argv += ["--trace", "--listing"]
    return run_timed(argv + [s.models_dir], s.run, os.path.join(s.run, "stdout.txt"),
                     os.path.join(s.base, "rss.txt"))


def side_xargs(args, s):
    return run_timed(["xargs", "-P", str(args.jobs), "-n", "1", "-a", s.list_file,
                      args.converter], s.run, os.path.join(s.run, "stdout.txt"))


def side_xargs_dirs(args, s):
    os.makedirs(s.dirs_root)
    for m in s.models:
        os.mkdir(os.path.join(s.dirs_root, stem(m)))
    return run_timed(["xargs", "-P", str(args.jobs), "-n", "2", "-a", s.pairs_file,
                      args.wrapper], s.run, os.path.join(s.run, "stdout.txt"))


def side_floor(args, s, ref_dir):
    out = os.path.join(s.run, "out")
    os.makedirs(out)
    triples = os.path.join(s.base, "floor.txt")
    with open(triples, "w") as f:
        for m in s.models:
            f.write(f"{m}\n{os.path.join(ref_dir, stem(m) + '.dxf')}\n"
                    f"{os.path.join(out, stem(m) + '.dxf')}\n")
    return run_timed(["xargs", "-P", str(args.jobs), "-n", "3", "-a", triples, "sh", "-c",
                      'cat "$0" >/dev/null && cat "$1" >"$2"'], s.run,
                     os.path.join(s.run, "stdout.txt"))


def check_outputs(s):
    """The batch+logs outputs (in run/out) against the single runs' (xargs+dirs, kept in
    run/dirs/NAME and the models' folder)."""
    out = os.path.join(s.run, "out")
    for m in s.models:
        name = stem(m)
        pairs = [(os.path.join(out, name + ".dxf"), os.path.join(s.models_dir, name + ".dxf")),
                 (os.path.join(out, name + ".Dbg.txt"),
                  os.path.join(s.dirs_root, name, "Dbg.txt")),
                 (os.path.join(out, name + ".listing.txt"),
                  os.path.join(s.dirs_root, name, "stdout.txt"))]
        for mine, single in pairs:
            if not filecmp.cmp(mine, single, shallow=False):
                sys.exit(f"batch_bench: {s.name}: {mine} differs from the single run's {single}")


def measure(args, s):
    # A first batch+logs and xargs+dirs run: the page cache warmed for every side, the outputs
    # compared, and the batch's drawings kept as the floor's reference (in memory, where the
    # floor reads them without touching the disk).
    s.settle()
    side_batch(args, s, True)
    ref_dir = os.path.join(args.ref_parent, f"quelmor-batch-ref-{os.getpid()}-{s.name}")
    shutil.rmtree(ref_dir, ignore_errors=True)
    os.makedirs(ref_dir)
    out = os.path.join(s.run, "out")
    for m in s.models:
        shutil.copy(os.path.join(out, stem(m) + ".dxf"), ref_dir)
    side_xargs_dirs(args, s)
    check_outputs(s)
    output_bytes = sum(os.path.getsize(os.path.join(ref_dir, stem(m) + ".dxf"))
                       for m in s.models)

    sides = {"batch": lambda: side_batch(args, s, False),
             "batch+logs": lambda: side_batch(args, s, True),
             "xargs": lambda: side_xargs(args, s),
             "xargs+dirs": lambda: side_xargs_dirs(args, s)}
    if s.name == "large":
        sides["floor"] = lambda: side_floor(args, s, ref_dir)
    times = {name: [] for name in sides}
    cpu = {name: [] for name in sides}
    rss = []
    try:
        order = list(sides)
        for i in range(args.runs):
            for name in (order if i % 2 == 0 else reversed(order)):
                s.settle()
                elapsed, processor, peak = sides[name]()
                times[name].append(elapsed)
                cpu[name].append(processor)
                if peak is not None:
                    rss.append(peak)
    finally:
        shutil.rmtree(ref_dir, ignore_errors=True)
    medians = {name: statistics.median(t) for name, t in times.items()}
    cpu_medians = {name: statistics.median(t) for name, t in cpu.items()}
    return medians, times, cpu_medians, max(rss), output_bytes


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="build directory with quelmor and bench/make_workload")
    parser.add_argument("--converter", help="converter to time (default: BUILD/quelmor)")
    parser.add_argument("--jobs", "-j", type=int, default=4, help="N: -j N and xargs -P N")
    parser.add_argument("--small-count", type=int, default=2000)
    parser.add_argument("--small-max", default="64K", help="largest small model (from 6K)")
    parser.add_argument("--large-count", type=int, default=16)
    parser.add_argument("--large-size", default="16M")
    parser.add_argument("--sets", default="small,large", help="which sets to measure")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each side")
    parser.add_argument("--seed", type=int, default=1, help="of the small models' sizes")
    parser.add_argument("--work", default="/tmp/quelmor-batch-bench", help="models and outputs")
    parser.add_argument("--ref-parent", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the floor's copy of the drawings is kept (default: /dev/shm)")
    args = parser.parse_args()
    args.converter = os.path.abspath(args.converter or os.path.join(args.build, "quelmor"))
    args.generator = os.path.abspath(os.path.join(args.build, "bench", "make_workload"))
    args.work = os.path.abspath(args.work)
    args.ref_parent = args.ref_parent or args.work
    os.makedirs(args.work, exist_ok=True)
    # The wrapper of xargs+dirs: each single run in a working directory of its own, its
    # listing kept beside its Dbg.txt.
    args.wrapper = os.path.join(args.work, "single-run-in-own-dir")
    with open(args.wrapper, "w") as f:
        f.write(f'#!/bin/sh\ncd "$1" && exec "{args.converter}" "$2" >stdout.txt\n')
    os.chmod(args.wrapper, 0o755)

    rng = random.Random(args.seed)
    small_sizes = [rng.randint(6 << 10, parse_size(args.small_max))
                   for _ in range(args.small_count)]
    chosen = args.sets.split(",")
    sets = []
    if "small" in chosen:
        sets.append(ModelSet(args, "small", small_sizes))
    if "large" in chosen:
        sets.append(ModelSet(args, "large", [parse_size(args.large_size)] * args.large_count))

    print(f"# {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {platform.node()}, "
          f"{os.cpu_count()} CPUs, {args.converter}, N = {args.jobs}, {args.runs} runs each")
    for s in sets:
        medians, times, cpu, rss, output_bytes = measure(args, s)
        print()
        print(f"## {s.name}: {len(s.models)} models, {s.input_bytes / (1 << 20):.1f} MiB in, "
              f"{output_bytes / (1 << 20):.1f} MiB of drawings out")
        print()
        print("| side | median | runs | xargs ÷ side | side ÷ floor | processor time |")
        print("|---|---|---|---|---|---|")
        for name, median in medians.items():
            runs = ", ".join(f"{t:.3f}" for t in times[name])
            vs_xargs = f"{medians['xargs'] / median:.2f}"
            vs_floor = f"{median / medians['floor']:.2f}" if "floor" in medians else "-"
            print(f"| {name} | {median:.3f} s | {runs} | {vs_xargs} | {vs_floor} | "
                  f"{cpu[name]:.3f} s |")
        print()
        print(f"- batch peak RSS (GNU time %M, every batch run): {rss / 1024:.1f} MiB; "
              f"bound N x 8 MiB = {args.jobs * 8} MiB")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
