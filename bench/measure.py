#!/usr/bin/python3
"""Times the converter against the floor on synthetic model files.

For each workload kind and size: makes the model file (bench/make_workload, kept between runs),
converts it once to obtain the reference outputs, then runs, alternately and --runs times each,

  the converter:  quelmor model.mdl > stdout.txt   (writes model.dxf and Dbg.txt beside it)
  the floor:      cat model.mdl > /dev/null; cat ref/model.dxf > model.dxf;
                  cat ref/Dbg.txt > Dbg.txt; cat ref/stdout.txt > stdout.txt

in the same directory, so both write the same bytes to the same files. Before every timed run
the outputs of the last one are removed and the disk is given time to catch up (sync), so that
both sides start alike. Prints the median wall
time of each, their ratio, the converter's input MiB/s and time per MiB, and its peak resident
memory (GNU time's %M). After the timed runs the converter's outputs are compared byte
for byte with the reference; a difference fails the script. No time is ever asserted.

Run with Debian's /usr/bin/python3; needs nothing beyond the standard library.
"""

import argparse
import filecmp
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

KINDS = ("dense", "garbage", "mixed")
OUTPUTS = ("model.dxf", "Dbg.txt", "stdout.txt")


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    if text[-1] in units:
        return int(text[:-1]) * units[text[-1]]
    return int(text)


def run_timed(argv, cwd, stdout_path):
    """Runs one process with standard output to a file (or /dev/null when None); returns the wall
    time in seconds and the peak resident set in KiB."""
    start = time.perf_counter()
    out = open(stdout_path, "wb") if stdout_path else open(os.devnull, "wb")
    with out, open(os.devnull, "rb") as stdin:
        child = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=out)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    elapsed = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit(f"measure: {argv[0]} ended with status {child.returncode}")
    return elapsed, usage.ru_maxrss


def settle(run_dir):
    """Removes the outputs of the last run and lets the disk catch up, outside the timing: each
    timed run then creates its files afresh, with no write-back of earlier runs going on."""
    for name in OUTPUTS:
        path = os.path.join(run_dir, name)
        if os.path.exists(path):
            os.remove(path)
    os.sync()


def run_converter(converter, run_dir):
    # GNU time reports the converter's own peak: the rusage of a child that this script forks
    # would count the copy of the Python process that it was before it ran the converter.
    rss_file = os.path.join(run_dir, "..", "rss.txt")
    elapsed, _ = run_timed(["/usr/bin/time", "-f", "%M", "-o", rss_file, converter, "model.mdl"],
                           run_dir, os.path.join(run_dir, "stdout.txt"))
    with open(rss_file) as f:
        return elapsed, int(f.read().split()[-1])


def run_floor(run_dir, ref_dir):
    start = time.perf_counter()
    run_timed(["cat", "model.mdl"], run_dir, None)
    for name in OUTPUTS:
        run_timed(["cat", os.path.join(ref_dir, name)], run_dir, os.path.join(run_dir, name))
    return time.perf_counter() - start


def same_outputs(run_dir, ref_dir):
    return all(
        filecmp.cmp(os.path.join(run_dir, n), os.path.join(ref_dir, n), shallow=False)
        for n in OUTPUTS
    )


def make_model(generator, kind, size_text, seed, work):
    path = os.path.join(work, f"{kind}-{size_text}-{seed}.mdl")
    if not os.path.exists(path):
        subprocess.run([generator, kind, size_text, str(seed), path + ".part"], check=True)
        os.replace(path + ".part", path)
    return path


def prepare_run_dir(work, model):
    run_dir = os.path.join(work, "run")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    os.symlink(model, os.path.join(run_dir, "model.mdl"))
    return run_dir


