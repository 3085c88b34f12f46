#!/usr/bin/python3
"""Storms of keys and clicks while the computer plays, and the person's turn after them:
runs under the Xvfb that tools/stormsession.sh starts, plays the real game with seat 1 a
person and seats 2-4 computers, and in each round sends random keys and clicks to the game
window during the computer seats' turns. When seat 1's turn comes back, nothing of the
storm may act in it: the dice unthrown, "Würfe: 3", no cell of seat 1 written beyond its
own writes, nothing selected, no message box.

With --bridge (inside a D-Bus session with the accessibility bus) the game's accessibility
bridge is on, a second process listens to every key as a screen reader does (it holds
each one a little), and the turns and the checks are also read through AT-SPI. Without it
the game runs with no accessibility at all and is read from its pictures alone.

Usage: stormsession.py GAME-BINARY STORMS [--bridge] [--seed N]
Prints "acted in X of N" and exits 1 when any storm acted or the storms could not be run.
"""
import argparse
import hashlib
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

# Where things stand on the game window (pixels from its top-left corner).
WINDOW = (521, 429)
TRAY = (284, 332, 221, 85)  # the dice, "Würfe: n" and "Würfeln"
NAME = (300, 70, 128, 16)  # "Spieler: NAME"
DICE_BUTTON = (420, 384, 69, 21)
END_BUTTON = (296, 264, 197, 21)
CELL = (29, 13)
LAST_CELL = 17


def row_y(cell):
    return 48 + 20 * (cell - 1) + (8 if cell > 8 else 0) + (12 if cell > 16 else 0)


def cell_rect(seat, cell):
    return (108 + 40 * (seat - 1), row_y(cell)) + CELL


# Seat 1's column with the dark strips around its boxes, where the selection's frame and
# the current player's marker stand.
COLUMN = (103, row_y(1) - 4, 38, row_y(LAST_CELL) + CELL[1] + 4 - (row_y(1) - 4))
STORM_KEYS = ["space", "1", "2", "3", "4", "5", "Up", "Down", "Return", "Escape",
              "question", "Tab"]

failures = []


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def xdotool(*args, check=False):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                          text=True, check=check).stdout


