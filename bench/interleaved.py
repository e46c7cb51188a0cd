#!/usr/bin/env python3
"""Times two commands in turns, A B A B, so that the machine's moods touch both alike.

  interleaved.py RUNS -- COMMAND_A [ARG...] -- COMMAND_B [ARG...]

Prints each command's median wall time, its spread, its median processor time (user and
system: steadier than the wall on a busy machine) and its peak resident memory, and the
ratios of A's medians to B's. Output of the commands is read and dropped; a failing run stops.
"""
import os
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    # A pipe, not /dev/null: grep stops at its first match when nobody reads its output.
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):  # grep -c says 1 when nothing matched
        sys.exit(f"{argv[0]} failed with {code}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    if len(sys.argv) < 6 or sys.argv[2] != "--":
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    rest = sys.argv[3:]
    split = rest.index("--")
    commands = [rest[:split], rest[split + 1:]]
    times = [[], []]
    cpu = [[], []]
    memory = [0, 0]
    for _ in range(runs):
        for i, argv in enumerate(commands):
            elapsed, processor, rss = run_once(argv)
            times[i].append(elapsed)
            cpu[i].append(processor)
            memory[i] = max(memory[i], rss)
    for i, name in enumerate("AB"):
        t = sorted(times[i])
        print(f"{name}: {' '.join(commands[i])}\n   median {statistics.median(t) * 1000:.1f} ms "
              f"(min {t[0] * 1000:.1f}, max {t[-1] * 1000:.1f}), processor "
              f"{statistics.median(cpu[i]) * 1000:.1f} ms, peak memory {memory[i] / 1024:.1f} MiB")
    print(f"ratio A/B: {statistics.median(times[0]) / statistics.median(times[1]):.2f}x, "
          f"processor {statistics.median(cpu[0]) / max(statistics.median(cpu[1]), 1e-9):.2f}x")


if __name__ == "__main__":
    main()
