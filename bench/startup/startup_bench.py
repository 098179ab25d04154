#!/usr/bin/env python3
"""Start-up benchmark: how long Parlevox takes from exec to its first window (the logon dialog)
and how much memory it holds once logged on and idle, with HexChat alongside for the ratio.

Each round starts every client on a fresh Xvfb without a window manager, as a returning user
(the help that opens with the first logon dialog is off, as HexChat's network list is), and
prints per client:

  start      wall seconds from exec to the first top-level window being mapped (watched through
             the X server's map events, so nothing polls the display while the client starts)
  start CPU  CPU seconds of the client (all its threads) at that moment
  idle RSS   resident memory in MiB after logging on to a local ngircd and then idling
  idle PSS   the same as proportional set size (shared libraries counted by share)

Then the median and range of each figure over the rounds, and Parlevox's medians as a ratio to
HexChat's. Run it on a quiet machine; it prints the load average next to the figures.

  bench/startup/startup_bench.py [--parlevox build/release/src/app/parlevox] [--rounds 7]
                                 [--idle 10] [--clients parlevox,hexchat] [--compare OTHER]
                                 [--mappings N]

--compare adds a second Parlevox build (the client "other", e.g. a copy built before a change),
started in the same rounds right after the first, so the machine's load falls on both alike.
--mappings N also lists, per client, the N largest items of the idle resident memory (median KiB
over the rounds, from /proc/PID/smaps): each mapped file split into code, read-only data and
writable data, the heap, the stacks and the anonymous mappings.
"""

import argparse
import ctypes
import ctypes.util
import glob
import os
import shutil
import signal
import socket
import statistics
import subprocess
import tempfile
import threading
import time

# HexChat stops at a warning when run as root; every client runs as an ordinary user then.
if os.geteuid() == 0:
    import pwd
    AS_USER = {"user": pwd.getpwnam("nobody").pw_uid, "group": pwd.getpwnam("nobody").pw_gid}
else:
    AS_USER = {}

XLIB = ctypes.CDLL(ctypes.util.find_library("X11"))
XLIB.XOpenDisplay.restype = ctypes.c_void_p
XLIB.XOpenDisplay.argtypes = [ctypes.c_char_p]
XLIB.XDefaultRootWindow.restype = ctypes.c_ulong
XLIB.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
XLIB.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
XLIB.XFlush.argtypes = [ctypes.c_void_p]
XLIB.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
XLIB.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
XLIB.XCloseDisplay.argtypes = [ctypes.c_void_p]
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class Display:
    """A fresh Xvfb, and a watcher that notes when the first top-level window is mapped."""

    def __init__(self):
        self.number = 200 + os.getpid() % 500
        while os.path.exists("/tmp/.X11-unix/X%d" % self.number):
            self.number += 1
        self.name = ":%d" % self.number
        self.proc = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x900x24",
                                      "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xdisplay = None
        for _ in range(250):
            self.xdisplay = XLIB.XOpenDisplay(self.name.encode())
            if self.xdisplay:
                break
            time.sleep(0.02)
        if not self.xdisplay:
            raise RuntimeError("Xvfb did not start")
        XLIB.XSelectInput(self.xdisplay, XLIB.XDefaultRootWindow(self.xdisplay),
                          SUBSTRUCTURE_NOTIFY_MASK)
        XLIB.XFlush(self.xdisplay)
        self.mapped = threading.Event()
        self.mapped_at = None
        self.title = None
        self.on_map = None

    def watch(self, on_map):
        """From now on, calls on_map() at the first map of a managed top-level window."""
        self.on_map = on_map
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        event = XEvent()
        while True:
            XLIB.XNextEvent(self.xdisplay, ctypes.byref(event))
            if event.type != MAP_NOTIFY or event.xmap.override_redirect:
                continue
            self.mapped_at = time.monotonic()
            self.on_map()
            name = ctypes.c_char_p()
            if XLIB.XFetchName(self.xdisplay, event.xmap.window, ctypes.byref(name)):
                self.title = (name.value or b"").decode("utf-8", "replace")
            self.mapped.set()
            return

    def key(self, title, key):
        env = dict(os.environ, DISPLAY=self.name)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                               capture_output=True, text=True).stdout.split()
        if not found:
            raise RuntimeError("no window named %r" % title)
        subprocess.call(["xdotool", "windowfocus", "--sync", found[0]], env=env,
                        stderr=subprocess.DEVNULL)
        subprocess.call(["xdotool", "key", "--clearmodifiers", key], env=env)

    def close(self):
        # The watcher thread may still block in XNextEvent on this connection; ending the
        # server ends the connection under it.
        self.proc.terminate()
        self.proc.wait()


