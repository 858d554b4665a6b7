#!/usr/bin/python3
"""A screen reader's walk over the real program, through the AT-SPI bus.

Opens a PDF whose recovery draft was made for another file, answers "Apply the draft" as a
screen reader user does (the button's action, over the bus), then walks the whole accessible
tree again and again while the outline's rows are rebuilt: changes shown and hidden, every item
expanded and collapsed. Like a screen reader, it listens to the program's events and reads the
object each one names. The program, built with AddressSanitizer, must live through it all.

It starts a display of its own; run it inside a session bus of its own:
    dbus-run-session -- /usr/bin/python3 screen_reader_walk.py QUIREWELL WRITER
"""

import os
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi
except (ImportError, ValueError) as e:
    print("screen_reader_walk: no pyatspi (%s)" % e, file=sys.stderr)
    sys.exit(SKIP)


def safely(call, default=None):
    # An object may go while it is read: the bus then answers with an error, which is no fault.
    try:
        return call()
    except Exception:
        return default


def children(node):
    for i in range(safely(lambda: node.childCount, 0) or 0):
        child = safely(lambda: node.getChildAtIndex(i))
        if child is not None:
            yield child


def read(node):
    """What a screen reader asks of an object."""
    for ask in (lambda: node.name, lambda: node.description, lambda: node.getRole(),
                lambda: node.getState().getStates(), lambda: node.getIndexInParent(),
                lambda: node.parent, lambda: node.getRelationSet(), lambda: node.getAttributes(),
                lambda: node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS),
                lambda: node.queryText().getText(0, -1),
                lambda: node.queryAction().nActions):
        safely(ask)


def walk(node, depth=0):
    """Reads every object under the node, depth first; gives how many there were."""
    if depth > 60:
        return 0
    read(node)
    return 1 + sum(walk(child, depth + 1) for child in children(node))


def find(node, wanted, depth=0):
    if depth > 60:
        return None
    if safely(lambda: wanted(node), False):
        return node
    for child in children(node):
        found = find(child, wanted, depth + 1)
        if found is not None:
            return found
    return None


def button(node, name):
    return find(node, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name
                and n.getState().contains(pyatspi.STATE_SHOWING))


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    return action.doAction(names.index("Press") if "Press" in names else 0)


class Program:
    def __init__(self, command, env, log):
        self.log = log
        self.process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)

    def check_alive(self, when):
        if self.process.poll() is not None:
            self.log.flush()
            self.log.seek(0)
            raise SystemExit("screen_reader_walk: the program ended (%s) %s:\n%s"
                             % (self.process.returncode, when, self.log.read()))

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if safely(lambda: app.get_process_id()) == self.process.pid:
                return app
        return None

    def stop(self):
        stop(self.process)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def resize(program, width, height):
    # No window manager here: the window takes the size it is given at once.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                            str(program.process.pid)],
                           check=True, capture_output=True, text=True, timeout=60)
    for window in found.stdout.split():
        subprocess.run(["xdotool", "windowsize", window, str(width), str(height)],
                       check=True, capture_output=True, timeout=60)


def pump():
    # Delivers the events that came in, as a screen reader's main loop does.
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, program, find_it, seconds=60):
    end = time.monotonic() + seconds
    while True:
        program.check_alive("while waiting for " + what)
        pump()
        app = program.application()
        if app is not None:
            # What the bus's client kept from earlier answers may be out of date.
            safely(lambda: app.clear_cache())
        found = find_it()
        if found is not None:
            return found
        if time.monotonic() > end:
            raise SystemExit("screen_reader_walk: no " + what)
        time.sleep(0.1)


def start_display():
    """An X server on a display number that it picks itself, so that runs side by side never
    take the same one; gives the server and its display once it takes connections."""
    ready, told = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0", "1280x900x24",
                               "-nolisten", "tcp"], pass_fds=(told,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(told)
    with os.fdopen(ready) as number:
        display = number.readline().strip()
    if not display:
        stop(server)
        raise SystemExit("screen_reader_walk: Xvfb did not start")
    return server, ":" + display


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.access(LAUNCHER, os.X_OK):
        print("screen_reader_walk: no " + LAUNCHER, file=sys.stderr)
        return SKIP
    quirewell, writer = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="quirewell-a11y-") as home:
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_RUNTIME_DIR": home,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            # Memory used after it was freed ends the program at once, with where it happened.
            # It is killed at the end, so leaks are not its to report. libxkbcommon-x11 copies
            # the X server's names with strndup from buffers without a final NUL, which strict
            # string checks take for an overflow in a library that is not ours.
            "ASAN_OPTIONS": env.get("ASAN_OPTIONS", "")
            + ":detect_leaks=0:abort_on_error=1:strict_string_checks=0",
        })
        folder = os.path.join(home, "documents")
        os.makedirs(folder)
        written = subprocess.run([writer, folder], env=env, capture_output=True, text=True)
        if written.returncode != 0:
            raise SystemExit("screen_reader_walk: no fixture: " + written.stderr)
        book = written.stdout.strip()

        server, env["DISPLAY"] = start_display()
        os.environ["DISPLAY"] = env["DISPLAY"]  # xdotool looks there too
        bus = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        heard = []
        listener = lambda event: (heard.append(event.type), read(event.source))
        with open(os.path.join(home, "quirewell.log"), "w+") as log:
            program = Program([quirewell, book], env, log)
            try:
                for kind in ("object:", "window:", "focus:"):
                    pyatspi.Registry.registerEventListener(listener, kind)
                app = wait_for("program on the bus", program, program.application)
                apply = wait_for("question with \"Apply the draft\"", program, lambda: find(
                    find(app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG
                         and n.name == "A draft for another file?"),
                    lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                    and n.name == "Apply the draft"))
                walk(app)
                wait_for("answer taken", program, lambda: safely(lambda: press(apply) or None))
                # Right after the answer, and after each change that rebuilds the rows.
                # A smaller window lets go of the rows that no longer fit.
                rebuilds = ["Show changes", "Expand all (Ctrl+Shift+Plus)", (760, 400),
                            "Hide changes", (1100, 820), "Collapse all (Ctrl+Shift+Minus)"] * 2
                most = 0
                for step, change in enumerate([None] + rebuilds):
                    if isinstance(change, tuple):
                        resize(program, *change)
                    elif change is not None:
                        wait_for("button \"%s\" to press" % change, program,
                                 lambda: safely(lambda: press(button(app, change)) or None))
                    for _ in range(2):
                        pump()
                        safely(lambda: app.clear_cache())
                        most = max(most, walk(app))
                        program.check_alive("while the tree was walked (step %d)" % step)

                # What was walked is the draft applied, and its removed rows are in the tree.
                wait_for("button \"Show changes\" to press", program,
                         lambda: safely(lambda: press(button(app, "Show changes")) or None))
                wait_for("title field reading \"Part 1\"", program, lambda: find(
                    app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "Title"
                    and n.queryText().getText(0, -1) == "Part 1"))
                wait_for("removed row for \"Chapter 3\"", program, lambda: find(
                    app, lambda n: n.name.startswith("Removed: Chapter 3")))
                program.check_alive("at the end")
                if not heard:
                    raise SystemExit("screen_reader_walk: no event heard from the program")
                print("screen_reader_walk: %d walks over up to %d objects, %d events heard"
                      % (2 * (len(rebuilds) + 1), most, len(heard)))
                return 0
            finally:
                program.stop()
                stop(bus)
                stop(server)


if __name__ == "__main__":
    sys.exit(main())
