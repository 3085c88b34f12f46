#!/usr/bin/python3
"""The game as a screen reader meets it: runs under the Xvfb and with the accessibility
bus that tools/a11ysession.sh starts (the bus inside a D-Bus session), reads the windows'
tree through AT-SPI, plays a whole game from the keyboard alone (xdotool; seats 1 to 3
persons, seat 4 the computer), checks names, roles, states and the announcements on the
way, and reads the analysis of that game. A key listener that takes its time, as a screen reader's does, makes the game's bridge
hold each key back and send it on later; keys pressed during each computer turn must not
act in the next person's.
Usage: a11ysession.py GAME-BINARY [TREE-OUT]
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

game_binary = sys.argv[1]
tree_out = sys.argv[2] if len(sys.argv) > 2 else None
failures = []
events = []  # (kind, source name, source role, text)


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def pump(seconds=0.0):
    """Delivers the bridge's events for a while."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.time() >= end:
            return
        time.sleep(0.02)


def wait_for(what, check, seconds=15.0):
    end = time.time() + seconds
    while time.time() < end:
        pump()
        try:
            result = check()
        except Exception:  # an object that went away while it was read
            result = None
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for " + what)
    return None


def on_event(event):
    try:
        source = event.source
        name = source.name if source else ""
        role = source.getRoleName() if source else ""
    except Exception:
        name, role = "", ""
    text = event.any_data if isinstance(event.any_data, str) else ""
    if event.type.startswith("object:state-changed:showing") and role == "notification" and \
            event.detail1:
        text = name  # the news, read as a screen reader reads it when it shows
    events.append((event.type, name, role, text, event.detail1))


keys_heard = []


def on_key(event):
    """A screen reader's key listener: every key waits for it, and it lets each one go on."""
    keys_heard.append(event.event_string)
    time.sleep(0.05)
    return False


def announcements_since(mark):
    """The news told since the mark: one notification per pass of the game's event loop."""
    return [e[3] for e in events[mark:]
            if e[0].startswith("object:state-changed:showing") and e[2] == "notification" and
            e[3]]


def walk(node, depth=0, lines=None):
    if lines is None:
        lines = []
    try:
        states = node.getState().getStates()
        shown = [pyatspi.stateToString(s) for s in states
                 if s in (pyatspi.STATE_FOCUSED, pyatspi.STATE_CHECKED, pyatspi.STATE_SHOWING,
                          pyatspi.STATE_ENABLED, pyatspi.STATE_CHECKABLE,
                          pyatspi.STATE_FOCUSABLE)]
        lines.append("%s[%s] %r %s" % ("  " * depth, node.getRoleName(), node.name,
                                        " ".join(shown)))
        for child in node:
            if child is not None:
                walk(child, depth + 1, lines)
    except Exception as error:
        lines.append("%s(gone: %s)" % ("  " * depth, error))
    return lines


