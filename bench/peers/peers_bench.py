#!/usr/bin/env python3
"""Side-by-side benchmark: one scripted IRC server on loopback feeds the same traffic to Parlevox
and to the clients users would pick instead (HexChat and Konversation under Xvfb, irssi in tmux,
WeeChat headless), and prints for each:

  start     seconds from start to the first window shown (GUI clients only)
  idle RSS  resident memory once logged on, before any room is entered
  room      CPU seconds and wall time to take a 5,000-member room (the JOIN answer with its
            names, until the client answers a PING sent after it)
  flood     CPU seconds and wall time to ingest a 100,000-line flood into that room (until the
            client answers a PING sent after the flood)

CPU is the client's own (all its threads; for irssi also the tmux server that draws it, for the
GUI clients not the X server). Several rounds, each client in turn; the median and range of each
figure, then each median as a ratio to the best peer. Install the peers with bench/peers/install.

  bench/peers/peers_bench.py --parlevox build/release/src/app/parlevox [--rounds 3]
                             [--lines 100000] [--members 5000] [--clients parlevox,hexchat,...]
"""

import argparse
import glob
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOM = "#flood"

# HexChat stops at a warning when run as root; every client runs as an ordinary user then.
if os.geteuid() == 0:
    import pwd
    AS_USER = {"user": pwd.getpwnam("nobody").pw_uid, "group": pwd.getpwnam("nobody").pw_gid}
else:
    AS_USER = {}


