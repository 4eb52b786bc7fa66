#!/usr/bin/python3
"""Walks the windows of tovinator and pandrel as a screen reader sees them, over AT-SPI.

Each program runs on an X server, a session bus and an accessibility bus of the test's own. Every
control that can take the keyboard and is shown must have a name, and no two such controls of one
window may share it; the spin buttons, which a screen reader reaches without the keyboard, are
named after their fields. Usage: accessible_names_test.py TOVINATOR PANDREL
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def start_x(tmp):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp"], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        display = f.readline().strip()
    return xvfb, ":" + display


def start_bus():
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE,
                           text=True)
    return bus, bus.stdout.readline().strip()


def wait_for(what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def a11y_bus_ready(env):
    probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    return probe.returncode == 0 and "unix:" in probe.stdout


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def application(pyatspi, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def frames(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


def showing_frame(pyatspi, app, name_part):
    for frame in frames(app):
        if name_part in (frame.name or "") and frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


def focusable_count(pyatspi, node):
    """The controls a group holds, not counting the entries of a combo box's list."""
    return sum(1 for n in walk(node) if n.getState().contains(pyatspi.STATE_FOCUSABLE)
               and n.getRoleName() not in ("list", "list item", "menu", "menu item"))


def spoken_name(pyatspi, node):
    """The name a screen reader speaks. A control's own name, except for a combo box, which Qt
    names by its value on Linux: a screen reader reads the label linked to it instead (its buddy;
    a group box that holds it is linked too, but names the group, not the control)."""
    if node.getRoleName() != "combo box":
        return (node.name or "").strip()
    labels = []
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                for i in range(relation.getNTargets()):
                    target = relation.getTarget(i)
                    if target is None or not (target.name or "").strip():
                        continue
                    # A group box names the control only when the control is all it holds.
                    if target.getRoleName() == "label" or focusable_count(pyatspi, target) == 1:
                        labels.append(target.name.strip())
    except Exception:
        pass
    return " ".join(labels)


def check_window(pyatspi, frame, label, expected=()):
    """Every focusable, shown control has a name of its own; `expected` names must be among them."""
    names = {}
    for node in walk(frame):
        state = node.getState()
        if not (state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)):
            continue
        role = node.getRoleName()
        if role in ("menu item", "menu", "check menu item", "page tab", "list item"):
            continue  # read by their texts, which every entry, tab and list item has
        name = spoken_name(pyatspi, node)
        if os.environ.get("TOVIN_ATSPI_DEBUG"):
            print("%s: %s %r (own name %r)" % (label, role, name, node.name))
        if not name:
            fail("%s: a %s without a name" % (label, role))
            continue
        names.setdefault(name, []).append(role)
    for name, roles in names.items():
        if len(roles) > 1:
            fail("%s: %d controls share the name %r (%s)" % (label, len(roles), name, ", ".join(roles)))
    for name in expected:
        if name not in names:
            fail("%s: no focusable control named %r (seen: %s)" % (label, name, sorted(names)))
    return names


def find(frame, name, role=None):
    for node in walk(frame):
        if node.name == name and (role is None or node.getRoleName() == role):
            return node
    return None


def find_prefix(frame, prefix, role=None):
    """A node whose name begins with `prefix`: a readout, named with its value."""
    for node in walk(frame):
        if (node.name or "").startswith(prefix) and (role is None or node.getRoleName() == role):
            return node
    return None


def check_dialog(pyatspi, app, item_name, title, expected):
    """Opens a dialog from its menu item, checks its names and closes it with Abbrechen."""
    item = find(app, item_name)
    if item is None:
        fail("no menu item %s" % item_name)
        return
    item.queryAction().doAction(0)
    dialog = wait_for(lambda: showing_frame(pyatspi, app, title))
    if dialog is None:
        fail("the dialog %s never showed" % title)
        return
    check_window(pyatspi, dialog, title, expected)
    cancel = find(dialog, "Abbrechen", "push button")
    if cancel is not None:
        cancel.queryAction().doAction(0)


def description_of(frame, name):
    node = find(frame, name)
    return node.description if node is not None else None


def run_program(env, argv, log):
    # What the program prints goes to a log of its own, shown when it does not turn up.
    with open(log, "wb") as out:
        return subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)


def registry_ready(pyatspi):
    try:
        return pyatspi.Registry.getDesktop(0).childCount >= 0
    except Exception:
        return False


def why_missing(process, log):
    """What to say when a program never appeared on the accessibility bus."""
    state = "still running" if process.poll() is None else "exited with status %s" % process.returncode
    with open(log, errors="replace") as f:
        lines = f.read().splitlines()[-20:]
    return "%s; its last output:\n  %s" % (state, "\n  ".join(lines) if lines else "(none)")


