#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The window's cost during a run, from inside the X server and the session
bus that window_cost.sh makes: starts the accessibility bus, Lynmaler with
Qt's accessibility bridge on, and (optionally) a listener for the events a
screen reader asks for; sets the fields, presses "TEST" a few times and
reports, per second of run, the CPU seconds of each thread of the window,
of the run's worker, of the X server and of every D-Bus daemon, with the
accessibility signals sent on the accessibility bus.

Run by window_cost.sh; its environment: LYN_BUILD, LYN_BENCH_BUILD,
LYN_TARGET, LYN_WORK, LYN_COST_RUNS, LYN_COST_ROUNDS, LYN_COST_LISTEN,
LYN_COST_CONFIGS, LYN_COST_SHOT, LYN_COST_PERF."""
import json
import os
import re
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
WORK = os.environ["LYN_WORK"]
BUILD = os.environ["LYN_BUILD"]
TARGET = os.environ["LYN_TARGET"]
RUNS = int(os.environ.get("LYN_COST_RUNS", "5"))
ROUNDS = os.environ.get("LYN_COST_ROUNDS", "")
LISTEN = os.environ.get("LYN_COST_LISTEN", "1") == "1"
# name files blocks bytes; "Stor blokk" is the preset of that name.
CONFIGS = {
    "default": ("32", "512", "1024"),
    "Stor blokk": ("1", "512", "65536"),
}
WANTED = [c for c in os.environ.get("LYN_COST_CONFIGS", "default,Stor blokk").split(",") if c]
RESULTS = os.path.join(os.environ["APPDATA"], "Norvalde", "data", "Lynmaler-resultater.jsonl")

# Places in the 587-pixel-high main window, in its own coordinates.
TAB_MANUELL = (183, 98)
TAB_BLOKKTEST = (140, 78)
KILDE = (57, 45)
PATH_BOX = (280, 45)
TEST_BUTTON = (492, 43)
STANDARD = (484, 312)
STOR_BLOKK = (368, 312)
FIELDS = {"rounds": (64, 182), "files": (168, 182), "blocks": (272, 182), "bytes": (376, 182)}


def sh(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kw).stdout


def proc_stat(path):
    """comm, ppid and utime+stime (ticks) of /proc/.../stat."""
    try:
        with open(path) as f:
            s = f.read()
    except OSError:
        return None
    comm = s[s.index("(") + 1:s.rindex(")")]
    rest = s[s.rindex(")") + 2:].split()
    return comm, int(rest[1]), int(rest[11]) + int(rest[12])


def descendants(root):
    """Every process under `root` (this session), by pid: (comm, cmdline)."""
    kids = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            st = proc_stat("/proc/%s/stat" % d)
            if st:
                kids.setdefault(st[1], []).append(int(d))
    out, todo = {}, [root]
    while todo:
        p = todo.pop()
        for k in kids.get(p, []):
            try:
                with open("/proc/%d/cmdline" % k, "rb") as f:
                    cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                continue
            out[k] = (proc_stat("/proc/%d/stat" % k)[0], cmd)
            todo.append(k)
    return out


def run_ns(path):
    """Nanoseconds on a processor of one thread (schedstat), or None."""
    try:
        with open(path) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def snapshot(pids):
    """Per pid: the whole process's ticks (dead threads included) and its live
    threads' ticks and nanoseconds by tid. The ticks come in hundredths of a
    second, a large step against the few milliseconds a short run costs the
    window; the nanoseconds of schedstat are what is counted where a thread
    lives through the measurement."""
    snap = {}
    for pid in pids:
        whole = proc_stat("/proc/%d/stat" % pid)
        if whole is None:
            continue
        tasks = {}
        try:
            for t in os.listdir("/proc/%d/task" % pid):
                st = proc_stat("/proc/%d/task/%s/stat" % (pid, t))
                if st:
                    tasks[int(t)] = (st[0], st[2], run_ns("/proc/%d/task/%s/schedstat" % (pid, t)))
        except OSError:
            pass
        snap[pid] = (whole[2], tasks)
    return snap


def thread_seconds(before, after, tid):
    """CPU seconds of thread `tid` between two snapshots of its process:
    from schedstat where it has one, else from the ticks; a thread that is
    new counts from zero."""
    comm, ticks, ns = after[tid]
    old = before.get(tid)
    if ns is not None and (old is None or old[2] is not None):
        return (ns - (old[2] if old else 0)) / 1e9
    return (ticks - (old[1] if old else 0)) / TICK


def click(win, xy, pause=0.4):
    sh("xdotool", "mousemove", "--window", win, str(xy[0]), str(xy[1]), "click", "1")
    time.sleep(pause)


def type_field(win, xy, text):
    click(win, xy, 0.2)
    sh("xdotool", "key", "ctrl+a")
    sh("xdotool", "type", "--delay", "5", text)
    time.sleep(0.2)


def results_lines():
    try:
        with open(RESULTS) as f:
            return f.readlines()
    except OSError:
        return []


def count_signals(path):
    """Signals of the accessibility events in dbus-monitor's output so far, by member."""
    by = {}
    try:
        with open(path, errors="replace") as f:
            for line in f:
                if line.startswith("signal ") and "interface=org.a11y.atspi.Event." in line:
                    m = re.search(r"interface=org\.a11y\.atspi\.Event\.(\w+); member=(\w+)", line)
                    key = "%s.%s" % m.groups() if m else "?"
                    by[key] = by.get(key, 0) + 1
    except OSError:
        pass
    return by


