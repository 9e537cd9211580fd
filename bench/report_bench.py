#!/usr/bin/python3
"""Times a batch run with --report against the same run without, on many links to one model.

One model of --size (bench/make_workload, kind --kind; kept in --work between runs) and --count
symbolic links to it in one folder, as a user's folder of many large models would be given to
the batch mode (the links cost no disk; every link is converted anew). These sides run --runs
times each, their order turned round from one round to the next:

  plain    quelmor --batch -q -j N -o OUT FOLDER
  report   quelmor --batch -q -j N -o OUT --report OUT.json FOLDER

Before every run the outputs of the last one are removed and the disk is given time to catch up
(sync). Peak resident memory is GNU time's %M (the process with all its threads). After the
timed runs the report of the last one is read back as JSON and its models counted; a report
that does not parse or lacks a model fails the script. Prints the median wall time of each side,
their ratio, and each side's largest peak resident memory. No time or size is asserted.

Run with Debian's /usr/bin/python3; needs GNU time (/usr/bin/time).
"""

import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

from measure import KINDS, parse_size  # the single-run benchmark beside this file


def run(argv, rss_file):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv,
                                stdin=subprocess.DEVNULL, stdout=null).returncode
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"report_bench: {' '.join(argv)} ended with status {status}")
    with open(rss_file) as f:
        return elapsed, int(f.read().split()[-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--converter", help="converter to time (default: BUILD/quelmor)")
    parser.add_argument("--kind", default="dense", choices=KINDS)
    parser.add_argument("--size", default="16M", help="of the one model")
    parser.add_argument("--count", type=int, default=64, help="links to it")
    parser.add_argument("--jobs", "-j", type=int, default=4)
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each side")
    parser.add_argument("--work", default="/tmp/quelmor-report-bench")
    args = parser.parse_args()
    converter = os.path.abspath(args.converter or os.path.join(args.build, "quelmor"))
    generator = os.path.abspath(os.path.join(args.build, "bench", "make_workload"))
    work = os.path.abspath(args.work)
    models = os.path.join(work, "models")
    os.makedirs(models, exist_ok=True)
    size = parse_size(args.size)
    model = os.path.join(work, f"{args.kind}-{size}.mdl")
    if not os.path.exists(model) or os.path.getsize(model) != size:
        subprocess.run([generator, args.kind, str(size), "1", model + ".part"], check=True)
        os.replace(model + ".part", model)
    for entry in os.listdir(models):
        os.remove(os.path.join(models, entry))
    for i in range(args.count):
        os.symlink(model, os.path.join(models, f"m{i:05d}.mdl"))
    out = os.path.join(work, "out")
    report = os.path.join(work, "report.json")
    rss_file = os.path.join(work, "rss.txt")
    base = [converter, "--batch", "-q", "-j", str(args.jobs), "-o", out]
    sides = {"plain": base + [models], "report": base + ["--report", report, models]}
    times = {name: [] for name in sides}
    peaks = {name: 0 for name in sides}
    for i in range(args.runs):
        for name in (list(sides) if i % 2 == 0 else reversed(list(sides))):
            shutil.rmtree(out, ignore_errors=True)
            os.sync()
            elapsed, peak = run(sides[name], rss_file)
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], peak)
    with open(report) as f:
        document = json.load(f)
    if len(document["models"]) != args.count or document.get("interrupted", False):
        sys.exit("report_bench: the report does not hold every model")
    shutil.rmtree(out, ignore_errors=True)
    layers = len(document["models"][0]["layers"])
    print(f"# {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {platform.node()}, "
          f"{os.cpu_count()} CPUs, {converter}, -j {args.jobs}, {args.runs} runs each")
    print(f"{args.count} links to one {args.kind} model of {size / (1 << 20):.1f} MiB "
          f"({layers} layers); report {os.path.getsize(report) / (1 << 20):.1f} MiB")
    print()
    print("| side | median | runs | ÷ plain | peak RSS |")
    print("|---|---|---|---|---|")
    plain = statistics.median(times["plain"])
    for name, t in times.items():
        median = statistics.median(t)
        runs = ", ".join(f"{x:.2f}" for x in t)
        print(f"| {name} | {median:.2f} s | {runs} | {median / plain:.2f} | "
              f"{peaks[name] / 1024:.1f} MiB |")


if __name__ == "__main__":
    main()
