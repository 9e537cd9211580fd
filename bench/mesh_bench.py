#!/usr/bin/python3
"""Times the batch mode's meshes (--format) against the drawing alone on synthetic models.

For each size of the dense workload (bench/make_workload, kept between runs) runs, alternately
and --runs times each, `quelmor -q -j1 --format FORMATS -o out model.mdl` for each list of
formats (dxf alone first), removing the outputs and letting the disk catch up (sync) before
every timed run. Prints per list the median wall time, its ratio to the drawing alone, the peak
resident memory (GNU time's %M, the largest of the runs), and the size of each output, with
the peak's margin over the GLB's size. No time is ever asserted.

Run with Debian's /usr/bin/python3; needs nothing beyond the standard library.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

from measure import parse_size

LISTS = ("dxf", "glb", "obj", "stl", "dxf,glb,obj,stl")
MIB = 1 << 20


def run_timed(converter, formats, model, out):
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["sync"], check=True)
    time.sleep(0.2)
    rss = out + ".rss"
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss, converter, "-q", "-j1", "--format",
                    formats, "-o", out, model], check=True, stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    with open(rss) as f:
        return seconds, int(f.read().split()[-1]) * 1024


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--sizes", default="16M,64M")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/tmp/quelmor-mesh-bench")
    args = parser.parse_args()
    converter = os.path.join(args.build, "quelmor")
    generator = os.path.join(args.build, "bench", "make_workload")
    os.makedirs(args.work, exist_ok=True)
    for size_text in args.sizes.split(","):
        model = os.path.join(args.work, f"dense-{size_text}.mdl")
        if not os.path.exists(model) or os.path.getsize(model) != parse_size(size_text):
            subprocess.run([generator, "dense", size_text, "1", model], check=True)
        times = {formats: [] for formats in LISTS}
        peaks = {formats: 0 for formats in LISTS}
        out = os.path.join(args.work, "out")
        for _ in range(args.runs):
            for formats in LISTS:
                seconds, peak = run_timed(converter, formats, model, out)
                times[formats].append(seconds)
                peaks[formats] = max(peaks[formats], peak)
        sizes = {name: os.path.getsize(os.path.join(out, name)) for name in sorted(os.listdir(out))}
        glb = sizes.get(f"dense-{size_text}.glb", 0)
        base = statistics.median(times["dxf"])
        print(f"dense {size_text}, medians of {args.runs} runs, one job:")
        for formats in LISTS:
            median = statistics.median(times[formats])
            margin = f", {(peaks[formats] - glb) / MIB:+.0f} MiB over the GLB" if "glb" in formats else ""
            print(f"  --format {formats:16} {median:6.3f} s  {median / base:4.2f}x dxf  "
                  f"peak {peaks[formats] / MIB:6.1f} MiB{margin}")
        for name, size in sizes.items():
            print(f"  {name}: {size / MIB:.1f} MiB")
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