def main():
    root = int(os.environ.get("LYN_COST_ROOT", os.getppid()))
    subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    address = ""
    for _ in range(50):
        time.sleep(0.2)
        try:
            out = sh("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                     "org.a11y.Bus.GetAddress")
            address = re.search(r'string "([^"]*)"', out).group(1)
            break
        except (subprocess.CalledProcessError, AttributeError):
            continue
    if not address:
        print("window_cost: the accessibility bus did not come up", file=sys.stderr)
        return 2
    # The registry, as a desktop session has it (otherwise started on first use).
    subprocess.Popen(["/usr/libexec/at-spi2-registryd", "--use-gnome-session"], stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, env=dict(os.environ, AT_SPI_BUS_ADDRESS=address))
    monitor_out = os.path.join(WORK, "a11y-signals.txt")
    monitor = subprocess.Popen(["dbus-monitor", "--address", address, "type='signal'"],
                               stdout=open(monitor_out, "w"), stderr=subprocess.DEVNULL)
    listener = None
    if LISTEN:
        # A screen reader's share of the events: what it registers for.
        listener = subprocess.Popen([os.path.join(os.environ["LYN_BENCH_BUILD"], "bench", "window",
                                                  "bench_a11y_listener"), address],
                                    stdout=open(os.path.join(WORK, "listener.out"), "w"),
                                    stderr=open(os.path.join(WORK, "listener.err"), "w"))
    time.sleep(1)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    app = subprocess.Popen([os.path.join(BUILD, "Lynmaler")], cwd=os.path.join(WORK, "cwd"), env=env,
                           stdout=open(os.path.join(WORK, "Lynmaler.out"), "w"), stderr=subprocess.STDOUT)
    try:
        win = sh("timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Lynmaler").split()[0]
        time.sleep(2)
        # "UNC bane" and the folder to test.
        click(win, KILDE)
        sh("xdotool", "key", "Up", "Return")
        time.sleep(0.4)
        type_field(win, PATH_BOX, TARGET)
        sh("xdotool", "key", "Return")
        time.sleep(0.4)
        procs = descendants(root)
        print("%d runs per configuration into %s; accessibility listener %s; load average %s" % (
            RUNS, TARGET, "on (a screen reader's events)" if LISTEN else "off (bridge and registry only)",
            " ".join(open("/proc/loadavg").read().split()[:3])))
        for name in WANTED:
            files, blocks, size = CONFIGS[name]
            click(win, TAB_MANUELL)
            # A preset makes "TEST" the single run (else it repeats the block sweep).
            click(win, STOR_BLOKK if name == "Stor blokk" else STANDARD)
            for field, text in (("files", files), ("blocks", blocks), ("bytes", size),
                                ("rounds", ROUNDS or "16")):
                type_field(win, FIELDS[field], text)
            if os.environ.get("LYN_COST_SHOT"):
                sh("sh", "-c", "xwd -silent -id %s > %s/fields.xwd" % (win, WORK))
                sh("python3", os.environ["LYN_COST_SHOT"] + "/scripts/xwd2png.py", WORK + "/fields.xwd",
                   "/tmp/lyn-fields-%s.png" % name.replace(" ", "_"))
            click(win, TAB_BLOKKTEST)
            time.sleep(1)
            perf = None
            if os.environ.get("LYN_COST_PERF"):
                # Where the window's time goes: a profile of the program's
                # threads over this configuration's runs, with call chains.
                out = "%s-%s.data" % (os.environ["LYN_COST_PERF"], name.replace(" ", "_"))
                perf = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "4999", "-g",
                                         "--call-graph", "dwarf,16384", "-p", str(app.pid), "-o", out],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1)
            measure(win, name, procs, monitor_out)
            if perf:
                perf.send_signal(2)
                perf.wait(60)
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
        monitor.terminate()
        if listener:
            listener.terminate()
            listener.wait(10)
            print("the listener received:", " ".join(open(os.path.join(WORK, "listener.out")).read().split()[1:]))
    return 0


