#!/usr/bin/env python3
"""Records which of Parlevox's own functions run from exec to an idle, logged-on main window and
writes their names to src/app/start-order.txt, the list the optimised link lays out together.

The client runs under callgrind through the same start, logon to a local ngircd and idle as the
start-up benchmark (startup_bench.py). It is then ended by SIGTERM, whose default action runs
none of the program's own exit code, so callgrind's closing dump holds start, logon and idle only.
Only functions with instructions counted in the program itself are listed (Qt's and the C
library's are not ours to lay out), by name, sorted, so that a new list reads as a plain diff.

  bench/startup/record_start_order.py [--parlevox build/release/src/app/parlevox] [--idle 10]
                                      [--output src/app/start-order.txt]

Run it after changes to what the client does at start; a name the build no longer has is only
skipped by the link, so an old list costs resident memory, never correctness.
"""

import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_bench  # noqa: E402


def run_under_callgrind(args, server, out_dir):
    home = tempfile.mkdtemp(prefix="start-order-")
    display = startup_bench.Display()
    client = startup_bench.Parlevox(home, display, args, "order1")
    client.prepare()
    startup_bench.own_tree(home)
    startup_bench.own_tree(out_dir)
    proc = None
    try:
        display.watch(lambda: None)
        proc = client.spawn(["valgrind", "--tool=callgrind", "--demangle=no",
                             "--callgrind-out-file=%s/callgrind.%%p" % out_dir]
                            + client.argv(server.port))
        # Under callgrind the client starts some fifty times slower.
        if not display.mapped.wait(600):
            raise RuntimeError("the client showed no window under callgrind")
        client.log_on()
        server.wait_on("order1", 600)
        time.sleep(args.idle)
        os.kill(proc.pid, signal.SIGTERM)
        proc.wait(300)
    finally:
        if proc and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    # A forked child (D-Bus's autolaunch) leaves a file of its own; the client's is the largest.
    outputs = glob.glob(os.path.join(out_dir, "callgrind.*"))
    if not outputs:
        raise RuntimeError("callgrind wrote no profile")
    return max(outputs, key=os.path.getsize)


def functions_run(profile, binary):
    """Names of the functions of binary with instructions of their own in a callgrind profile."""
    objects, functions = {}, {}
    current_object = current_function = None
    after_call = False
    ran = set()

    def name(table, value):
        # Compressed names: "(id) name" defines an id, "(id)" refers to one.
        match = re.match(r"\((\d+)\)(?: (.*))?$", value)
        if not match:
            return value
        if match.group(2) is not None:
            table[match.group(1)] = match.group(2)
        return table.get(match.group(1))

    with open(profile, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                current_object = name(objects, line[3:])
            elif line.startswith("fn="):
                current_function = name(functions, line[3:])
                after_call = False
            elif line.startswith("cob="):
                name(objects, line[4:])
            elif line.startswith("cfn="):
                name(functions, line[4:])
            elif line.startswith("calls="):
                after_call = True  # the next cost line is the callee's, not this function's
            elif line[:1].isdigit() or line[:1] in "+-*":
                if after_call:
                    after_call = False
                elif current_object == binary and current_function:
                    ran.add(current_function)
    # Callgrind marks recursion depth with 'N; addresses without a symbol cannot be ordered.
    names = {re.sub(r"'\d+$", "", n) for n in ran}
    return sorted(n for n in names if re.match(r"^[A-Za-z_][\w.$]*$", n))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--parlevox", default="build/release/src/app/parlevox")
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--output", default="src/app/start-order.txt")
    args = parser.parse_args()
    args.parlevox = os.path.abspath(args.parlevox)
    args.compare = None
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed (Debian package valgrind)")
    base = tempfile.mkdtemp(prefix="start-order-server-")
    out_dir = tempfile.mkdtemp(prefix="start-order-profile-")
    server = startup_bench.Ngircd(base)
    try:
        profile = run_under_callgrind(args, server, out_dir)
        names = functions_run(profile, args.parlevox)
    finally:
        server.close()
        shutil.rmtree(base, ignore_errors=True)
    shutil.rmtree(out_dir, ignore_errors=True)
    if not names:
        sys.exit("no function of %s in the profile" % args.parlevox)
    with open(args.output, "w") as f:
        f.write("".join(n + "\n" for n in names))
    print("%d functions written to %s" % (len(names), args.output))


if __name__ == "__main__":
    main()