def find(root, name, role=None, showing=True):
    """The first object of that name (and role) under root, by a breadth-first walk."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        try:
            if node.name == name and (role is None or node.getRoleName() == role):
                if not showing or node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            queue.extend(child for child in node if child is not None)
        except Exception:
            continue
    return None


def find_prefix(root, prefix, role=None):
    queue = [root]
    while queue:
        node = queue.pop(0)
        try:
            if node.name and node.name.startswith(prefix) and \
                    (role is None or node.getRoleName() == role) and \
                    node.getState().contains(pyatspi.STATE_SHOWING):
                return node
            queue.extend(child for child in node if child is not None)
        except Exception:
            continue
    return None


def focused(root):
    queue = [root]
    while queue:
        node = queue.pop(0)
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRoleName() != "frame":
                return node
            queue.extend(child for child in node if child is not None)
        except Exception:
            continue
    return None


def expect_focus(app, name, role=None):
    node = wait_for("the focus on %r" % name,
                    lambda: (lambda f: f if f and f.name == name else None)(focused(app)), 5)
    if node and role and node.getRoleName() != role:
        fail("%r is a %s, not a %s" % (name, node.getRoleName(), role))
    return node


def showing_window(app):
    """The window of the game that shows now."""
    return next((w for w in app if w is not None and
                 w.getState().contains(pyatspi.STATE_SHOWING)), None)


def check_menu_covered(app, panel):
    for name in ("Neues Spiel", "Highscore", "Beenden"):
        node = find(app, name, "push button", showing=False)
        if node and node.parent.getRoleName() == "frame" and \
                node.getState().contains(pyatspi.STATE_SHOWING):
            fail("the menu button %r reads as showing under the %s panel" % (name, panel))


def check_highscore_panel(app):
    panel = find(app, "Highscore", "panel")
    if not panel:
        fail("no high-score panel")
        return
    names = [child.name for child in panel if child is not None]
    rows = [n for n in names if n.startswith("Platz ")]
    alone = [n for n in names if n.strip().isdigit()]
    if len(rows) != 10 or alone:
        fail("the high-score panel holds %d rows and %d points alone: %r" %
             (len(rows), len(alone), names))
    check_menu_covered(app, "high-score")


def check_new_game_panel(app):
    window = showing_window(app)
    if not window or window.getRoleName() != "frame":
        fail("the start window is a %s" % (window.getRoleName() if window else None))
    for seat in (1, 2, 3, 4):
        box = find_prefix(app, "Spieler %d: " % seat, "check box")
        if not box:
            fail("no box of seat %d" % seat)
            continue
        focusable = box.getState().contains(pyatspi.STATE_FOCUSABLE)
        try:
            actions = [box.queryAction().getName(i) for i in range(box.queryAction().nActions)]
        except NotImplementedError:
            actions = []
        if seat == 1 and (focusable or "Press" in actions):
            fail("seat 1's box offers %r and focusable %s" % (actions, focusable))
        if seat > 1 and (not focusable or "Press" not in actions):
            fail("seat %d's box offers %r and focusable %s" % (seat, actions, focusable))
    check_menu_covered(app, "new-game")


def check_game_window(app):
    window = showing_window(app)
    if not window or window.getRoleName() != "frame":
        fail("the game window is a %s" % (window.getRoleName() if window else None))
        return
    unnamed = [c.getRoleName() for c in window if c is not None and not c.name and
               c.getRoleName() == "label"]
    if unnamed:
        fail("the game window holds unnamed labels: %r" % unnamed)
    for name in ("Spieler 1, Chance: offen", "Spieler 4, 1er: offen"):
        cell = find(app, name, "push button")
        if not cell or not cell.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("the cell %r does not take the focus" % name)


def check_analysis(app):
    """A on the menu: the analysis of the game just played, read as a screen reader reads it;
    Down selects the next decision, Escape closes it."""
    keys("a")
    chart = wait_for("the analysis' chart with its figures", lambda: [
        c for c in [find(app, "Erwartete Punkte im Lauf des Spiels", "chart")]
        if c and (c.description or "").startswith("Spieler 1: Start 255,7, nach Runde 1 ")], 15)
    if not chart:
        return
    figures = chart[0].description.split("\n")
    print("the analysis' chart, read: %d lines, the first %r" % (len(figures), figures[0]))
    if len(figures) != 4 or not all(", Ende " in f for f in figures):
        fail("the chart's figures do not tell every seat to its end: %r" % figures)
    listed = find_prefix(app, "Entscheidungen, 1 von ", "list")
    if not listed or not (listed.description or "").startswith("Spieler 1, Runde 1, 1. Wurf: "):
        fail("the first decision is not read: %r" % (listed.name if listed else None))
    summary = find_prefix(app, "Spieler 1: ", "label")
    if not summary or "erwartet" not in summary.name:
        fail("the summary is not read: %r" % (summary.name if summary else None))
    keys("Down")
    if not wait_for("the second decision read",
                    lambda: find_prefix(app, "Entscheidungen, 2 von ", "list"), 5):
        return
    # V: the player's history, read from the records; the game just played is in it.
    keys("v")
    chart = wait_for("the history's chart of points with its figures", lambda: [
        c for c in [find(app, "Punkte je Spiel", "chart")]
        if c and (c.description or "")], 15)
    if not chart:
        return
    print("the history's chart, read: %r" % chart[0].description.split("\n")[0])
    row = find_prefix(app, "Spieler 1: 1 Spiel, ", None)
    if not row or "Mittel " not in row.name or "je Entscheidung" not in row.name:
        fail("the history's row of the person is not read: %r" % (row.name if row else None))
    else:
        print("the history's row, read: %r" % row.name)
    keys("g")
    if not wait_for("the game's analysis again",
                    lambda: find(app, "Erwartete Punkte im Lauf des Spiels", "chart"), 5):
        return
    keys("Escape")
    wait_for("the analysis closed",
             lambda: not find(app, "Erwartete Punkte im Lauf des Spiels", "chart"), 5)


def x_window(title, width, height):
    """The visible X window of the game with that size."""
    end = time.time() + 15
    while time.time() < end:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                             capture_output=True, text=True).stdout.split()
        for wid in ids:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                                      capture_output=True, text=True).stdout
            values = dict(line.split("=") for line in geometry.split())
            # A window that went between the search and this question has no size.
            if values.get("WIDTH") == str(width) and values.get("HEIGHT") == str(height):
                return wid
        time.sleep(0.1)
    fail("no visible %dx%d window %r" % (width, height, title))
    return None


def keys(*names):
    """Keys as a keyboard sends them, to the window that has the X focus."""
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)
    pump(0.15)


def main():
    # The X server is tools/a11ysession.sh's, on $DISPLAY, and already takes clients.
    # The pointer rests outside the windows: nothing here is done with the mouse.
    subprocess.run(["xdotool", "mousemove", "1010", "750"])
    config = tempfile.mkdtemp()
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_DATA_HOME=config, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    log = open(os.path.join(config, "log"), "w")
    game = subprocess.Popen([game_binary], env=env, stdout=log, stderr=log)
    try:
        run(game)
    finally:
        if game.poll() is None:
            game.kill()
        log.close()
        print(open(os.path.join(config, "log")).read(), end="")


def run(game):
    global desktop
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the game on the accessibility bus",
                   lambda: next((a for a in desktop if a is not None and
                                 a.name.lower() == "quobble"), None), 20)
    if not app:
        return
    for kind in ("object:state-changed:showing",
                 "object:property-change:accessible-name", "object:state-changed:focused",
                 "object:state-changed:checked", "focus:"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True,
        preemptive=True)

    # --- The start window ---
    start = x_window("^Quobble$", 300, 400)
    subprocess.run(["xdotool", "windowfocus", "--sync", start])  # as a window manager would
    pump(0.5)
    for name in ("Neues Spiel", "Highscore", "Beenden"):
        node = wait_for("the menu button %r" % name, lambda: find(app, name, "push button"))
        if node and not node.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("%r cannot take the focus" % name)
    keys("Down")
    expect_focus(app, "Neues Spiel", "push button")
    keys("Down")
    expect_focus(app, "Highscore")
    keys("Return")
    wait_for("the high-score rows", lambda: find(app, "Platz 1: Quobble, 0 Punkte", "label"))
    check_highscore_panel(app)
    expect_focus(app, "OK", "push button")
    keys("Escape")
    expect_focus(app, "Highscore")
    keys("Up", "Return")  # "Neues Spiel"
    expect_focus(app, "Name von Spieler 1", "text")
    check_new_game_panel(app)
    tree = walk(app)
    for seat in (2, 3):
        keys("Tab")
        box = expect_focus(app, "Spieler %d: Computer" % seat, "check box")
        keys("space")
        box = wait_for("seat %d a person" % seat,
                       lambda: find(app, "Spieler %d: Mensch" % seat, "check box"))
        if box and not box.getState().contains(pyatspi.STATE_CHECKED):
            fail("the box of seat %d is not checked for a person" % seat)
        keys("Tab")
        expect_focus(app, "Name von Spieler %d" % seat, "text")
    keys("Return")  # "OK": three persons and the computer

    # --- The game, by keys alone ---
    board = x_window("^Quobble$", 521, 429)
    subprocess.run(["xdotool", "windowfocus", "--sync", board])
    pump(0.3)
    check_game_window(app)
    tree += walk(app)
    turns = 0
    computer_heard = False
    computer_keys = late_keys = 0
    for _ in range(60):
        # A person's turn: "Würfeln" shows, and no throw is made yet.
        ready = wait_for("a person's turn or the end", lambda: (
            find(app, "Würfe: 3", "label") and find(app, "Würfeln", "push button")) or
            find(app, "Confirm", None, False) or
            [a for a in announcements_since(0) if "gewonnen" in a], 120)
        if not ready or [a for a in announcements_since(0) if "gewonnen" in a]:
            break
        turns += 1
        mark = len(events)
        if turns == 2:
            # Space held down past the keyboard's repeat delay throws once.
            subprocess.run(["xdotool", "keydown", "space"], check=True)
            time.sleep(1.2)
            subprocess.run(["xdotool", "keyup", "space"], check=True)
            pump(0.3)
            if not wait_for("one throw of a held Space", lambda: find(app, "Würfe: 2", "label"), 5):
                fail("a held Space did not throw exactly once")
        else:
            keys("space")
        wait_for("the throw's announcement",
                 lambda: [a for a in announcements_since(mark) if "würfelt:" in a], 5)
        if turns == 1:
            keys("1")
            wait_for("the hold's announcement",
                     lambda: [a for a in announcements_since(mark)
                              if a.startswith("Würfel 1:") and a.endswith("gehalten.")], 5)
            die = find_prefix(app, "Würfel 1: ", "check box")
            if not die or not die.getState().contains(pyatspi.STATE_CHECKED) or \
                    "gehalten" not in die.name:
                fail("die 1 is not read as held: %r" % (die.name if die else None))
            keys("1")
        keys("Down")
        cell = focused(app)
        if not cell or ", jetzt " not in (cell.name or ""):
            fail("the selected cell does not tell what it takes: %r" %
                 (cell.name if cell else None))
        before_computer = turns % 3 == 0  # seat 3 writes, and the computer plays
        if before_computer:
            subprocess.run(["xdotool", "key", "Return"], check=True)
            # Keys while the computer plays (from a tenth of a second after the write, with
            # half a second after its first throw): read once its pauses are over and held
            # back by the bridge, they must not throw or hold for the person who comes next.
            presser = subprocess.Popen(["xdotool", "sleep", "0.35", "key", "--delay", "30",
                                        "space", "1", "space"])
        else:
            keys("Return")
        # The write and the next turn come in one go: the later is what is read.
        wait_for("the next turn's announcement",
                 lambda: [a for a in announcements_since(mark) if " ist am Zug" in a or
                          "gewonnen" in a], 5)
        # A reader that asks late (the computer's turn holds the game) may read the turn's
        # own news in place of the one that told the computer's turn.
        if any("(Computer)" in a or "Spieler 4 würfelt:" in a
               for a in announcements_since(mark)):
            computer_heard = True
        if before_computer:
            presser.wait()
            computer_keys += 1
            if wait_for("the person after the computer", lambda: [
                    a for a in announcements_since(mark)
                    if (" ist am Zug" in a and "(Computer)" not in a) or "gewonnen" in a], 30):
                pump(1.0)
                if not [a for a in announcements_since(mark) if "gewonnen" in a]:
                    die = find_prefix(app, "Würfel 1: ", "check box")
                    if not find(app, "Würfe: 3", "label") or \
                            (die and die.name.endswith("gehalten")):
                        late_keys += 1
                        fail("keys pressed during the computer's turn acted in the next (%s)" %
                             (die.name if die else None))
    heard = announcements_since(0)
    print("keys pressed during %d computer turns; they acted late in %d; the screen reader's "
          "listener heard %d key events" % (computer_keys, late_keys, len(keys_heard)))
    if computer_keys < 12 or not keys_heard:
        fail("the keys during the computer's turns were not put to the test")
    if turns != 39:
        fail("the persons played %d turns, not 39" % turns)
    # A computer turn tells its turn, throws, holds and write: at least its turn, a throw
    # and a write in each of its 13 turns.
    computer_news = sum(a.count("Spieler 4 ist am Zug (Computer)") + a.count("Spieler 4 würfelt:") +
                        a.count("Spieler 4 hält") + a.count("Spieler 4 trägt ")
                        for a in heard)
    print("announcements of the computer seat's 13 turns: %d" % computer_news)
    if not computer_heard or computer_news < 3 * 13:
        fail("the computer seat's turns were not announced")
    winner = [a for a in heard if "das Spiel gewonnen." in a]
    if not winner:
        fail("the winner was not announced")

    # --- The winner's box, the pause, and back on the start window ---
    box = None
    end = time.time() + 10
    while time.time() < end and not box:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Confirm$"],
                             capture_output=True, text=True).stdout.split()
        box = ids[0] if ids else None
        pump(0.1)
    if not box:
        fail("no winner box")
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", box])
    keys("Return")
    start = x_window("^Quobble$", 300, 400)
    subprocess.run(["xdotool", "windowfocus", "--sync", start])
    pump(0.3)
    expect_focus(app, "Neues Spiel")
    pump(0.5)
    keys("Down")
    expect_focus(app, "Highscore")
    keys("Return")
    row = wait_for("the players' result in the table",
                   lambda: find_prefix(app, "Platz 1: Spieler "), 10)
    if not row:
        now = focused(app)
        print("the focus is on %r; the first row reads %r" % (
            now.name if now else None, (find_prefix(app, "Platz 1:") or desktop).name))
    print("the table after the game: %s" % (row.name if row else None))
    keys("Escape")
    expect_focus(app, "Highscore")
    check_analysis(app)
    expect_focus(app, "Highscore")  # back where it was before the analysis
    keys("Down", "Return")  # "Beenden"
    for _ in range(100):
        if game.poll() is not None:
            break
        time.sleep(0.1)
    if game.poll() != 0:
        fail("the game did not end with 0 on \"Beenden\" (%s)" % game.poll())

    kinds = sorted(set(e[0] for e in events))
    print("events heard: %d (%s)" % (len(events), ", ".join(kinds)))
    print("announcements: %d, among them:" % len(heard))
    for line in heard[:12] + ["..."] + heard[-4:]:
        print("  " + line)
    if tree_out:
        with open(tree_out, "w") as out:
            out.write("\n".join(tree) + "\n")
    print("the tree as read through AT-SPI (start window and game window):")
    for line in tree[:70]:
        print("  " + line)


main()
if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("the game was played by keys alone and read through AT-SPI as designed")