class Ngircd:
    """A local ngircd for the whole run, and a probe connection that asks who is on."""

    def __init__(self, home):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        conf = os.path.join(home, "ngircd.conf")
        with open(conf, "w") as f:
            f.write("[Global]\n Name = irc.bench.local\n Info = start-up bench\n"
                    " Listen = 127.0.0.1\n Ports = %d\n PidFile = %s/ngircd.pid\n"
                    "[Limits]\n MaxConnectionsIP = 0\n"
                    "[Options]\n PAM = no\n Ident = no\n DNS = no\n" % (self.port, home))
        self.proc = subprocess.Popen(["/usr/sbin/ngircd", "--nodaemon", "--config", conf],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(250):
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.port))
                break
            except OSError:
                time.sleep(0.02)
        else:
            raise RuntimeError("ngircd did not start")
        self.sock.sendall(b"NICK probe\r\nUSER probe 0 * :probe\r\n")
        self.buffer = b""
        self.read_until(b" 001 ")

    def read_until(self, token, limit=20.0):
        end = time.monotonic() + limit
        while token not in self.buffer:
            self.sock.settimeout(max(0.01, end - time.monotonic()))
            data = self.sock.recv(4096)
            if not data:
                raise RuntimeError("ngircd closed the probe")
            self.buffer += data
            for line in self.buffer.split(b"\r\n"):
                if line.startswith(b"PING "):
                    self.sock.sendall(b"PONG " + line[5:] + b"\r\n")
        found = self.buffer
        self.buffer = b""
        return found

    def wait_on(self, nick, limit=30.0):
        """Waits until nick is registered on the server."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            self.sock.sendall(b"ISON %s\r\n" % nick.encode())
            reply = self.read_until(b" 303 ")
            if (" :%s" % nick).encode() in reply or (" %s" % nick).encode() in \
                    reply.split(b" 303 ", 1)[1].split(b"\r\n")[0]:
                return
            time.sleep(0.05)
        raise RuntimeError("%s never logged on" % nick)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def cpu_seconds(pid):
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


def mappings_kib(pid):
    """Resident KiB per mapped file (split into code, read-only data and writable data) and per
    anonymous kind, from /proc/PID/smaps."""
    totals = {}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and not fields[0].endswith(":"):
                perms = fields[1]
                path = fields[5] if len(fields) > 5 else "[anon]"
                kind = "code" if "x" in perms else "data" if "w" in perms else "ro"
                name = path if path.startswith("[") else "%s (%s)" % (os.path.basename(path), kind)
            elif fields[0] == "Rss:" and name:
                totals[name] = totals.get(name, 0) + int(fields[1])
    return totals


def memory_mib(pid):
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                figures[key] = int(rest.split()[0]) / 1024.0
    return figures


class Client:
    def __init__(self, home, display, args, nick):
        self.home, self.display, self.args, self.nick = home, display, args, nick
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8",
                        DISPLAY=display.name)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def spawn(self, argv):
        return subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, **AS_USER)

    def log_on(self):
        pass


class Parlevox(Client):
    name = "parlevox"

    def prepare(self):
        store = os.path.join(self.home, ".config", "Brevanto", "Parlevox 3.0")
        os.makedirs(store)
        with open(os.path.join(store, "registry.ini"), "w") as f:
            f.write("[HKEY_CURRENT_USER\\Software\\Brevanto\\Parlevox 3.0]\n"
                    "\"DisplayHelp\"=\"false\"\n\"Nickname\"=\"%s\"\n" % self.nick)

    def argv(self, port):
        return [self.binary(), "irc://127.0.0.1:%d" % port]

    def binary(self):
        return self.args.parlevox

    def log_on(self):
        # The logon dialog comes preset with the link's server and the stored nickname.
        self.display.key("Server Log In", "Return")


class HexChat(Client):
    name = "hexchat"

    def prepare(self):
        config = os.path.join(self.home, "hexchat")
        os.makedirs(config)
        with open(os.path.join(config, "hexchat.conf"), "w") as f:
            f.write("version = 2.16.1\nirc_nick1 = %s\nirc_nick2 = %s_\nirc_nick3 = %s__\n"
                    "irc_user_name = bench\nirc_real_name = bench\ngui_slist_skip = 1\n"
                    "gui_join_dialog = 0\nirc_who_join = 0\ngui_tray = 0\n" %
                    (self.nick, self.nick, self.nick))

    def argv(self, port):
        return ["hexchat", "-d", os.path.join(self.home, "hexchat"), "--no-plugins",
                "irc://127.0.0.1:%d" % port]


class OtherParlevox(Parlevox):
    name = "other"

    def binary(self):
        return self.args.compare


CLIENTS = {c.name: c for c in (Parlevox, OtherParlevox, HexChat)}


def own_tree(path):
    if not AS_USER:
        return
    for root, dirs, files in os.walk(path):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.chown(name, AS_USER["user"], AS_USER["group"])


def run_once(kind, args, server, nick):
    home = tempfile.mkdtemp(prefix="startup-bench-")
    display = Display()
    client = kind(home, display, args, nick)
    client.prepare()
    own_tree(home)
    result = {}
    proc = None
    try:
        marks = {}
        display.watch(lambda: marks.update(cpu=cpu_seconds(proc.pid) if proc else float("nan")))
        started = time.monotonic()
        proc = client.spawn(client.argv(server.port))
        if not display.mapped.wait(30):
            raise RuntimeError("%s showed no window" % kind.name)
        result["start"] = display.mapped_at - started
        result["start CPU"] = marks["cpu"]
        client.log_on()
        server.wait_on(nick)
        time.sleep(args.idle)
        memory = memory_mib(proc.pid)
        result["idle RSS"] = memory["Rss"]
        result["idle PSS"] = memory["Pss"]
        result["mappings"] = mappings_kib(proc.pid)
        result["title"] = display.title
    finally:
        if proc:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except OSError:
                pass
            proc.wait()
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    return result


FIGURES = [("start", "s"), ("start CPU", "s"), ("idle RSS", "MiB"), ("idle PSS", "MiB")]


def print_mappings(names, results, count):
    for name in names:
        rounds = [r["mappings"] for r in results[name]]
        keys = set().union(*rounds)
        medians = {k: statistics.median([m.get(k, 0) for m in rounds]) for k in keys}
        print("%s: largest resident mappings, median KiB (of %d KiB in all)" %
              (name, sum(medians.values())))
        for key in sorted(keys, key=lambda k: -medians[k])[:count]:
            print("  %8.0f  %s" % (medians[key], key))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--parlevox", default="build/release/src/app/parlevox")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--clients", default="parlevox,hexchat")
    parser.add_argument("--compare", help="a second Parlevox binary, run as the client 'other'")
    parser.add_argument("--mappings", type=int, default=0, metavar="N",
                        help="also print the N largest resident mappings (median KiB per round)")
    args = parser.parse_args()
    args.parlevox = os.path.abspath(args.parlevox)
    names = args.clients.split(",")
    if args.compare:
        args.compare = os.path.abspath(args.compare)
        names.insert(names.index("parlevox") + 1 if "parlevox" in names else 0, "other")
    base = tempfile.mkdtemp(prefix="startup-bench-server-")
    server = Ngircd(base)
    results = {name: [] for name in names}
    print("load average before: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    try:
        for round_no in range(args.rounds):
            for name in names:
                result = run_once(CLIENTS[name], args, server, "sb%d%s" % (round_no, name[:3]))
                results[name].append(result)
                print("round %d %-9s start %.3f s  start CPU %.3f s  idle RSS %.1f MiB  "
                      "PSS %.1f MiB  (first window %r)" %
                      (round_no + 1, name, result["start"], result["start CPU"],
                       result["idle RSS"], result["idle PSS"], result["title"]), flush=True)
    finally:
        server.close()
        shutil.rmtree(base, ignore_errors=True)
    print("load average after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    medians = {}
    for name in names:
        for figure, unit in FIGURES:
            values = [r[figure] for r in results[name]]
            medians[(name, figure)] = statistics.median(values)
            print("%-9s %-9s median %8.3f %-3s range %.3f-%.3f" %
                  (name, figure, medians[(name, figure)], unit, min(values), max(values)))
    if args.mappings:
        print_mappings(names, results, args.mappings)
    for first, second in (("parlevox", "hexchat"), ("other", "hexchat"), ("parlevox", "other")):
        if first in names and second in names:
            for figure, _ in FIGURES:
                print("%s/%s %-9s %.2fx" % (first, second, figure,
                                             medians[(first, figure)] / medians[(second, figure)]))


if __name__ == "__main__":
    main()
