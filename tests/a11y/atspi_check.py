#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the real program from outside, the way a screen reader sees it:
finds the buttons by their captions, the edits by their labels, presses
"TEST" and reads status panel 3 over AT-SPI.

Run inside a session bus and an X server (see run_atspi_check.sh)."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi


def find(root, pred, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if pred(root):
            return root
        for i in range(root.childCount):
            hit = find(root.getChildAtIndex(i), pred, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def find_all(root, pred, out, depth=0):
    if root is None or depth > 40:
        return out
    try:
        if pred(root):
            out.append(root)
        for i in range(root.childCount):
            find_all(root.getChildAtIndex(i), pred, out, depth + 1)
    except Exception:
        pass
    return out


def wait_for(fn, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        v = fn()
        if v:
            return v
        time.sleep(0.2)
    return None


def main():
    program = sys.argv[1]
    target = tempfile.mkdtemp(prefix="lyn-atspi-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               APPDATA=tempfile.mkdtemp(prefix="lyn-appdata-"))
    # The X server may still be starting; try again when the program could not connect.
    for _ in range(5):
        proc = subprocess.Popen([program], env=env, cwd=target)
        time.sleep(2)
        if proc.poll() is None:
            break
    failures = []
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for(lambda: find(desktop, lambda a: a.getRole() == pyatspi.ROLE_APPLICATION
                                     and "Lynmaler" in (a.name or "")))
        if app is None:
            print("FAIL: the program did not show up on the accessibility bus")
            return 1

        def button(name):
            # A button that stays down reads as a toggle or check box.
            return find(app, lambda a: a.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                                       pyatspi.ROLE_CHECK_BOX) and a.name == name)

        for caption in ["TEST", "Avbryt", "Blokktest", "8 x blokktest", "Avansert test", "Tele / ISDN",
                        "Små blokker", "Medium blokk", "Stor blokk", "STANDARD", "Intervalltest"]:
            if button(caption) is None:
                failures.append("no button named %r" % caption)
        for caption in ["Antall filer", "Antall blokker", "Blokkstørrelse", "Antall ganger"]:
            if find(app, lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == caption) is None:
                failures.append("no edit named %r" % caption)
        for caption in ["Logg testresultat", "Les filer tilbake", "Vis all skriving og lesing"]:
            if find(app, lambda a: a.getRole() == pyatspi.ROLE_CHECK_BOX and a.name == caption) is None:
                failures.append("no check box named %r" % caption)

        # The tabs are page tabs in one page tab list, in their order, and
        # their captions do not make them buttons: "Blokktest" and
        # "Intervalltest" above are the tabs' buttons of the same caption.
        tabs = find_all(app, lambda a: a.getRole() == pyatspi.ROLE_PAGE_TAB, [])
        names = [t.name for t in tabs]
        wanted = ["Logg", "Blokktest", "Søketid", "System", "Printer", "Monitor", "Intervalltest", "Manuell",
                  "Detaljer", "Tilfeldig tilgang"]
        if names != wanted:
            failures.append("page tabs %r, not %r" % (names, wanted))
        elif tabs[0].parent is None or tabs[0].parent.getRole() != pyatspi.ROLE_PAGE_TAB_LIST:
            failures.append("the page tabs are not in a page tab list")
        else:
            manual = tabs[wanted.index("Manuell")]
            manual.queryAction().doAction(0)
            time.sleep(0.3)
            if not manual.getState().contains(pyatspi.STATE_SELECTED):
                failures.append("pressing the Manuell tab did not select it")
            tabs[wanted.index("Blokktest")].queryAction().doAction(0)
            time.sleep(0.3)

        # The target boxes are named by the label related to them.
        def labelled_by(acc):
            names = []
            try:
                for rel in acc.getRelationSet():
                    if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                        for i in range(rel.getNTargets()):
                            names.append(rel.getTarget(i).name)
            except Exception:
                pass
            return names

        combos = find_all(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX, [])
        combo_labels = [n for c in combos for n in labelled_by(c)]
        for caption in ["Kilde", "UNC bane", "Stasjonsnavn", "Overføringsmengde (les+skriv)"]:
            if caption not in combo_labels:
                failures.append("no combo box labelled %r (labels: %r)" % (caption, combo_labels))

        # The information dialog's links are links; not reached from here,
        # the dialog being modal. The interval label reads its own text.
        interval = find(app, lambda a: a.description == "Intervall" and a.getRole() == pyatspi.ROLE_LABEL)
        if interval is None:
            failures.append("no label described as 'Intervall'")

        # "Intervalltest" switched on and off through its toggle action acts
        # as a click: the log gets its line, the Monitor tab comes to the front.
        pulse = button("Intervalltest")
        if pulse is not None:
            act = pulse.queryAction()
            names = [act.getName(i) for i in range(act.nActions)]
            if "Toggle" not in names:
                failures.append("Intervalltest has no toggle action: %r" % names)
            else:
                act.doAction(names.index("Toggle"))
                time.sleep(0.5)
                graph = find(app, lambda a: a.name == "Monitor" and (a.description or "").startswith("Serie "))
                if graph is None:
                    failures.append("the graph has no description")
                else:
                    print("graph:", graph.description)
                    if not graph.getState().contains(pyatspi.STATE_SHOWING):
                        failures.append("toggling Intervalltest did not bring the Monitor tab to the front")
                act.doAction(names.index("Toggle"))
                time.sleep(0.3)
                if pulse.getState().contains(pyatspi.STATE_CHECKED):
                    failures.append("Intervalltest still on after the second toggle")

        # The drive box starts on the mount that holds the current folder,
        # which is where the program was started: a tmpfs when there is one.
        # The small "Tele / ISDN" preset, then "TEST".
        for caption in ["Tele / ISDN", "TEST"]:
            b = button(caption)
            if b is not None:
                b.queryAction().doAction(0)
                time.sleep(0.5)

        def panel3():
            p = find(app, lambda a: a.description == "Statusfelt 3")
            if p is None:
                return None
            t = p.name
            if os.environ.get("LYN_ATSPI_DEBUG"):
                print("panel 3 reads:", repr(t), pyatspi.listInterfaces(p))
            return t if t and "overført" in t else None

        text = wait_for(panel3, 30)
        if text is None:
            failures.append("status panel 3 never showed a result")
        else:
            print("status panel 3:", text)

        # The "Detaljer" tab's figures read as their text, described by
        # their caption, as the status panels are.
        def figure(caption, unit):
            def read():
                f = find(app, lambda a: a.description == caption and a.getRole() == pyatspi.ROLE_LABEL)
                return f.name if f is not None and f.name and unit in f.name else None
            return read
        for caption, unit in [("Skriving", "MB/s"), ("Lesing", "MB/s"), ("Filoperasjoner", " s"),
                              ("Hele kjøringen", "KB/s")]:
            value = wait_for(figure(caption, unit), 10)
            if value is None:
                failures.append("the Detaljer figure %r has no text over AT-SPI" % caption)
            else:
                print("%s: %s" % (caption, value))

        # "Resultater…" opens the results window, whose chart says in words
        # what it shows: the run just made.
        results = button("Resultater…")
        if results is None:
            failures.append("no button named 'Resultater…'")
        else:
            results.queryAction().doAction(0)

            def chart_text():
                c = find(app, lambda a: a.name == "Diagram over tidligere resultater")
                return c.description if c is not None and "kjøring mot " in (c.description or "") else None
            summary = wait_for(chart_text, 10)
            if summary is None:
                failures.append("the results chart has no description over AT-SPI")
            else:
                print("chart:", summary)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