class Server:
    """A scripted IRC server for one client: registers it, holds its JOIN until told, then
    answers it with the room's names; PINGs it and notes when each PONG arrives."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.nick = "bench"
        self.registered = threading.Event()
        self.join_asked = threading.Event()
        self.connected_at = None
        self.pongs = {}
        self.lock = threading.Lock()
        self.closed = False
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        try:
            self.conn, _ = self.listener.accept()
        except OSError:
            return
        self.connected_at = time.monotonic()
        buffer = b""
        got_user = got_nick = False
        while True:
            try:
                data = self.conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                self.closed = True
                return
            buffer += data
            while b"\n" in buffer:
                raw, buffer = buffer.split(b"\n", 1)
                line = raw.rstrip(b"\r").decode("utf-8", "replace")
                words = line.split(" ")
                command = words[0].upper()
                if command == "NICK" and len(words) > 1:
                    self.nick = words[1].lstrip(":")
                    got_nick = True
                elif command == "USER":
                    got_user = True
                elif command == "CAP" and len(words) > 1 and words[1].upper() == "LS":
                    self.send(":irc.bench CAP * LS :")
                elif command == "PING":
                    self.send(":irc.bench PONG irc.bench :" + line.split(" ", 1)[-1].lstrip(":"))
                elif command == "PONG":
                    self.pongs[line.split(" ")[-1].lstrip(":")] = time.monotonic()
                elif command == "JOIN" and ROOM in line:
                    self.join_asked.set()
                elif command == "MODE" and len(words) == 2 and words[1].startswith("#"):
                    self.send(":irc.bench 324 %s %s +nt" % (self.nick, words[1]))
                elif command == "WHO" and len(words) > 1:
                    self.send(":irc.bench 315 %s %s :End of WHO list" % (self.nick, words[1]))
                elif command == "LIST":
                    self.send(":irc.bench 321 %s Channel :Users Name\r\n"
                              ":irc.bench 323 %s :End of LIST" % (self.nick, self.nick))
                if got_nick and got_user and not self.registered.is_set():
                    self.send(":irc.bench 001 {0} :Welcome {0}!u@127.0.0.1\r\n"
                              ":irc.bench 002 {0} :Your host is irc.bench\r\n"
                              ":irc.bench 003 {0} :Created today\r\n"
                              ":irc.bench 004 {0} irc.bench 1 iow ovimnst\r\n"
                              ":irc.bench 005 {0} CHANTYPES=# PREFIX=(ov)@+ NETWORK=Bench "
                              ":are supported\r\n"
                              ":irc.bench 422 {0} :No MOTD".format(self.nick))
                    self.registered.set()

    def send(self, text):
        data = text.encode() if isinstance(text, str) else text
        if not data.endswith(b"\n"):
            data += b"\r\n"
        with self.lock:
            try:
                self.conn.sendall(data)
            except OSError:
                self.closed = True

    def ping(self, token):
        self.send("PING :" + token)

    def wait_pong(self, token, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end and not self.closed:
            if token in self.pongs:
                return self.pongs[token]
            time.sleep(0.002)
        return None

    def close(self):
        for sock in (self.conn, self.listener):
            try:
                if sock:
                    sock.close()
            except OSError:
                pass


def room_answer(nick, members):
    lines = [":%s!u@127.0.0.1 JOIN :%s" % (nick, ROOM)]
    head = ":irc.bench 353 %s = %s :" % (nick, ROOM)
    line = head + "@" + nick
    for i in range(1, members):
        name = ("@" if i % 50 == 0 else "+" if i % 7 == 0 else "") + "member%d" % i
        if len(line) + len(name) + 1 > 500:
            lines.append(line)
            line = head + name
        else:
            line += " " + name
    lines.append(line)
    lines.append(":irc.bench 366 %s %s :End of NAMES list." % (nick, ROOM))
    return ("\r\n".join(lines) + "\r\n").encode()


def flood(lines):
    words = ("hello everyone how is the release going today we merged the fix for the "
             "crash and the new translation cache looks fine").split()
    out = []
    for i in range(lines):
        text = " ".join(words[(i * 7 + k) % len(words)] for k in range(6 + i % 9))
        out.append(":member%d!u@127.0.0.1 PRIVMSG %s :%s %d\r\n" % (1 + i % 200, ROOM, text, i))
    return "".join(out).encode()


def own_tree(path):
    """Hands a made home to the user the clients run as."""
    if not AS_USER:
        return
    for root, dirs, files in os.walk(path):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.chown(name, AS_USER["user"], AS_USER["group"])


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
            try:
                with open(path) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    return total / 1e9


def rss_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


def wait_quiet(pids, limit=30.0):
    """Waits until the client has used under 2 % of a core for 300 ms (deferred drawing done)."""
    end = time.monotonic() + limit
    last = cpu_seconds(pids)
    while time.monotonic() < end:
        time.sleep(0.3)
        now = cpu_seconds(pids)
        if now - last < 0.006:
            return
        last = now


class Display:
    """A fresh Xvfb without a window manager, as the users' clients would meet a bare one."""

    def __init__(self):
        self.number = 90 + os.getpid() % 500
        while os.path.exists("/tmp/.X11-unix/X%d" % self.number):
            self.number += 1
        self.name = ":%d" % self.number
        self.proc = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x900x24",
                                      "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if subprocess.call(["xdpyinfo", "-display", self.name], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL) == 0:
                return
            time.sleep(0.02)
        raise RuntimeError("Xvfb did not start")

    def visible_window(self, pid, name=None):
        args = ["xdotool", "search", "--onlyvisible"]
        args += ["--name", name] if name else ["--pid", str(pid)]
        out = subprocess.run(args, env=dict(os.environ, DISPLAY=self.name),
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def key(self, window, key):
        env = dict(os.environ, DISPLAY=self.name)
        subprocess.call(["xdotool", "windowfocus", "--sync", window], env=env,
                        stderr=subprocess.DEVNULL)
        subprocess.call(["xdotool", "key", "--clearmodifiers", key], env=env)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Client:
    """One run of one client: starts it against the server, finds the processes to measure."""

    gui = True

    def __init__(self, server, home, args):
        self.server, self.home, self.args = server, home, args
        self.display = Display() if self.gui else None
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8")
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self.display:
            self.env["DISPLAY"] = self.display.name
            self.env.pop("QT_QPA_PLATFORM", None)
            self.env.pop("WAYLAND_DISPLAY", None)
        self.procs = []

    def spawn(self, argv, **kw):
        proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, **AS_USER, **kw)
        self.procs.append(proc)
        return proc

    def pids(self):
        return [self.proc.pid]

    def after_window(self):
        pass

    def ask_join(self):
        pass

    def stop(self):
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except OSError:
                pass
            proc.wait()
        if self.display:
            self.display.close()