def x_window(width, height, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for wid in xdotool("search", "--onlyvisible", "--name", "^Quobble$").split():
            shell = xdotool("getwindowgeometry", "--shell", wid)
            values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
            if values.get("WIDTH") == str(width) and values.get("HEIGHT") == str(height):
                return wid, int(values["X"]), int(values["Y"])
        time.sleep(0.05)
    return None


class Picture:
    """One look at the game window, as raw RGB bytes."""

    def __init__(self, wid):
        data = subprocess.run(["import", "-window", wid, "-depth", "8", "rgb:-"], capture_output=True).stdout
        self.ok = len(data) == WINDOW[0] * WINDOW[1] * 3
        self.data = data

    def part(self, rect, holes=()):
        x, y, w, h = rect
        digest = hashlib.md5()
        for row in range(y, y + h):
            line = bytearray(self.data[(row * WINDOW[0] + x) * 3:(row * WINDOW[0] + x + w) * 3])
            for hx, hy, hw, hh in holes:
                if hy <= row < hy + hh:
                    for col in range(max(hx, x), min(hx + hw, x + w)):
                        line[(col - x) * 3:(col - x) * 3 + 3] = b"\0\0\0"
            digest.update(line)
        return digest.hexdigest()

    def cells(self):
        # Inside the frame the current player's marker draws around each box.
        inner = lambda x, y, w, h: (x + 2, y + 2, w - 4, h - 4)
        return [self.part(inner(*cell_rect(1, c))) for c in range(1, LAST_CELL + 1)]

    def strips(self):
        return self.part(COLUMN, [cell_rect(1, c) for c in range(1, LAST_CELL + 1)])


class Reader:
    """The game as read through the accessibility bus (with --bridge only)."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.news = []  # (time heard, text)
        self.app = None
        # The game tells its news as notifications that show, named by the news of one pass
        # of its event loop; news later in the pass joins the name.
        for kind in ("object:state-changed:showing", "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            source = event.source
            role = source.getRoleName() if source else ""
            text = source.name if source else ""
        except Exception:
            role, text = "", ""
        if role == "notification" and text:
            self.news.append((time.time(), text))

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def find_app(self, seconds=20):
        end = time.time() + seconds
        desktop = self.pyatspi.Registry.getDesktop(0)
        while time.time() < end:
            self.pump()
            for app in desktop:
                try:
                    if app is not None and app.name.lower() == "quobble":
                        self.app = app
                        return True
                except Exception:
                    pass
            time.sleep(0.05)
        return False

    def nodes(self):
        queue = [self.app]
        while queue:
            node = queue.pop(0)
            try:
                showing = node.getState().contains(self.pyatspi.STATE_SHOWING)
                yield node, showing
                queue.extend(child for child in node if child is not None)
            except Exception:
                continue

    def look(self):
        """What the tree shows of the turn: throws label, dice names, the focused cell and
        any window beside the game's."""
        seen = {"throws": None, "dice": [], "focused": None, "windows": [], "player": None}
        for node, showing in self.nodes():
            try:
                name, role = node.name or "", node.getRoleName()
                if role in ("frame", "dialog", "alert", "window") and showing:
                    seen["windows"].append("%s %r" % (role, name))
                if not showing:
                    continue
                if name.startswith("Würfe: "):
                    seen["throws"] = name
                elif name.startswith("Würfel "):
                    seen["dice"].append(name)
                elif name.startswith("Spieler: "):
                    seen["player"] = name
                if role != "frame" and node.getState().contains(self.pyatspi.STATE_FOCUSED):
                    seen["focused"] = "%s %r" % (role, name)
            except Exception:
                continue
        return seen


class Listener:
    """A screen reader's key listener, in a process of its own so that the keys it holds
    do not hold the reading of the game."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, __file__, "--listen"],
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.heard = 0
        self.last = time.time()
        ready = self.process.stdout.readline()
        if ready.strip() != "listening":
            fail("the key listener did not start")

    def read(self):
        while select.select([self.process.stdout], [], [], 0)[0]:
            line = self.process.stdout.readline()
            if not line:
                return
            self.heard += 1
            self.last = time.time()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def listen():
    import pyatspi
    from gi.repository import GLib

    def on_key(event):
        print(event.event_string, flush=True)
        time.sleep(0.05)
        return False

    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True,
        preemptive=True)
    print("listening", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        time.sleep(0.005)


class Storm(threading.Thread):
    """Random keys and clicks on the game window while they may be sent (see Watch)."""

    def __init__(self, wid, origin, rng):
        super().__init__(daemon=True)
        self.wid, self.origin, self.rng = wid, origin, rng
        self.stop = threading.Event()
        self.until = float("inf")  # sent only before this time
        self.keys = self.clicks = 0
        self.last_sent = None

    def point(self):
        rng = self.rng
        choice = rng.random()
        if choice < 0.25:
            x, y, w, h = DICE_BUTTON
        elif choice < 0.45:
            x, y, w, h = cell_rect(1, rng.choice([c for c in range(1, 17) if c not in (7, 8)]))
        elif choice < 0.55:
            x, y, w, h = 300, 344, 190, 30  # the dice
        elif choice < 0.6:
            x, y, w, h = END_BUTTON
        else:
            x, y, w, h = 0, 0, WINDOW[0], WINDOW[1]
        return self.origin[0] + x + rng.randrange(w), self.origin[1] + y + rng.randrange(h)

    def run(self):
        while not self.stop.is_set():
            # The action is chosen before the clock is asked, so that it goes at once.
            key = self.rng.random() < 0.5
            command = (["key", "--delay", "0", self.rng.choice(STORM_KEYS)] if key else
                       ["mousemove"] + [str(v) for v in self.point()] + ["click", "1"])
            if time.time() < self.until:
                xdotool(*command)
                self.last_sent = time.time()
                if key:
                    self.keys += 1
                else:
                    self.clicks += 1
            self.stop.wait(self.rng.uniform(0.02, 0.12))
        # The pointer leaves the window, so no tooltip opens under it in the next turn.
        xdotool("mousemove", "1010", "750")


class Watch(threading.Thread):
    """Looks at the window again and again while the storm blows, and tells it until when
    it may send. During seats 2 and 3 it may send freely: seat 4's turn comes between them
    and seat 1. Seat 4 shows each step of its turn (its turn, a throw, a hold), and after
    each it waits at least half a second before the next, which may be its write and seat
    1's turn: the storm may send for 0.3 s from the last look that did not show the step
    yet. So every key and click is sent before seat 1's turn begins."""

    WINDOW_AFTER_STEP = 0.3

    def __init__(self, session, storm):
        super().__init__(daemon=True)
        self.session, self.storm = session, storm
        self.done = threading.Event()
        self.seat4 = False
        self.back = None  # when seat 1's name was seen again
        self.looks = self.names = 0

    def run(self):
        names = [self.session.name_two]
        last = None
        before = time.time()
        while not self.done.is_set():
            taken = time.time()
            picture = Picture(self.session.wid)
            if not picture.ok:
                continue
            name, tray = picture.part(NAME), picture.part(TRAY)
            self.looks += 1
            if name == self.session.name_one:
                self.storm.until = 0
                self.back = time.time()
                self.names = len(names)
                return
            if name != names[-1]:
                names.append(name)  # seat 3, seat 4
                if len(names) == 3:
                    self.seat4 = True
            if self.seat4 and (name, tray) != last:
                self.storm.until = before + self.WINDOW_AFTER_STEP
            last = (name, tray)
            before = taken


class Session:
    def __init__(self, game_binary, bridge, rng):
        self.binary, self.bridge, self.rng = game_binary, bridge, rng
        self.reader = Reader() if bridge else None
        self.listener = Listener() if bridge else None
        self.game = None
        self.storms = self.acted = self.unsure = 0
        self.keys = self.clicks = 0
        self.margins = []

    def pump(self, seconds=0.0):
        end = time.time() + seconds
        while True:
            if self.reader:
                self.reader.pump()
            if self.listener:
                self.listener.read()
            if time.time() >= end:
                return
            time.sleep(0.01)

    def start_game(self):
        self.stop_game()
        home = tempfile.mkdtemp()
        env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, QT_QPA_PLATFORM="xcb")
        if self.bridge:
            env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        else:
            for name in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY",
                         "AT_SPI_BUS_ADDRESS"):
                env.pop(name, None)
            # No session bus to find the accessibility bus on, and none started for it.
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus"
        xdotool("mousemove", "1010", "750")
        self.log = open(os.path.join(home, "log"), "w")
        self.game = subprocess.Popen([self.binary], env=env, stdout=self.log, stderr=self.log)
        start = x_window(300, 400)
        if not start:
            fail("no start window")
            return False
        if self.reader and not self.reader.find_app():
            fail("the game is not on the accessibility bus")
            return False
        xdotool("windowfocus", "--sync", start[0])
        self.pump(0.3)
        xdotool("key", "--delay", "80", "Down", "Return")
        self.pump(0.3)
        xdotool("key", "Return")  # seat 1 a person, seats 2-4 computers
        board = x_window(*WINDOW)
        if not board:
            fail("no game window")
            return False
        self.wid, self.origin = board[0], board[1:]
        xdotool("windowfocus", "--sync", self.wid)
        self.pump(0.5)
        first = self.steady()
        self.fresh_tray, self.name_one, self.fresh_strips = (
            first.part(TRAY), first.part(NAME), first.strips())
        self.written = first.cells()
        return True

    def stop_game(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.game = None

    def look(self):
        picture = Picture(self.wid)
        while not picture.ok:
            self.pump(0.05)
            picture = Picture(self.wid)
        return picture

    def steady(self, seconds=10):
        """A look at the window once it shows the same on two looks in a row."""
        last = self.look()
        end = time.time() + seconds
        while time.time() < end:
            self.pump(0.05)
            now = self.look()
            if now.data == last.data:
                return now
            last = now
        return last

    def wait_until(self, check, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            self.pump(0.03)
            picture = self.look()
            if check(picture):
                return picture
        return None

    def turn(self, round_number):
        """Seat 1 throws and writes; returns False when its turn did not go as keyed."""
        xdotool("key", "space")
        if not self.wait_until(lambda p: p.part(TRAY) != self.fresh_tray, 10):
            fail("round %d: seat 1's throw did not show" % round_number)
            return False
        self.steady()
        xdotool("key", "--delay", "80", "Down", "Return")
        # The write shows in seat 1's column and the turn passes to seat 2.
        after = self.wait_until(lambda p: p.cells() != self.written and
                                p.part(NAME) != self.name_one, 10)
        if not after:
            fail("round %d: seat 1's write did not show" % round_number)
            return False
        # The write and seat 2's turn show in one picture; seat 2 may be quick.
        self.written, self.name_two = after.cells(), after.part(NAME)
        return True

    def storm(self, round_number):
        """The storm during the computer seats' turns and the check of seat 1's next turn;
        returns whether the game can go on."""
        mark = len(self.reader.news) if self.reader else 0
        storm = Storm(self.wid, self.origin, self.rng)
        watch = Watch(self, storm)
        began = time.time()
        storm.start()
        watch.start()
        watch.join(40)
        storm.stop.set()
        storm.join()
        watch.done.set()
        stopped = storm.last_sent or began
        self.keys += storm.keys
        self.clicks += storm.clicks
        stopped_by_seat4 = watch.seat4
        # Seat 1's turn comes back.
        if self.reader:
            found = None
            end = time.time() + 30
            while time.time() < end and not found:
                self.pump(0.02)
                found = next((t for t, text in self.reader.news[mark:]
                              if "Runde %d: Spieler 1 ist am Zug" % (round_number + 1)
                              in text), None)
            back = found
        else:
            picture = self.wait_until(lambda p: p.part(NAME) == self.name_one, 30)
            back = time.time() if picture else None
        if not back:
            self.storms += 1
            self.acted += 1
            fail("storm %d: seat 1's turn did not come back in round %d" %
                 (self.storms, round_number + 1))
            return False
        if not stopped_by_seat4:
            # Seat 1's turn came before the storm saw seat 4 play: a key of the storm may
            # have been pressed in that turn. The storm does not count.
            self.unsure += 1
            print("storm in round %d stopped only by seat 1's turn (%d looks, %d names seen); "
                  "not counted" % (round_number, watch.looks, watch.names), flush=True)
            return False
        self.margins.append(back - stopped)
        # A short moment for whatever the storm left on its way: keys the listener still
        # holds, clicks and keys the game has not yet read.
        end = time.time() + 10
        self.pump(0.5)
        while self.listener and time.time() < end and time.time() - self.listener.last < 0.5:
            self.pump(0.05)
        self.pump(0.3)
        acted = self.check(round_number + 1)
        self.storms += 1
        print("storm %d (round %d): %d keys, %d clicks in %.1f s, stopped %.2f s before seat 1's turn "
              "was seen: %s" % (self.storms, round_number, storm.keys, storm.clicks,
                                stopped - began,
                                back - stopped, "ACTED: " + "; ".join(acted) if acted else
                                "nothing acted"), flush=True)
        if acted:
            self.acted += 1
            return False
        return True

    def check(self, round_number):
        acted = []
        picture = self.steady()
        if picture.part(NAME) != self.name_one:
            acted.append("the turn is not seat 1's")
        if picture.part(TRAY) != self.fresh_tray:
            acted.append("the dice or the throws are not as at a turn's start")
        if picture.cells() != self.written:
            changed = [c for c, (a, b) in enumerate(zip(picture.cells(), self.written), 1)
                       if a != b]
            acted.append("seat 1's cells changed (rows %s)" % changed)
        if picture.strips() != self.fresh_strips:
            acted.append("a mark stands in seat 1's column (a selection)")
        windows = [w for w in xdotool("search", "--onlyvisible", "--pid",
                                      self.game.pid).split() if w != self.wid]
        named = [xdotool("getwindowname", w).strip() for w in windows]
        if windows:
            acted.append("another window is open: %s" % named)
        if self.reader:
            seen = self.reader.look()
            if seen["player"] != "Spieler: Spieler 1":
                acted.append("the tree reads %r" % seen["player"])
            if seen["throws"] != "Würfe: 3":
                acted.append("the tree reads %r" % seen["throws"])
            thrown = [d for d in seen["dice"] if not d.endswith(": nicht geworfen")]
            if thrown or len(seen["dice"]) != 5:
                acted.append("the tree's dice: %s" % seen["dice"])
            if seen["focused"]:
                acted.append("the focus is on %s" % seen["focused"])
            if len(seen["windows"]) > 1:
                acted.append("the tree shows windows %s" % seen["windows"])
        return acted

    def run(self, wanted):
        while self.storms + self.unsure < wanted * 2 and self.storms < wanted:
            if not self.start_game():
                return
            # Round 13's computer turns end the game: storms in rounds 1 to 12.
            for round_number in range(1, 13):
                if self.storms >= wanted:
                    break
                if not self.turn(round_number) or not self.storm(round_number):
                    break
        self.stop_game()


def main():
    if sys.argv[1:] == ["--listen"]:
        listen()
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("storms", type=int)
    parser.add_argument("--bridge", action="store_true")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    # For a session that hangs: the stacks after that many seconds, and the end.
    if os.environ.get("STORM_TRACE_AFTER"):
        import faulthandler
        faulthandler.dump_traceback_later(float(os.environ["STORM_TRACE_AFTER"]), exit=True)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print("storms %s the bridge, seed %d" % ("with" if args.bridge else "without", seed),
          flush=True)
    session = Session(os.path.realpath(args.game), args.bridge, random.Random(seed))
    try:
        session.run(args.storms)
    finally:
        session.stop_game()
        if session.listener:
            session.listener.stop()
    mode = "with the bridge" if args.bridge else "without the bridge"
    print("%s: acted in %d of %d storms (%d keys, %d clicks; %d not counted%s)" % (
        mode, session.acted, session.storms, session.keys, session.clicks, session.unsure,
        "; the listener heard %d key events" % session.listener.heard
        if session.listener else ""), flush=True)
    if session.margins:
        print("the storms ended %.2f to %.2f s before seat 1's turn was seen" %
              (min(session.margins), max(session.margins)))
    if session.storms < args.storms:
        fail("only %d of %d storms were run" % (session.storms, args.storms))
    if session.listener and session.listener.heard == 0:
        fail("the key listener heard no key")
    if session.acted:
        fail("keys or clicks of a storm acted in seat 1's turn in %d of %d storms" %
             (session.acted, session.storms))
    sys.exit(1 if failures else 0)


main()
