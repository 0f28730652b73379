#!/usr/bin/env python3
"""Pelmar beside its peers, side by side in one run under one Xvfb.

For every subject and run: the time until its first window is mapped, the
time until that window shows content (a sample of its pixels holds many
colours, not one blank fill), the PSS of its process tree a few seconds later
and, for the animated subjects, the CPU its process tree uses while the
animation runs and the frame rate it reaches. Medians of the runs, then the
ratios the goals are stated in. The load average is printed beside every
figure, since the machine is shared.

Subjects: pelmar (given by --pelmar; --before adds a second build, say the
landed one, for a before/after row), the particle scene as a canvas page in
Chromium, and the mouse and keyboard configuration tools of the Linux
desktop (piper, solaar, ckb-next) where installed. They find no device; they
only have to draw their first window.

    bench/compare-peers.py --pelmar build/src/app/pelmar [--before OTHER] [--runs 5]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from xwindows import Display

HERE = os.path.dirname(os.path.abspath(__file__))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
CONTENT_COLOURS = 16      # distinct colours in the pixel sample that count as content
SAMPLE_STEP = 7           # every 7th pixel of every 7th row
SETTLE_S = 3.0            # after content, before memory and CPU are read
CPU_WINDOW_S = 10.0
START_TIMEOUT_S = 30.0
QUIET_S = 1.0             # after a subject's last process has ended, before the next starts


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def process_stats():
    """(pid, fields of /proc/<pid>/stat after the command name) of every process."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                yield int(entry), f.read().rsplit(")", 1)[1].split()
        except OSError:
            pass