class Parlevox(Client):
    name = "parlevox"

    def start(self):
        # As a returning user: the help that opens with the first logon dialog is turned off,
        # as HexChat's network list is.
        store = os.path.join(self.home, ".config", "Brevanto", "Parlevox 3.0")
        os.makedirs(store)
        with open(os.path.join(store, "registry.ini"), "w") as f:
            f.write("[HKEY_CURRENT_USER\\Software\\Brevanto\\Parlevox 3.0]\n"
                    "\"DisplayHelp\"=\"false\"\n\"Nickname\"=\"bench\"\n")
        own_tree(self.home)
        self.proc = self.spawn([self.args.parlevox, "irc://127.0.0.1:%d/%s" %
                                (self.server.port, ROOM.lstrip("#"))])

    def after_window(self):
        # The logon dialog comes preset with the link's server and the default nickname.
        for _ in range(500):
            window = self.display.visible_window(0, "Server Log In")
            if window:
                self.display.key(window, "Return")
                return
            time.sleep(0.01)


class HexChat(Client):
    name = "hexchat"

    def start(self):
        config = os.path.join(self.home, "hexchat")
        os.makedirs(config)
        if AS_USER:
            os.chown(config, AS_USER["user"], AS_USER["group"])
        with open(os.path.join(config, "hexchat.conf"), "w") as f:
            f.write("version = 2.16.1\nirc_nick1 = bench\nirc_nick2 = bench_\nirc_nick3 = "
                    "bench__\nirc_user_name = bench\nirc_real_name = bench\ngui_slist_skip = 1\n"
                    "gui_join_dialog = 0\nirc_who_join = 0\ngui_tray = 0\n")
        self.proc = self.spawn(["hexchat", "-d", config, "--no-plugins",
                                "irc://127.0.0.1:%d/%s" % (self.server.port, ROOM)])


class Konversation(Client):
    name = "konversation"

    def start(self):
        # KDE applications register on the session bus, and quit without one.
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             **AS_USER)
        address, pid = bus.stdout.split()[:2]
        self.bus_pid = int(pid)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.proc = self.spawn(["konversation", "--server", "127.0.0.1", "--port",
                                str(self.server.port), "--nick", "bench", "--channel", ROOM])

    def stop(self):
        super().stop()
        try:
            os.kill(self.bus_pid, signal.SIGKILL)
        except OSError:
            pass


class Irssi(Client):
    name = "irssi"
    gui = False

    def start(self):
        self.socket = "peers-bench-%d" % self.server.port
        subprocess.check_call(
            ["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "200",
             "-y", "50", "irssi --home=%s -c 127.0.0.1 -p %d -n bench" %
             (self.home, self.server.port)], env=self.env, **AS_USER)
        panes = subprocess.run(["tmux", "-L", self.socket, "list-panes", "-F", "#{pane_pid}"],
                               capture_output=True, text=True, env=self.env,
                               **AS_USER).stdout.split()
        server = subprocess.run(["tmux", "-L", self.socket, "display", "-p", "#{pid}"],
                                capture_output=True, text=True, env=self.env,
                               **AS_USER).stdout.split()
        self.pid_list = [int(panes[0]), int(server[0])]

        class Pid:
            pid = int(panes[0])
        self.proc = Pid

    def pids(self):
        return self.pid_list

    def ask_join(self):
        subprocess.call(["tmux", "-L", self.socket, "send-keys", "/join " + ROOM, "Enter"],
                        env=self.env, **AS_USER)

    def stop(self):
        subprocess.call(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                        stderr=subprocess.DEVNULL, **AS_USER)


class WeeChat(Client):
    name = "weechat"
    gui = False

    def start(self):
        commands = ("/server add bench 127.0.0.1/%d -notls -nicks=bench -autojoin=%s;"
                    "/connect bench" % (self.server.port, ROOM))
        self.proc = self.spawn(["weechat-headless", "--dir", os.path.join(self.home, "weechat"),
                                "-r", commands])


CLIENTS = {c.name: c for c in (Parlevox, HexChat, Konversation, Irssi, WeeChat)}