def measure(win, name, procs, monitor_out):
    procs = descendants(int(os.environ.get("LYN_COST_ROOT", os.getppid())))
    pids = list(procs)
    total = {}
    run_seconds = 0.0
    signals = {}
    config = ""
    for _ in range(RUNS):
        before_lines = len(results_lines())
        before_sig = count_signals(monitor_out)
        time.sleep(0.3)
        a = snapshot(pids)
        click(win, TEST_BUTTON, 0)
        lines = []
        for _ in range(1200):
            lines = results_lines()
            if len(lines) > before_lines:
                break
            time.sleep(0.05)
        b = snapshot(pids)
        time.sleep(0.3)
        after_sig = count_signals(monitor_out)
        if len(lines) <= before_lines:
            print("window_cost: a run of %s did not end" % name, file=sys.stderr)
            return
        rec = json.loads(lines[-1])
        run_seconds += rec.get("total_seconds", 0.0)
        config = "%sx%sx%sx%s" % (rec.get("files"), rec.get("blocks"), rec.get("block_size"),
                                  rec.get("rounds"))
        for k, v in after_sig.items():
            signals[k] = signals.get(k, 0) + v - before_sig.get(k, 0)
        for pid in pids:
            if pid not in a or pid not in b:
                continue
            comm, cmd = procs[pid]
            if comm == "Lynmaler":
                live = 0
                for tid, (tcomm, ticks, _) in b[pid][1].items():
                    live += ticks - a[pid][1].get(tid, (tcomm, 0, None))[1]
                    # Threads of the name of the program are std::threads: the
                    # run's worker, the saving of the results.
                    key = "window thread" if tid == pid else "window: " + tcomm
                    total[key] = total.get(key, 0) + thread_seconds(a[pid][1], b[pid][1], tid)
                total["worker (threads gone after the run)"] = total.get("worker (threads gone after the run)", 0) + \
                    ((b[pid][0] - a[pid][0]) - live) / TICK
            else:
                key = comm
                if comm == "dbus-daemon":
                    key = "dbus-daemon (accessibility bus)" if "accessibility" in cmd else "dbus-daemon (session bus)"
                # Its live threads by schedstat, and what threads that ended
                # meanwhile used by the ticks of the whole.
                live_ticks = sum(t[1] - a[pid][1].get(tid, (t[0], 0, None))[1] for tid, t in b[pid][1].items())
                gone = max(0, (b[pid][0] - a[pid][0]) - live_ticks) / TICK
                total[key] = total.get(key, 0) + gone + sum(
                    thread_seconds(a[pid][1], b[pid][1], tid) for tid in b[pid][1])
    print()
    print("%s %s: %d runs, %.2f s of run" % (name, config, RUNS, run_seconds))
    window = 0.0
    for key in sorted(total):
        secs = total[key]
        share = secs / run_seconds if run_seconds > 0 else 0
        part = key.startswith(COUNTED) and key != "window: Lynmaler"
        if part:
            window += share
        print("  %-42s %7.2f s CPU  %6.1f %% of a core per s of run%s" % (
            key, secs, 100 * share, "" if part else "  (not counted)"))
    print("  %-42s %6.1f %% of a core per s of run" % ("the window's whole cost", 100 * window))
    sent = sum(signals.values())
    print("  accessibility signals: %d (%.0f per s of run)%s" % (
        sent, sent / run_seconds if run_seconds > 0 else 0,
        "".join("\n    %-44s %d" % (k, v) for k, v in sorted(signals.items(), key=lambda kv: -kv[1]) if v)))


# What the window costs: its own threads but the run's worker, the X server,
# the buses and the accessibility services (comm names, cut at 15 bytes).
# Not counted: openbox, the listener, dbus-monitor, the shells.
COUNTED = ("window", "Xvfb", "dbus-daemon", "at-spi-bus-laun", "at-spi2-registr")


if __name__ == "__main__":
    sys.exit(main())
