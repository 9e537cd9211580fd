#!/usr/bin/env python3
"""Runs several convert_bench binaries in turn, round after round, on one pinned core (CORE,
default 7), and prints per variant and workload the median over the rounds of each round's median
of five repetitions, and its change against the first variant. The rounds' medians go to stderr.

usage: bench/alternate.py ROUNDS NAME=BINARY [NAME=BINARY ...]"""
import json, subprocess, sys, statistics, os
rounds = int(sys.argv[1])
variants = [a.split('=', 1) for a in sys.argv[2:]]
times = {name: {} for name, _ in variants}
for r in range(rounds):
    for name, binary in variants:
        out = subprocess.run(['taskset', '-c', os.environ.get('CORE', '7'), binary,
                              '--benchmark_repetitions=5', '--benchmark_min_time=0.2',
                              '--benchmark_format=json'], capture_output=True, text=True, check=True).stdout
        runs = {}
        for b in json.loads(out)['benchmarks']:
            if b.get('run_type') != 'iteration':
                continue
            runs.setdefault(b['run_name'].split('/')[1], []).append(b['real_time'])
        for kind, ts in runs.items():
            times[name].setdefault(kind, []).append(statistics.median(ts))
    print(f'round {r + 1} done', file=sys.stderr, flush=True)
base = variants[0][0]
kinds = list(times[base])
print('| variant | ' + ' | '.join(kinds) + ' |')
print('|---|' + '---|' * len(kinds))
for name, _ in variants:
    cells = []
    for k in kinds:
        m = statistics.median(times[name][k])
        ref = statistics.median(times[base][k])
        cells.append(f'{m:.2f} ms ({(m / ref - 1) * 100:+.1f} %)' if name != base else f'{m:.2f} ms')
    print(f'| {name} | ' + ' | '.join(cells) + ' |')
print(json.dumps(times), file=sys.stderr)