def launch(pyatspi, env, argv, name, log, started):
    """Starts a program and waits for it on the accessibility bus. A program that starts while the
    registry is still settling can miss being listed; it is started once more in that case only."""
    for attempt in (1, 2):
        process = run_program(env, argv, log)
        started.append(process)
        app = wait_for(lambda: process.poll() is not None or application(pyatspi, name), 45.0)
        if app not in (None, True):
            return process, app
        print("%s not on the accessibility bus (attempt %d): %s" % (name, attempt, why_missing(process, log)),
              flush=True)
        stop(process)
        if app is True:
            break  # it ended by itself: starting it again would only hide that
    return None, None


def stop(process):
    if process is not None and process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    tovinator, pandrel = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            print("SKIP: %s missing" % tool)
            return 77
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.path.exists(launcher):
        print("SKIP: at-spi2-core missing")
        return 77

    tmp = tempfile.mkdtemp(prefix="tovin_atspi_")
    started = []
    try:
        xvfb, display = start_x(tmp)
        started.append(xvfb)
        bus, address = start_bus()
        started.append(bus)
        os.makedirs(os.path.join(tmp, "config"))
        os.makedirs(os.path.join(tmp, "runtime"), mode=0o700)
        env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address,
                   XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_RUNTIME_DIR=os.path.join(tmp, "runtime"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   NO_AT_BRIDGE="0")
        a11y = subprocess.Popen([launcher, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        started.append(a11y)
        os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address)
        # The programs look for the accessibility bus once, when they start: it must be there.
        if not wait_for(lambda: a11y_bus_ready(env), 30.0):
            fail("the accessibility bus never came up")
            return 1
        import pyatspi  # after the environment names our own buses
        if not wait_for(lambda: registry_ready(pyatspi), 30.0):
            fail("the accessibility registry never answered")
            return 1
        log = os.path.join(tmp, "program.log")

        # The generator's main window and its frequency slider window.
        gen, app = launch(pyatspi, env, [tovinator], "tovinator", log, started)
        if app is None:
            fail("tovinator never appeared on the accessibility bus")
            return 1
        main_window = wait_for(lambda: showing_frame(pyatspi, app, "Tovin Generator"))
        if main_window is None:
            fail("the main window never showed")
            return 1
        check_window(pyatspi, main_window, "main window",
                     ["Ein/Aus", "Frequenz", "Pegel", "Dauer in Sekunden", "Pulse pro Sekunde",
                      "Einschaltdauer in Prozent", "Wellenfunktion", "Bandbreite [Hz]",
                      "Signalauflösung", "Puffergröße", "Anzahl Signalpuffer", "Speicher 1", "Speicher 4",
                      "Pulsierendes Signal", "Signalart", "Hilfe zu den Einstellungen"])
        for spin in ("Frequenz erhöhen", "Frequenz verringern", "Pegel erhöhen", "Startfrequenz erhöhen",
                     "Endfrequenz verringern", "Dauer in Sekunden erhöhen"):
            if find(main_window, spin) is None:
                fail("main window: no spin button named %r" % spin)
        if description_of(main_window, "Frequenz") != "Set the Signal Frequency here":
            fail("main window: the frequency field's description is %r" % description_of(main_window, "Frequenz"))
        # The readouts beside the level and the frequency: labels named with their values.
        for prefix in ("Spitzenpegel: 0,0 dBFS", "Effektivwert: RMS -3,0 dBFS", "Note der Frequenz: B5 +21 ct"):
            if find_prefix(main_window, prefix, "label") is None:
                fail("main window: no readout named %r" % prefix)
        if find(app, "Notennamen eingeben") is None:
            fail("no menu item Notennamen eingeben")
        # The sweep page's fields, once their page is shown.
        sweep_tab = find(main_window, "Frequenzsweep", "page tab")
        if sweep_tab is None:
            fail("main window: no page tab Frequenzsweep")
        else:
            sweep_tab.queryAction().doAction(0)
            if wait_for(lambda: find(main_window, "Startfrequenz", "text")) is None:
                fail("main window: the sweep page did not show its fields")
            check_window(pyatspi, main_window, "main window, sweep page",
                         ["Startfrequenz", "Endfrequenz", "Logarithmische Änderung"])
            for prefix in ("Note der Startfrequenz: G2", "Note der Endfrequenz: D#9"):
                if find_prefix(main_window, prefix, "label") is None:
                    fail("main window, sweep page: no readout named %r" % prefix)
        slider_item = find(app, "Frequenzregler anzeigen")
        if slider_item is None:
            fail("no menu item Frequenzregler anzeigen")
        else:
            slider_item.queryAction().doAction(0)
            slider = wait_for(lambda: showing_frame(pyatspi, app, "Frequency Control"))
            if slider is None:
                fail("the frequency slider window never showed")
            else:
                check_window(pyatspi, slider, "slider window",
                             ["Frequenzregler", "Untere Grenze in Hz", "Obere Grenze in Hz"])
        # The sound options dialog, opened from its menu item.
        options_item = find(app, "Klangoptionen...")
        if options_item is None:
            fail("no menu item Klangoptionen...")
        else:
            options_item.queryAction().doAction(0)
            options = wait_for(lambda: showing_frame(pyatspi, app, "Klangoptionen"))
            if options is None:
                fail("the dialog Klangoptionen never showed")
            else:
                check_window(pyatspi, options, "Klangoptionen",
                             ["Knackfreie Flanken", "Genaue Tonlänge", "Bandbegrenztes Rechteck und Dreieck",
                              "Dither bei 8 und 16 bit", "OK", "Abbrechen", "Hilfe zu den Klangoptionen"])
                if not description_of(options, "Knackfreie Flanken"):
                    fail("Klangoptionen: the ramp's check box has no description")
                ramp = find(options, "Knackfreie Flanken")
                if ramp is not None:
                    ramp.queryAction().doAction(0)
                    if wait_for(lambda: find(options, "Länge der Rampe in Millisekunden")) is None:
                        fail("Klangoptionen: no field named for the ramp's length")
                    check_window(pyatspi, options, "Klangoptionen with a ramp",
                                 ["Länge der Rampe in Millisekunden"])
                cancel = find(options, "Abbrechen", "push button")
                if cancel is not None:
                    cancel.queryAction().doAction(0)
        # The level's calibration and the concert pitch, each in a dialog of its own.
        check_dialog(pyatspi, app, "Pegel kalibrieren...", "Pegel kalibrieren",
                     ["Frequenz des Referenztons in Hertz", "Pegel des Referenztons", "Referenzton abspielen",
                      "Einheit des Messgeräts:", "Messwert", "Obergrenze", "OK", "Abbrechen",
                      "Hilfe zur Kalibrierung"])
        check_dialog(pyatspi, app, "Kammerton A4...", "Kammerton",
                     ["Kammerton A4 in Hertz", "Kammerton 440 Hz", "OK", "Abbrechen", "Hilfe zum Kammerton"])
        # The frequency response measurement, opened from its menu item.
        measure_item = wait_for(lambda: find(app, "Frequenzgang messen..."), 10)
        if measure_item is None:
            fail("no menu item Frequenzgang messen...")
        else:
            measure_item.queryAction().doAction(0)
            measure = wait_for(lambda: showing_frame(pyatspi, app, "Frequenzgang messen"))
            if measure is None:
                fail("the dialog Frequenzgang messen never showed")
            else:
                check_window(pyatspi, measure, "Frequenzgang messen",
                             ["Wiedergabe:", "Aufnahme:", "Pegel des Sweeps", "Länge des Sweeps in Sekunden",
                              "Bandbreite [Hz]:", "Messung starten", "Glättung:", "Schließen",
                              "Hilfe zur Messung des Frequenzgangs"])
                if not description_of(measure, "Messung starten"):
                    fail("Frequenzgang messen: Start has no description")
                close = find(measure, "Schließen", "push button")
                if close is not None:
                    close.queryAction().doAction(0)
        stop(gen)

        # The script dialog, while a script of one long delay plays from the command line.
        script = os.path.join(tmp, "wait.tns")
        with open(script, "w") as f:
            f.write("delay 600\r\nend\r\n")
        gen, app = launch(pyatspi, env, [tovinator, script], "tovinator", log, started)
        dialog = app and wait_for(lambda: next((w for w in frames(app) if find(w, "Weiter", "push button")), None))
        if not dialog:
            fail("the script dialog never showed")
        else:
            check_window(pyatspi, dialog, "script dialog", ["Weiter", "Abbrechen"])
            # Below the line: the script's time, done and left of its ten minutes.
            if wait_for(lambda: find_prefix(dialog, "Zeit des Skripts: 0:0", "label"), 10.0) is None:
                fail("script dialog: no readout of the script's time")
            elif "von 10:00, noch" not in find_prefix(dialog, "Zeit des Skripts: ", "label").name:
                fail("script dialog: the time reads %r" % find_prefix(dialog, "Zeit des Skripts: ", "label").name)
        stop(gen)

        # The editor, with a tone line so that its fields show.
        ed_script = os.path.join(tmp, "one.tns")
        with open(ed_script, "w") as f:
            f.write("rem Tovin Generator Script for Version 1.42 and 2\r\nsweep 100 1000 3 0 50 100 1\r\nend\r\n")
        ed, app = launch(pyatspi, env, [pandrel, ed_script], "Tovin Script Editor", log, started)
        editor = app and wait_for(lambda: showing_frame(pyatspi, app, "Skripteditor"))
        if not editor:
            desktop = pyatspi.Registry.getDesktop(0)
            seen = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
            fail("the editor window never showed (applications: %s; frames: %s)"
                 % (seen, [f.name for f in frames(app)] if app else None))
        else:
            # The editor opens on the script's first line, the sweep.
            if wait_for(lambda: find(editor, "Endfrequenz", "text")) is None:
                fail("editor: the sweep line's fields did not show")
            check_window(pyatspi, editor, "editor",
                         ["Befehl", "Startfrequenz", "Endfrequenz", "Logarithmisch", "Dauer in Sekunden",
                          "Pulsierendes Signal", "Pegelregler", "Pegel"])
        stop(ed)
    finally:
        for process in reversed(started):
            try:
                if process.poll() is None:
                    process.terminate()
                    process.wait(10)
            except Exception:
                process.kill()
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("every focusable control has a name of its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