def run_once(kind, args, lines_for):
    server = Server()
    home = tempfile.mkdtemp(prefix="peers-bench-")
    if AS_USER:
        os.chown(home, AS_USER["user"], AS_USER["group"])
    client = kind(server, home, args)
    result = {}
    try:
        started = time.monotonic()
        client.start()
        if client.gui:
            window = None
            while not window and time.monotonic() - started < 30:
                window = client.display.visible_window(client.proc.pid)
                if not window:
                    time.sleep(0.005)
            if not window:
                raise RuntimeError("no window")
            result["start"] = time.monotonic() - started
            client.after_window()
        if not server.registered.wait(60):
            raise RuntimeError("no logon")
        pids = client.pids()
        time.sleep(1.0)
        client.ask_join()
        server.join_asked.wait(8)
        wait_quiet(pids)
        result["idle RSS"] = rss_mib(pids[0])

        answer = room_answer(server.nick, args.members)
        cpu0, wall0 = cpu_seconds(pids), time.monotonic()
        server.send(answer)
        server.ping("room")
        done = server.wait_pong("room", 120)
        if done is None:
            raise RuntimeError("no PONG after the room")
        result["room wall"] = done - wall0
        wait_quiet(pids)
        result["room CPU"] = cpu_seconds(pids) - cpu0

        lines = lines_for(kind.name)
        data = flood(lines)
        cpu0, wall0 = cpu_seconds(pids), time.monotonic()
        threading.Thread(target=lambda: (server.send(data), server.ping("flood")),
                         daemon=True).start()
        done = server.wait_pong("flood", args.timeout)
        if done is None:
            raise RuntimeError("no PONG after the flood")
        scale = args.lines / lines
        result["flood wall"] = (done - wall0) * scale
        wait_quiet(pids)
        result["flood CPU"] = (cpu_seconds(pids) - cpu0) * scale
        if args.shots and client.display:
            subprocess.call(["import", "-display", client.display.name, "-window", "root",
                             os.path.join(args.shots, kind.name + ".png")])
    finally:
        client.stop()
        server.close()
        shutil.rmtree(home, ignore_errors=True)
    return result


FIGURES = ["start", "idle RSS", "room CPU", "room wall", "flood CPU", "flood wall"]
UNITS = {"start": "s", "idle RSS": "MiB", "room CPU": "s", "room wall": "s", "flood CPU": "s",
         "flood wall": "s"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--parlevox", default="build/release/src/app/parlevox")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--members", type=int, default=5000)
    parser.add_argument("--clients", default=",".join(CLIENTS))
    parser.add_argument("--slow-lines", type=int, default=20000,
                        help="flood lines for Konversation, scaled up to --lines in the table")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--shots", help="folder for a screenshot of each GUI client after the "
                        "flood, to see that it shows the room")
    args = parser.parse_args()
    args.parlevox = os.path.abspath(args.parlevox)
    names = [n for n in args.clients.split(",") if n]

    def lines_for(name):
        return min(args.lines, args.slow_lines) if name == "konversation" else args.lines

    results = {n: [] for n in names}
    for round_number in range(1, args.rounds + 1):
        for name in names:
            try:
                figures = run_once(CLIENTS[name], args, lines_for)
            except Exception as error:  # a failed run is reported, the others go on
                print("round %d %s: failed: %s" % (round_number, name, error), flush=True)
                continue
            results[name].append(figures)
            print("round %d %-12s %s" % (round_number, name, "  ".join(
                "%s %.3f" % (k, v) for k, v in figures.items())), flush=True)

    print("\n%d flood lines (Konversation: %d, scaled), %d members, %d rounds; median [min-max]"
          % (args.lines, lines_for("konversation"), args.members, args.rounds))
    medians = {}
    print("%-13s" % "client" + "".join("%26s" % ("%s (%s)" % (f, UNITS[f])) for f in FIGURES))
    for name in names:
        row = "%-13s" % name
        for figure in FIGURES:
            values = [r[figure] for r in results[name] if figure in r]
            if not values:
                row += "%26s" % "-"
                continue
            medians[(name, figure)] = statistics.median(values)
            row += "%26s" % ("%.3f [%.3f-%.3f]" % (statistics.median(values), min(values),
                                                    max(values)))
        print(row)
    print("\nratio of each median to the best peer's (and, for Parlevox, to the best GUI peer)")
    for name in names:
        row = "%-13s" % name
        for figure in FIGURES:
            mine = medians.get((name, figure))
            peers = [medians[(n, figure)] for n in names
                     if n != "parlevox" and (n, figure) in medians]
            if mine is None or not peers:
                row += "%26s" % "-"
                continue
            text = "%.2fx" % (mine / min(peers))
            gui = [medians[(n, figure)] for n in names if n in ("hexchat", "konversation")
                   and (n, figure) in medians]
            if name == "parlevox" and gui:
                text += " (GUI %.2fx)" % (mine / min(gui))
            row += "%26s" % text
        print(row)


if __name__ == "__main__":
    main()
