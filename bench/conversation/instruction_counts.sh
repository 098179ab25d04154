#!/usr/bin/env bash
# Instructions per incoming line of translation_cost_bench's runs, as callgrind counts them:
# figures the machine's load does not move, for comparing two builds of the flow or a run with
# and without detection and the cache. The translation workers' share (where detection and the
# cache run) is shown apart. Instructions leave out the kernel: count system calls apart (strace
# -f -c) where memory is given back and taken again.
#
#   instruction_counts.sh BENCH [lines] [rounds] [runs]
#
# runs picks the bench's runs as the bench does. Needs valgrind. Under it the window thread
# paints after fewer lines than at full speed, so its figures are higher than a native run's.
set -euo pipefail
bench=${1:?usage: instruction_counts.sh BENCH [lines] [rounds] [runs]}
lines=${2:-1000}
rounds=${3:-2}
runs=${4:-all new, before|all new, after}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each burst dumps its own counts, all threads together (the bench asks callgrind to).
valgrind --tool=callgrind --dump-instr=no --dump-line=no --callgrind-out-file="$out/counts" \
    "$bench" "$lines" "$rounds" "$runs" >"$out/bench.txt" 2>"$out/valgrind.txt" ||
    { cat "$out/bench.txt" "$out/valgrind.txt" >&2; exit 1; }
for file in "$out"/counts.*; do
    run=$(sed -n 's/^desc: Trigger: Client Request: //p' "$file")
    total=$(sed -n 's/^summary: //p' "$file")
    # The first match is the largest: the listing is by inclusive cost.
    workers=$(callgrind_annotate --inclusive=yes "$file" 2>/dev/null |
        awk '/CTranslationQueue::Workers::Run/ && !found { gsub(",", "", $1); print $1; found = 1 }')
    printf '%s\t%s\t%s\n' "$run" "$total" "${workers:-0}"
done | python3 -c '
import statistics, sys
lines, rounds = int(sys.argv[1]), sys.argv[2]
runs = {}
for text in sys.stdin:
    run, total, workers = text.rstrip("\n").split("\t")
    runs.setdefault(run, []).append((int(total) / lines, int(workers) / lines))
def show(numbers):
    return f"{statistics.median(numbers):8.0f} ({min(numbers):.0f}..{max(numbers):.0f})"
print(f"instructions per line, bursts of {lines} lines, {rounds} rounds: median (range)")
for run, values in sorted(runs.items()):
    print(f"  {run:38} all threads {show([t for t, _ in values])}"
          f"  workers {show([w for _, w in values])}")
' "$lines" "$rounds"