def process_tree(root):
    """The pid and every descendant of it."""
    children = {}
    for pid, fields in process_stats():
        children.setdefault(int(fields[1]), []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / CLOCK_TICKS


def pss_mb(pids):
    total_kb = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total_kb += int(line.split()[1])
        except OSError:
            pass
    return total_kb / 1024


def session_processes(sid):
    """The processes still alive in session `sid` (zombies not counted)."""
    return [pid for pid, fields in process_stats() if int(fields[3]) == sid and fields[0] != "Z"]


def wait_until_gone(sid, timeout_s=10.0):
    """Waits for every process of the subject's session to end, then a moment
    more: a subject still tearing down (a daemon it spawned, a browser's
    helpers) must not take CPU from the next one's start."""
    deadline = time.monotonic() + timeout_s
    while session_processes(sid) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in session_processes(sid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    time.sleep(QUIET_S)


def run_quiet(args, env):
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=False).stdout


class Subject:
    def __init__(self, name, command, animated=False, fps_source=None, extra_env=None):
        self.name = name
        self.command = command
        self.animated = animated
        # "stdout" (pelmar's own report), "renderloop" (Qt's render loop
        # timing lines on standard error) or "title" (the page)
        self.fps_source = fps_source
        self.extra_env = extra_env or {}


def measure_once(subject, display, x):
    scratch = tempfile.mkdtemp(prefix="pelmar-compare-")
    os.chmod(scratch, 0o777)  # also for a peer that runs as another user
    env = dict(os.environ)
    env.update({"DISPLAY": display, "XDG_RUNTIME_DIR": scratch, "HOME": scratch,
                "PELMAR_DATA_DIR": scratch, "PELMAR_REPORT_FPS": "1",
                "NO_AT_BRIDGE": "1"})
    env.update(subject.extra_env)
    command = [part.replace("@SCRATCH@", scratch) for part in subject.command]
    out_path = os.path.join(scratch, "stdout")
    err_path = os.path.join(scratch, "stderr")
    result = {"load": loadavg()}
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        started = time.monotonic()
        proc = subprocess.Popen(command, env=env, stdout=out, stderr=err, start_new_session=True)
        try:
            window = None
            polls = 0
            while time.monotonic() - started < START_TIMEOUT_S:
                polls += 1
                if proc.poll() is not None:
                    break
                # The largest visible window, chosen afresh each time: a
                # program may map a small window (a tray holder, a splash)
                # before its main one.
                windows = x.visible_windows(process_tree(proc.pid))
                if windows:
                    if "mapped_ms" not in result:
                        result["mapped_ms"] = (time.monotonic() - started) * 1000
                    window = max(windows, key=lambda found: found[1])[0]
                if window is not None:
                    if x.distinct_colours(window, SAMPLE_STEP) >= CONTENT_COLOURS:
                        result["content_ms"] = (time.monotonic() - started) * 1000
                        # How late either figure can be.
                        result["poll_ms"] = result["content_ms"] / polls
                        break
                time.sleep(0.01)
            if "content_ms" in result:
                time.sleep(SETTLE_S)
                tree = process_tree(proc.pid)
                result["pss_mb"] = pss_mb(tree)
                if subject.animated:
                    before_cpu = cpu_seconds(process_tree(proc.pid))
                    before_xvfb = cpu_seconds([XVFB_PID])
                    before_frames = frames_so_far(subject, out_path, window, env)
                    t0 = time.monotonic()
                    time.sleep(CPU_WINDOW_S)
                    elapsed = time.monotonic() - t0
                    frames = frames_so_far(subject, out_path, window, env) - before_frames
                    result["cpu_pct"] = 100 * (cpu_seconds(process_tree(proc.pid)) - before_cpu) / elapsed
                    result["xvfb_pct"] = 100 * (cpu_seconds([XVFB_PID]) - before_xvfb) / elapsed
                    result["fps"] = frames / elapsed
                    if result["fps"] > 0:
                        result["cpu_per_60fps"] = result["cpu_pct"] * 60 / result["fps"]
        finally:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
                proc.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
            wait_until_gone(proc.pid)
    shutil.rmtree(scratch, ignore_errors=True)
    return result


def reported_frames(out_path):
    """The frames a pelmar build reported itself ("fps <n>" lines), or None."""
    total, lines = 0, 0
    with open(out_path, "rb") as f:
        for line in f.read().decode(errors="replace").splitlines():
            if line.startswith("fps "):
                total += int(line.split()[1])
                lines += 1
    return total if lines else None


def frames_so_far(subject, out_path, window, env):
    if subject.fps_source == "stdout":
        return reported_frames(out_path) or 0
    if subject.fps_source == "renderloop":
        # A build recent enough to report its frames is counted the same way
        # as the one measured; an older one by its render loop's lines.
        reported = reported_frames(out_path)
        if reported is not None:
            return reported
        with open(out_path.replace("stdout", "stderr"), "rb") as f:
            return f.read().count(b"frame rendered in")
    if subject.fps_source == "title":
        title = run_quiet(["xdotool", "getwindowname", str(window)], env).decode()
        for part in title.split():
            if part.startswith("total="):
                return int(part.split("=")[1])
    return 0


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, unit=""):
    return "-" if value is None else f"{value:.1f}{unit}"


XVFB_PID = 0


