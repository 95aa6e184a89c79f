#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ns per cell by surface size for each instruction set, beside the memory
bound: runs pelluna_speed_bench's BM_Set and BM_MemoryBound interleaved,
takes the median of the repetitions, prints a Markdown table and writes an
SVG plot (the standard library only).

usage: plot_sets.py BENCH_PROGRAM OUT.svg [REPETITIONS]
"""
import json
import math
import statistics
import subprocess
import sys

SETS = ["scalar", "sse2", "avx2", "avx512"]
COLOURS = {"scalar": "#444444", "sse2": "#1f77b4", "avx2": "#2ca02c",
           "avx512": "#d62728", "memory bound": "#888888"}


def measure(program, repetitions):
    out = subprocess.run(
        [program, "--benchmark_filter=BM_Set/|BM_MemoryBound",
         f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        parts = b["run_name"].split("/")
        if parts[0] == "BM_Set":
            w, h, line = int(parts[1]), int(parts[2]), SETS[int(parts[3])]
        else:
            w, h, line = int(parts[1][2:]), int(parts[2][2:]), "memory bound"
        runs.setdefault((line, w * h, f"{w} × {h}"), []).append(b["ns/cell"])
    return {k: statistics.median(v) for k, v in runs.items()}


def table(medians):
    sizes = sorted({(cells, name) for _, cells, name in medians})
    lines = list(dict.fromkeys(k[0] for k in sorted(medians, key=lambda k: list(COLOURS).index(k[0]))))
    rows = ["| surface | " + " | ".join(lines) + " |", "|---" * (len(lines) + 1) + "|"]
    for cells, name in sizes:
        vals = [medians.get((line, cells, name)) for line in lines]
        rows.append(f"| {name} | " + " | ".join("" if v is None else f"{v:.2f}" for v in vals) + " |")
    return "\n".join(rows)


def svg(medians, path):
    W, H, L, R, T, B = 700, 400, 60, 160, 20, 50
    sizes = sorted({(cells, name) for _, cells, name in medians})
    top = max(medians.values()) * 1.1
    xs = {cells: L + 30 + (W - L - R - 60) * i / (len(sizes) - 1) for i, (cells, _) in enumerate(sizes)}

    def y(v):
        return T + (H - T - B) * (1 - v / top)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{W}" height="{H}" fill="white"/>']
    step = 10 ** math.floor(math.log10(top / 2))
    tick = 0.0
    while tick <= top:
        out.append(f'<line x1="{L}" x2="{W - R}" y1="{y(tick):.1f}" y2="{y(tick):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{L - 6}" y="{y(tick) + 4:.1f}" text-anchor="end">{tick:g}</text>')
        tick += step
    for cells, name in sizes:
        out.append(f'<text x="{xs[cells]:.1f}" y="{H - B + 18}" text-anchor="middle">{name}</text>')
    out.append(f'<text x="{(L + W - R) / 2}" y="{H - 8}" text-anchor="middle">surface (pixels)</text>')
    out.append(f'<text transform="translate(16,{(T + H - B) / 2}) rotate(-90)" '
               f'text-anchor="middle">ns per cell (storm water, one thread)</text>')
    for n, line in enumerate(COLOURS):
        pts = sorted((cells, v) for (l, cells, _), v in medians.items() if l == line)
        if not pts:
            continue
        dash = ' stroke-dasharray="6,4"' if line == "memory bound" else ""
        poly = " ".join(f"{xs[c]:.1f},{y(v):.1f}" for c, v in pts)
        out.append(f'<polyline points="{poly}" fill="none" stroke="{COLOURS[line]}" stroke-width="2"{dash}/>')
        for c, v in pts:
            out.append(f'<circle cx="{xs[c]:.1f}" cy="{y(v):.1f}" r="3" fill="{COLOURS[line]}"/>')
        ly = T + 10 + 20 * n
        out.append(f'<line x1="{W - R + 12}" x2="{W - R + 36}" y1="{ly}" y2="{ly}" '
                   f'stroke="{COLOURS[line]}" stroke-width="2"{dash}/>')
        out.append(f'<text x="{W - R + 42}" y="{ly + 4}">{line}</text>')
    out.append("</svg>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip())
    medians = measure(sys.argv[1], int(sys.argv[3]) if len(sys.argv) == 4 else 3)
    if not medians:
        sys.exit("plot_sets.py: the benchmark gave no figures")
    print(table(medians))
    svg(medians, sys.argv[2])


if __name__ == "__main__":
    main()