def measure(args, kind, size_text):
    size = parse_size(size_text)
    model = make_model(args.generator, kind, size_text, args.seed, args.work)
    run_dir = prepare_run_dir(args.work, model)
    # The reference copy lives in memory where it can: on the disk its dirty pages would slow
    # down whichever side writes after it, and the floor reads it only once a run anyway.
    ref_dir = tempfile.mkdtemp(prefix="quelmor-ref-", dir=args.ref_parent)
    row = {"kind": kind, "size": size_text, "bytes": size}
    try:
        if args.no_floor:
            runs = []
            for _ in range(args.runs):
                settle(run_dir)
                runs.append(run_converter(args.converter, run_dir))
            row["conv"] = statistics.median(t for t, _ in runs)
            row["rss"] = max(r for _, r in runs)
            row["out"] = sum(os.path.getsize(os.path.join(run_dir, n)) for n in OUTPUTS)
            return row
        # The reference outputs, and a run that warms the page cache for both sides.
        run_converter(args.converter, run_dir)
        for name in OUTPUTS:
            shutil.move(os.path.join(run_dir, name), os.path.join(ref_dir, name))
        row["out"] = sum(os.path.getsize(os.path.join(ref_dir, n)) for n in OUTPUTS)
        conv, floor, rss = [], [], []
        for i in range(args.runs):
            if i % 2 == 0:
                settle(run_dir)
                floor.append(run_floor(run_dir, ref_dir))
            settle(run_dir)
            t, r = run_converter(args.converter, run_dir)
            conv.append(t)
            rss.append(r)
            if i % 2 == 1:
                settle(run_dir)
                floor.append(run_floor(run_dir, ref_dir))
        # The last timed run was the converter's when --runs is odd; make sure it is.
        if args.runs % 2 == 0:
            settle(run_dir)
            t, r = run_converter(args.converter, run_dir)
            rss.append(r)
        if not same_outputs(run_dir, ref_dir):
            sys.exit(f"measure: {kind} {size_text}: the outputs differ between runs")
        row.update(conv=statistics.median(conv), floor=statistics.median(floor), rss=max(rss))
        return row
    finally:
        shutil.rmtree(ref_dir, ignore_errors=True)
        if not args.keep:
            shutil.rmtree(run_dir, ignore_errors=True)
            if args.delete_models:
                os.remove(model)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="build directory with quelmor and bench/make_workload")
    parser.add_argument("--converter", help="converter to time (default: BUILD/quelmor)")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--sizes", default="16M,256M", help="e.g. 1M,16M,256M,1G")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each side")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work", default="/tmp/quelmor-bench", help="models and outputs")
    parser.add_argument("--ref-parent", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the floor's copy of the outputs is kept (default: /dev/shm)")
    parser.add_argument("--no-floor", action="store_true",
                        help="time the converter only, keeping no reference copy (for the largest "
                             "sizes, whose outputs take much disk)")
    parser.add_argument("--keep", action="store_true", help="keep the outputs of the last run")
    parser.add_argument("--delete-models", action="store_true",
                        help="delete each model file after its measurement")
    args = parser.parse_args()
    args.converter = os.path.abspath(args.converter or os.path.join(args.build, "quelmor"))
    args.generator = os.path.abspath(os.path.join(args.build, "bench", "make_workload"))
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)

    print(f"# {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {platform.node()}, "
          f"{os.cpu_count()} CPUs, {args.converter}, {args.runs} runs each, seed {args.seed}")
    print()
    if args.no_floor:
        print("| kind | size | output | converter | MiB/s | s/GiB | peak RSS |")
        print("|---|---|---|---|---|---|---|")
    else:
        print("| kind | size | output | converter | floor | ratio | MiB/s | s/GiB | peak RSS |")
        print("|---|---|---|---|---|---|---|---|---|")
    sys.stdout.flush()
    rows = []
    for size_text in args.sizes.split(","):
        for kind in args.kinds.split(","):
            row = measure(args, kind, size_text)
            rows.append(row)
            mib = row["bytes"] / (1 << 20)
            cells = [kind, size_text, f"{row['out'] / (1 << 20):.0f} MiB",
                     f"{row['conv'] * 1000:.1f} ms"]
            if not args.no_floor:
                cells += [f"{row['floor'] * 1000:.1f} ms", f"{row['conv'] / row['floor']:.2f}"]
            cells += [f"{mib / row['conv']:.0f}", f"{row['conv'] / mib * 1024:.2f}",
                      f"{row['rss'] / 1024:.2f} MiB"]
            print("| " + " | ".join(cells) + " |")
            sys.stdout.flush()

    # How the cost per MiB and the memory change with the size, per kind.
    print()
    for kind in args.kinds.split(","):
        mine = [r for r in rows if r["kind"] == kind]
        if len(mine) < 2:
            continue
        small, large = min(mine, key=lambda r: r["bytes"]), max(mine, key=lambda r: r["bytes"])
        per_mib = (large["conv"] / large["bytes"]) / (small["conv"] / small["bytes"])
        print(f"- {kind}: time per MiB at {large['size']} is {per_mib:.2f} x that at "
              f"{small['size']}; peak RSS {small['rss'] / 1024:.2f} MiB at {small['size']}, "
              f"{large['rss'] / 1024:.2f} MiB at {large['size']}")


if __name__ == "__main__":
    main()