def main():
    global XVFB_PID
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pelmar", required=True, help="the pelmar executable to measure")
    parser.add_argument("--before", help="a second pelmar executable (e.g. the landed build)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--with-gpu", action="store_true",
                        help="also measure pelmar forced onto the GPU scene graph")
    parser.add_argument("--no-peers", action="store_true", help="skip piper, solaar and ckb-next")
    parser.add_argument("--only", help="comma-separated subject names")
    args = parser.parse_args()

    subjects = [
        Subject("pelmar", [args.pelmar, "--demo"], animated=True, fps_source="stdout"),
    ]
    if args.with_gpu:
        subjects.append(Subject("pelmar gpu", [args.pelmar, "--demo", "--renderer", "gpu"], animated=True,
                                fps_source="stdout"))
    if args.before:
        # Possibly a build without the frame report: then its render loop's
        # timing lines count the frames it presented.
        subjects.append(Subject("before", [args.before, "--demo"], animated=True, fps_source="renderloop",
                                extra_env={"QSG_RENDER_TIMING": "1"}))
    page = "file://" + os.path.join(HERE, "particles.html")
    if shutil.which("chromium"):
        subjects.append(Subject("chromium page", [
            "chromium", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=@SCRATCH@/chromium", "--window-size=1550,810", "--window-position=0,0",
            "--app=" + page], animated=True, fps_source="title"))
    if not args.no_peers:
        # ckb-next refuses to run as root; it runs as nobody where we are root.
        as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if os.geteuid() == 0 else []
        for name, command in (("piper", ["piper"]), ("solaar", ["solaar", "--window=show"]),
                              ("ckb-next", as_user + ["ckb-next"])):
            if shutil.which(name):
                subjects.append(Subject(name, command))
    if args.only:
        wanted = set(args.only.split(","))
        subjects = [s for s in subjects if s.name in wanted]

    display = ":" + str(90 + os.getpid() % 9)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    XVFB_PID = xvfb.pid
    time.sleep(1.0)
    x = Display(display)
    # A desktop session always has a session bus; without one, every subject
    # that asks for it would spawn dbus-launch and wait for it.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    results = {s.name: [] for s in subjects}
    try:
        # Interleaved, so slow and quiet spells of the machine fall on everyone,
        # in an order that runs backwards every other run and turns by one
        # place every two: of two subjects started one after the other, the
        # first was seen to start 20 to 30 ms later, whichever build it was,
        # so neither may always be the first of its pair.
        for run in range(args.runs):
            turn = (run // 2) % len(subjects)
            order = subjects[turn:] + subjects[:turn]
            for subject in order if run % 2 == 0 else order[::-1]:
                r = measure_once(subject, display, x)
                results[subject.name].append(r)
                print(f"run {run + 1} {subject.name:14s} mapped {fmt(r.get('mapped_ms'), ' ms'):>10s} "
                      f"content {fmt(r.get('content_ms'), ' ms'):>10s} PSS {fmt(r.get('pss_mb'), ' MB'):>9s} "
                      f"CPU {fmt(r.get('cpu_pct'), ' %'):>8s} fps {fmt(r.get('fps')):>6s} "
                      f"Xvfb {fmt(r.get('xvfb_pct'), ' %'):>7s} poll {fmt(r.get('poll_ms'), ' ms'):>8s}  load {r['load']}", flush=True)
    finally:
        x.close()
        bus.terminate()
        bus.wait()
        xvfb.terminate()
        xvfb.wait()

    print(f"\nMedians of {args.runs} runs (load average now {loadavg()}):")
    print(f"{'subject':14s} {'mapped ms':>10s} {'content ms':>11s} {'PSS MB':>8s} {'CPU %':>7s} "
          f"{'fps':>6s} {'CPU/60fps %':>12s} {'Xvfb %':>7s}")
    med = {}
    for subject in subjects:
        rows = results[subject.name]
        m = {key: median([r.get(key) for r in rows])
             for key in ("mapped_ms", "content_ms", "pss_mb", "cpu_pct", "fps", "cpu_per_60fps", "xvfb_pct")}
        med[subject.name] = m
        print(f"{subject.name:14s} {fmt(m['mapped_ms']):>10s} {fmt(m['content_ms']):>11s} {fmt(m['pss_mb']):>8s} "
              f"{fmt(m['cpu_pct']):>7s} {fmt(m['fps']):>6s} {fmt(m['cpu_per_60fps']):>12s} {fmt(m['xvfb_pct']):>7s}")

    peers = [med[n] for n in ("piper", "solaar", "ckb-next") if n in med]
    page_cpu = med.get("chromium page", {}).get("cpu_per_60fps")
    fastest_peer = min((p["content_ms"] for p in peers if p["content_ms"]), default=None)
    peer_pss = [p["pss_mb"] for p in peers if p["pss_mb"]]
    print("\nRatios (goal in brackets):")
    for name in [s.name for s in subjects if s.name in ("pelmar", "pelmar gpu", "before")]:
        m = med[name]
        parts = []
        if page_cpu and m["cpu_per_60fps"]:
            parts.append(f"animation CPU/frame {m['cpu_per_60fps'] / page_cpu:.2f} x page [<= 0.5]")
        if fastest_peer and m["content_ms"]:
            parts.append(f"first content {m['content_ms'] / fastest_peer:.2f} x fastest peer [<= 0.6]")
        if peer_pss and m["pss_mb"]:
            parts.append(f"PSS {m['pss_mb'] / max(peer_pss):.2f} x largest peer, "
                         f"{m['pss_mb'] / min(peer_pss):.2f} x smallest [<= 1]")
        print(f"  {name}: " + "; ".join(parts))


if __name__ == "__main__":
    main()
