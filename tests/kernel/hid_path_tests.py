#!/usr/bin/python3
"""Tests of the program's real HID path: pelmarctl without --simulate, through
hidapi, hidraw and libudev, against virtual mice that pelmar-virtual-mouse makes
in the kernel through /dev/uhid. The virtual mouse answers with the simulated
mouse's firmware model, so every test can also compare with `--simulate`.

Run as root where /dev/uhid exists (scripts/test-kernel.sh boots a guest
where it does not). Arguments: --build DIR, then the names of the tests to
run (all when none). Ends with the line "N passed, N failed"."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REPLY_TIMEOUT_S = 0.5
# Long enough for a TCG guest to start a Qt program and run a command many
# times over; a command that takes this long hangs.
HANG_S = 60

# The simulated mouse's presets, as the virtual mouse presents them.
CABLE = {"preset": "cable", "vendor": 0xA8A4, "product": 0x5A01, "name": "Wireless USB MOUSE"}
DONGLE = {"preset": "dongle", "vendor": 0xA8A5, "product": 0x5A02, "name": "2.4G USB DONGLE Receiver"}


def key_presses(code, count):
    """A macro's actions: `count` presses of one key, 10 ms apart."""
    actions = []
    for i in range(count):
        actions += [{"id": str(3 * i + 1), "type": 1, "webCode": code, "action": "keydown"},
                    {"id": str(3 * i + 2), "type": 2, "action": "", "delay": 10},
                    {"id": str(3 * i + 3), "type": 1, "webCode": code, "action": "keyup"}]
    return actions


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, condition, timeout_s=HANG_S):
    """Polls `condition` until it gives something true; fails after timeout_s."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def hidraw_nodes(vendor, product):
    """The /dev/hidrawN nodes of HID devices with these IDs, with their
    report descriptors as the kernel gives them."""
    found = []
    base = "/sys/class/hidraw"
    for node in sorted(os.listdir(base)) if os.path.isdir(base) else []:
        try:
            with open(os.path.join(base, node, "device/uevent")) as uevent:
                fields = dict(line.strip().split("=", 1) for line in uevent if "=" in line)
            with open(os.path.join(base, node, "device/report_descriptor"), "rb") as rd:
                descriptor = rd.read()
        except OSError:
            continue  # going away
        if fields.get("HID_ID", "").endswith(":%08X:%08X" % (vendor, product)):
            if os.path.exists("/dev/" + node):
                found.append(("/dev/" + node, descriptor))
    return found


class Suite:
    def __init__(self, build):
        self.build = build
        self.ctl = os.path.join(build, "src/ctl/pelmarctl")
        self.mouse_program = os.path.join(build, "bench/virtualmouse/pelmar-virtual-mouse")
        self.probe = os.path.join(build, "tests/host/windowprobe/pelmar-window-probe")
        self.mice = []
        self.windows = []
        self.loops = []
        self.udevd = None
        self.started = 0
        self.work = None

    # --- fixtures

    def start_mouse(self, device, *options, interfaces=2, memory=True):
        """Starts a virtual mouse and waits until the kernel shows all of its
        interfaces as hidraw nodes. Returns a record with its files."""
        mouse = {"device": device}
        self.started += 1
        arguments = [self.mouse_program, "--preset", device["preset"],
                     "--vendor", "%04x" % device["vendor"], "--product", "%04x" % device["product"],
                     "--name", device["name"]]
        if memory:
            mouse["memory"] = self.path("vm-%s-%d.json" % (device["preset"], self.started))
            arguments += ["--memory", mouse["memory"]]
        mouse["frames"] = self.path("vm-frames-%d" % self.started)
        mouse["control"] = self.path("vm-control-%d" % self.started)
        os.mkfifo(mouse["control"])
        arguments += ["--frames", mouse["frames"], "--control", mouse["control"]] + list(options)
        mouse["log"] = open(self.path("vm-log-%d" % self.started), "w+")
        mouse["process"] = subprocess.Popen(arguments, stdout=mouse["log"], stderr=subprocess.STDOUT)
        self.mice.append(mouse)
        wait_for("the virtual mouse's hidraw nodes",
                 lambda: len(hidraw_nodes(device["vendor"], device["product"])) >= interfaces
                 or mouse["process"].poll() is not None)
        check(mouse["process"].poll() is None, "the virtual mouse ended: " + self.mouse_log(mouse))
        return mouse

    def control(self, mouse, line):
        with open(mouse["control"], "w") as fifo:
            fifo.write(line + "\n")

    def mouse_log(self, mouse):
        mouse["log"].seek(0)
        return mouse["log"].read()

    def frames(self, mouse):
        try:
            with open(mouse["frames"]) as log:
                return [line.strip() for line in log if line.strip()]
        except FileNotFoundError:
            return []

    def clear_frames(self, mouse):
        open(mouse["frames"], "w").close()

    def memory(self, path):
        with open(path) as file:
            return json.load(file)

    def stop_mice(self):
        for mouse in self.mice:
            if mouse["process"].poll() is None:
                mouse["process"].send_signal(signal.SIGTERM)
                mouse["process"].wait(timeout=HANG_S)
            mouse["log"].close()
        self.mice = []
        # The kernel removes the nodes once the devices are gone.
        wait_for("the virtual mice's nodes to go", lambda: not any(
            hidraw_nodes(d["vendor"], d["product"]) for d in (CABLE, DONGLE)))

    def start_udevd(self):
        """Makes sure a udevd runs: libudev's monitor, which the window program
        follows plugging with, hears only what udevd passes on. Returns False
        when one was running already (then it is left as it is)."""
        udevd = "/lib/systemd/systemd-udevd"
        check(os.path.exists(udevd) and shutil.which("udevadm"),
              "udevd is missing (scripts/deps.sh --kernel installs udev)")
        # The guest runs the suite in a chroot, where systemd's tools refuse
        # to act unless told that this is meant.
        os.environ["SYSTEMD_IGNORE_CHROOT"] = "1"
        ping = lambda: subprocess.run(["udevadm", "control", "--ping"], capture_output=True).returncode == 0
        if ping():
            return False
        self.udevd = subprocess.Popen([udevd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("udevd", ping)
        return True

    def stop_udevd(self):
        if self.udevd is not None:
            self.udevd.terminate()
            self.udevd.wait(timeout=HANG_S)
            self.udevd = None

    def start_window(self):
        """Starts the window program with its probe (tests/host/windowprobe) on
        the real HID backend; its lines are collected as they come."""
        check(os.path.exists(self.probe), "%s is missing (a build without the GUI?)" % self.probe)
        window = {"lines": [], "seen": 0, "answered": 0, "log": open(self.path("window-log-%d" % len(self.windows)), "w+")}
        environment = self.environment(self.path("data"))
        environment["QT_MESSAGE_PATTERN"] = "%{type} %{category}: %{message}"
        window["process"] = subprocess.Popen([self.probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=window["log"], text=True, bufsize=1, env=environment)

        def collect():
            for line in window["process"].stdout:
                window["lines"].append(line.rstrip("\n"))
        threading.Thread(target=collect, daemon=True).start()
        self.windows.append(window)
        return window

    def window_log(self, window):
        window["log"].flush()
        window["log"].seek(0)
        return window["log"].read()

    def window_sees(self, window, what, line_wanted, timeout_s=HANG_S):
        """Waits for a line the window prints after those already looked at;
        `line_wanted` is the line or a test of it. Returns the line."""
        matches = line_wanted if callable(line_wanted) else lambda line: line == line_wanted

        def find():
            lines = window["lines"]
            for index in range(window["seen"], len(lines)):
                if matches(lines[index]):
                    window["seen"] = index + 1
                    return lines[index]
            check(window["process"].poll() is None,
                  "the window program ended (status %s)" % window["process"].returncode)
            return None
        try:
            return wait_for(what, find, timeout_s)
        except Failure as failure:
            raise Failure("the window: %s; it printed:\n%s\n%s"
                          % (failure, "\n".join(window["lines"]), self.window_log(window)))

    def ask_window(self, window, command):
        """Gives the window a command; True when it was carried out, False
        when the window answered with an error."""
        window["process"].stdin.write(command + "\n")
        window["process"].stdin.flush()
        # Answers are looked for on their own: a change the command brought
        # about may be printed before its answer and is still to be seen.
        seen = window["seen"]
        window["seen"] = window["answered"]
        answer = self.window_sees(window, command, lambda line: line == "done " + command
                                  or line.startswith("error %s:" % command))
        window["answered"] = window["seen"]
        window["seen"] = seen
        return answer.startswith("done ")

    def tell_window(self, window, command):
        """Gives the window a command and fails unless it is carried out."""
        check(self.ask_window(window, command), "the window could not carry out: " + command)

    def window_with_settings_page(self, device):
        """The window program with `device` added through the device chooser
        and its settings page open, as a click on its card opens it."""
        window = self.start_window()
        self.window_sees(window, "the home screen", "page home")
        self.tell_window(window, "add")
        self.window_sees(window, "the device chooser", "chooser open 1")
        self.tell_window(window, "pick 0")
        self.window_sees(window, "the mouse on the home screen", 'home ["%s"]' % device["name"])
        self.tell_window(window, "open " + device["name"])
        self.window_sees(window, "the settings page", "page settings " + device["name"])
        self.window_sees(window, "the settings page's connection", "settings connected " + device["name"])
        wait_for("the settings page to read the mouse", lambda: self.ask_window(window, "settings-read"))
        return window

    def stop_windows(self):
        for window in self.windows:
            if window["process"].poll() is None:
                window["process"].stdin.close()
                window["process"].terminate()
                window["process"].wait(timeout=HANG_S)
            window["log"].close()
        self.windows = []

    def path(self, name):
        return os.path.join(self.work, name)

    def environment(self, data_dir):
        env = dict(os.environ)
        env.pop("PELMAR_NO_REAL_HID", None)
        env["PELMAR_DATA_DIR"] = data_dir
        env["QT_QPA_PLATFORM"] = "offscreen"
        env.setdefault("XDG_RUNTIME_DIR", self.path("runtime"))
        return env

    def pelmarctl(self, *arguments, data_dir=None, user=None):
        """Runs pelmarctl; returns (status, stdout, stderr)."""
        data_dir = data_dir or self.path("data")
        command = [self.ctl] + list(arguments)
        if user is not None:
            command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + command
        started = time.monotonic()
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=HANG_S,
                                  env=self.environment(data_dir))
        except subprocess.TimeoutExpired:
            raise Failure("pelmarctl %s hung" % " ".join(arguments))
        check(done.returncode >= 0, "pelmarctl %s ended by signal %d: %s"
              % (" ".join(arguments), -done.returncode, done.stderr))
        self.last_duration = time.monotonic() - started
        return done.returncode, done.stdout, done.stderr

    def pelmarctl_loop(self, commands, output="/dev/null"):
        """Runs pelmarctl commands one after another in the background, their
        output appended to `output`; a failed one is noted for check_loops().
        Returns the process."""
        script = "; ".join("%s %s >>%s 2>>%s || echo failed: %s >>%s"
                           % (self.ctl, c, output, self.path("errors"), c, self.path("failures")) for c in commands)
        loop = subprocess.Popen(["/bin/sh", "-c", script], env=self.environment(self.path("data")),
                                start_new_session=True)
        self.loops.append(loop)
        return loop

    def stop_loops(self):
        """Ends the loops of a test that failed while they ran."""
        for loop in self.loops:
            if loop.poll() is None:
                os.killpg(loop.pid, signal.SIGTERM)
                loop.wait(timeout=HANG_S)
        self.loops = []

    def check_loops(self):
        failures = open(self.path("failures")).read() if os.path.exists(self.path("failures")) else ""
        errors = open(self.path("errors")).read() if os.path.exists(self.path("errors")) else ""
        check(not failures, "runs failed:\n%s\n%s" % (failures, errors))

    def run_test(self, name, test):
        self.work = tempfile.mkdtemp(prefix="pelmar-kernel-")
        os.makedirs(self.path("data"))
        os.makedirs(self.path("runtime"), mode=0o700)
        try:
            started = time.monotonic()
            test()
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
            return True
        except Failure as failure:
            print("FAIL %s: %s" % (name, failure), flush=True)
        except Exception:
            print("FAIL %s: %s" % (name, traceback.format_exc()), flush=True)
        finally:
            self.stop_loops()
            self.stop_windows()
            self.stop_udevd()
            try:
                self.stop_mice()
            except Failure as failure:
                print("  (after %s: %s)" % (name, failure), flush=True)
            shutil.rmtree(self.work, ignore_errors=True)
        return False

    # --- the tests

    def test_list(self):
        """Only the configuration interfaces of the cable mouse and the receiver
        are offered; not their boot mouse interfaces, nor a vendor-range
        interface of a keyboard vendor or of another vendor."""
        self.start_mouse(CABLE)
        self.start_mouse(DONGLE)
        keyboard = {"preset": "cable", "vendor": 0xA8A6, "product": 0x5A10, "name": "Gaming Keyboard"}
        other = {"preset": "cable", "vendor": 0x1234, "product": 0x5678, "name": "Other USB MOUSE"}
        self.start_mouse(keyboard, "--no-boot-mouse", interfaces=1, memory=False)
        self.start_mouse(other, "--no-boot-mouse", interfaces=1, memory=False)

        # What the kernel gives as the descriptor is what the registry reads.
        for device in (CABLE, DONGLE):
            descriptors = [d for _, d in hidraw_nodes(device["vendor"], device["product"])]
            check(any(d.startswith(b"\x06\x01\xff\x09\x10") for d in descriptors),
                  "no configuration interface descriptor for %04x" % device["vendor"])
            check(any(d.startswith(b"\x05\x01\x09\x02") for d in descriptors),
                  "no boot mouse descriptor for %04x" % device["vendor"])

        status, out, err = self.pelmarctl("--json", "list")
        check(status == 0, "list failed: " + err)
        listed = json.loads(out)
        check(len(listed) == 2, "expected the two configuration interfaces, got %s" % listed)
        cable, dongle = listed  # sorted by vendor ID
        check((cable["vendorId"], cable["productId"]) == (CABLE["vendor"], CABLE["product"]), "cable: %s" % cable)
        check(cable["productName"] == CABLE["name"], "cable name: %s" % cable)
        check((dongle["vendorId"], dongle["productId"]) == (DONGLE["vendor"], DONGLE["product"]), "dongle: %s" % dongle)
        check(dongle["productName"] == "USB DONGLE", "the receiver is listed as %r" % dongle["productName"])
        check(cable["address"] != dongle["address"], "two devices share an address")

        # The simulated backend offers the same two devices the same way.
        sim = [json.loads(self.pelmarctl("--simulate=%s" % d["preset"], "--json", "list")[1])[0]
               for d in (CABLE, DONGLE)]
        for real, simulated in zip(listed, sim):
            for key in ("vendorId", "productId", "productName", "type"):
                check(real[key] == simulated[key], "%s: real %r, simulated %r" % (key, real[key], simulated[key]))

    def test_same_frames_as_simulated(self):
        """Each command sends the same frames through the kernel as --trace
        shows and as the simulated backend receives, and leaves the same
        memory behind."""
        mouse = self.start_mouse(CABLE)
        sim_data = self.path("sim-data")
        os.makedirs(sim_data)
        macros = self.path("macros.json")
        with open(macros, "w") as file:
            json.dump([{"name": "Hello", "type": 0, "actions": key_presses("KeyH", 2)}], file)
        commands = [["info"], ["settings"], ["set", "dpi1_value=1600", "report_rate=2"], ["buttons"],
                    ["reset-buttons"], ["upload-macros", macros], ["restore-factory"], ["status"],
                    ["profile-activate", "1"]]
        for command in commands:
            self.clear_frames(mouse)
            status, out, err = self.pelmarctl("--trace", *command)
            sim_status, sim_out, sim_err = self.pelmarctl("--simulate=cable", "--trace", *command, data_dir=sim_data)
            name = " ".join(command)
            check(status == sim_status, "%s: status %d through the kernel, %d simulated (%s)" % (name, status, sim_status, err))
            traced = [line for line in err.splitlines() if line.startswith("> ")]
            sim_traced = [line for line in sim_err.splitlines() if line.startswith("> ")]
            received = self.frames(mouse)
            check(traced, "%s sent nothing" % name)
            check(received == traced, "%s: the mouse received %d frames, --trace shows %d:\n%s\n%s"
                  % (name, len(received), len(traced), "\n".join(received), "\n".join(traced)))
            check(traced == sim_traced, "%s: frames differ from the simulated backend's:\n%s\n%s"
                  % (name, "\n".join(traced), "\n".join(sim_traced)))
            check("< timeout" not in err, "%s: a command was not answered:\n%s" % (name, err))
            check(out == sim_out, "%s: prints\n%s\nthrough the kernel, simulated\n%s" % (name, out, sim_out))
            real_memory = self.memory(mouse["memory"])
            sim_memory = self.memory(os.path.join(sim_data, "simulated-mouse-cable.json"))
            check(real_memory == sim_memory, "%s: the memories differ:\n%s\n%s" % (name, real_memory, sim_memory))

    def test_mouse_reports_reach_the_session(self):
        """The DPI button and a battery change reach the program through the
        kernel."""
        mouse = self.start_mouse(CABLE)
        self.control(mouse, "battery 42 1")
        status, out, err = self.pelmarctl("--json", "info")
        check(status == 0, "info failed: " + err)
        info = json.loads(out)
        check((info["battery_value"], info["charge_flag"]) == (42, 1), "battery: %s" % info)
        status, out, err = self.pelmarctl("set", "dpi_index=1")
        check(status == 0, "set failed: " + err)

        # The DPI button pressed while the program connects: its report comes
        # between two replies, is passed over by the command waiting, and the
        # settings read after it shows the new level.
        self.control(mouse, "dpi-after 2")
        status, out, err = self.pelmarctl("--trace", "--json", "status")
        check(status == 0, "status failed: " + err)
        sent = [line for line in err.splitlines() if line.startswith("> ")]
        received = [line for line in err.splitlines() if line.startswith("< ") and line != "< timeout"]
        check(len(received) == len(sent) + 1, "expected one report beyond the replies:\n" + err)
        check(json.loads(out)["mouseConfigInfo"]["dpi_index"] == 2, "the DPI level did not change: " + out)

    def test_silent_mouse(self):
        """A mouse that never answers: every command ends after the reply
        time-out, with a clear message and exit status 1."""
        self.start_mouse(CABLE, "--silent")
        for command, frames in ((["info"], 2), (["settings"], 1), (["buttons"], 1), (["status"], 4)):
            status, out, err = self.pelmarctl("--trace", *command)
            name = " ".join(command)
            check(status == 1, "%s: exit status %d, not 1" % (name, status))
            check("does not answer" in err, "%s: no clear message: %s" % (name, err))
            timeouts = err.count("< timeout")
            check(timeouts >= frames, "%s: %d commands timed out, expected %d" % (name, timeouts, frames))

    def test_unplug_during_upload(self):
        """Unplugged in the middle of a macro upload: the command fails with
        a clear message, the committed macros stay, and after a replug the
        mouse works again."""
        mouse = self.start_mouse(CABLE, "--unplug-after", "3", "--replug-after", "300")
        before = self.memory(mouse["memory"])
        macros = self.path("macros.json")
        with open(macros, "w") as file:
            json.dump([{"name": "Long", "type": 0, "actions": key_presses("KeyA", 60)}], file)
        status, out, err = self.pelmarctl("upload-macros", macros)
        check(status == 1, "upload-macros through an unplug: status %d, %s" % (status, err))
        check("unplugged" in err or "no longer" in err or "does not answer" in err or "failed" in err,
              "no clear message: %r" % err)
        after = self.memory(mouse["memory"])
        check(after.get("macroBank") == before.get("macroBank"), "the committed macros changed")
        wait_for("the mouse to come back", lambda: "plugged in again" in self.mouse_log(mouse))
        wait_for("its nodes", lambda: len(hidraw_nodes(CABLE["vendor"], CABLE["product"])) == 2)
        status, out, err = self.pelmarctl("info")
        check(status == 0, "info after the replug failed: " + err)

    def test_two_programs(self):
        """Two pelmarctl at once on one mouse: every reply reaches the program
        that asked, and the settings and buttons end as the last writer left
        them."""
        mouse = self.start_mouse(CABLE)
        status, out, err = self.pelmarctl("--json", "buttons")
        check(status == 0, "buttons failed: " + err)
        buttons = json.loads(out)
        # A block the mouse holds, not the built-in one a new mouse answers.
        check(self.pelmarctl("set", "sleep_light=5")[0] == 0, "set failed")
        settings_before = json.loads(self.pelmarctl("settings")[1])
        runs = 15
        writer = self.pelmarctl_loop(["set dpi1_value=%d" % (800 + 100 * i) for i in range(runs)])
        reader = self.pelmarctl_loop(["buttons" if i % 2 else "info" for i in range(runs)] + ["set sleep_light=7"])
        writer.wait(timeout=HANG_S * runs)
        reader.wait(timeout=HANG_S * runs)
        self.check_loops()
        settings = json.loads(self.pelmarctl("settings")[1])
        expected = dict(settings_before, dpi1_value=800 + 100 * (runs - 1), sleep_light=7)
        check(settings == expected, "the settings block ended as\n%s\nnot\n%s" % (settings, expected))
        check(json.loads(self.pelmarctl("--json", "buttons")[1]) == buttons, "the button table changed")

    def test_late_reply_stays_with_its_program(self):
        """A reply that comes after its command timed out is not taken by
        another program's command: the program that timed out keeps the
        mouse until the late reply has come. Every reply is 300 ms slow, so
        the second program's command is still waiting when the first
        program's reply, 300 ms later still, arrives."""
        mouse = self.start_mouse(CABLE)
        check(self.pelmarctl("set", "sleep_light=5")[0] == 0, "set failed")
        self.control(mouse, "latency 300")
        self.control(mouse, "late-once 300")
        self.clear_frames(mouse)
        environment = self.environment(self.path("data"))
        first = subprocess.Popen([self.ctl, "--trace", "settings"], env=environment,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        wait_for("the first program's frame", lambda: len(self.frames(mouse)) >= 1)
        second = subprocess.Popen([self.ctl, "--trace", "set", "dpi1_value=1234"], env=environment,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first_out, first_err = first.communicate(timeout=HANG_S)
        second_out, second_err = second.communicate(timeout=HANG_S)
        check(first.returncode == 1 and "does not answer" in first_err,
              "the first program's read should have timed out: %d %s" % (first.returncode, first_err))
        check(second.returncode == 0, "the second program failed: %s" % second_err)
        # Each reply the second program took answers the command it sent.
        sent = None
        for line in second_err.splitlines():
            if line.startswith("> "):
                sent = line.split()[3]
            elif line.startswith("< ") and line != "< timeout" and sent is not None:
                reply = line.split()
                check(reply[1] == "aa" and reply[2] == sent,
                      "the second program took %s as the reply to command %s:\n%s" % (line, sent, second_err))
                sent = None
        self.control(mouse, "latency 1")
        settings = json.loads(self.pelmarctl("settings")[1])
        check(settings["dpi1_value"] == 1234 and settings["sleep_light"] == 5, "settings ended as %s" % settings)

    def test_permission_denied(self):
        """A user who may not open the node is told why and how to fix it;
        the mouse's boot mouse interface, which the program does not use and
        the rule leaves closed, is not named."""
        self.start_mouse(CABLE)
        both = hidraw_nodes(CABLE["vendor"], CABLE["product"])
        nodes = [n for n, d in both if d.startswith(b"\x06\x01\xff\x09\x10")]
        boot = [n for n, d in both if n not in nodes]
        check(len(nodes) == 1 and len(boot) == 1, "the cable's nodes: %s" % both)
        for node, _ in both:
            check(os.stat(node).st_mode & 0o777 == 0o600, "%s is not 0600" % node)
        user = 65534
        os.chmod(self.path("data"), 0o777)
        os.chmod(self.work, 0o755)
        os.chown(self.path("runtime"), user, user)
        status, out, err = self.pelmarctl("info", user=user)
        check(status == 1, "info as an unprivileged user: status %d" % status)
        check("Permission denied opening /dev/hidraw" in err, "no permission message: %r" % err)
        check("70-pelmar.rules" in err and "pelmarctl doctor" in err, "the message names no fix: %r" % err)
        check("packaging/" not in err, "the fix names a path only a clone has: %r" % err)
        status, out, err = self.pelmarctl("doctor", user=user)
        check(status == 1, "doctor as an unprivileged user: status %d, %r" % (status, out + err))
        lines = out.splitlines()
        for node in nodes:
            check(any(line.startswith("problem: Permission denied opening %s: " % node) for line in lines),
                  "doctor does not say that %s cannot be opened:\n%s" % (node, out))
        check(boot[0] not in out, "doctor names the boot mouse interface %s:\n%s" % (boot[0], out))
        # The fix: on a machine without the rule, the commands that install
        # it where an installed package looks too; with it, a grant for this
        # session, which is at no seat.
        check("packaging/" not in out, "the fix names a path only a clone has:\n" + out)
        installed = [path for path in ("/etc/udev/rules.d/70-pelmar.rules", "/usr/lib/udev/rules.d/70-pelmar.rules",
                                       "/lib/udev/rules.d/70-pelmar.rules") if os.path.exists(path)]
        helpers = [path for path in ("/usr/lib/udev/pelmar-hid-classify", "/lib/udev/pelmar-hid-classify")
                   if os.access(path, os.X_OK)]
        install = "sudo tee /etc/udev/rules.d/70-pelmar.rules >/dev/null <<'EOF'"
        # The helper this build made, which doctor offers where none is installed.
        install_helper = "sudo install -m 755 '%s' /usr/lib/udev/pelmar-hid-classify" % os.path.realpath(
            os.path.join(self.build, "src/udev/pelmar-hid-classify"))
        if installed and helpers:
            check("sudo setfacl -m u:\"$USER\":rw " + " ".join(nodes) in lines,
                  "doctor gives no grant for the nodes:\n" + out)
        elif installed:
            check(any("but its helper pelmar-hid-classify is in neither" in line for line in lines),
                  "doctor does not say the rule's helper is missing:\n" + out)
            check(install_helper in lines, "doctor gives no command that installs the helper:\n" + out)
        else:
            check("problem: udev rule 70-pelmar.rules is not installed in /etc/udev/rules.d or /usr/lib/udev/rules.d"
                  in lines, "doctor does not say the rule is missing:\n" + out)
            check(install in lines and "EOF" in lines[lines.index(install) + 1:],
                  "doctor gives no commands that install the rule:\n" + out)
            check(install_helper in lines and lines.index(install_helper) < lines.index(install),
                  "doctor does not install the helper with the rule:\n" + out)

    def test_udev_rule_tags_the_nodes(self):
        """With the project's udev rule loaded by udevd, the hidraw node of the
        mouse's configuration interface carries the uaccess tag, which logind
        turns into an ACL for the user at the seat, and no other node does:
        not the mouse's boot mouse interface, not a keyboard of one of the
        mouse's vendors (its boot keyboard interface and its own vendor-defined
        one), not another vendor's mouse. The rule asks pelmar-hid-classify,
        here the build's (the rule names it as installed, in udev's own program
        folder). The guest has no logind, so the ACL itself is not tested here.
        Uses the machine's running udevd where there is one, else starts one
        for the test."""
        rules = "/run/udev/rules.d"
        os.makedirs(rules, exist_ok=True)
        rule = os.path.join(rules, "70-pelmar.rules")
        helper = os.path.join(self.build, "src/udev/pelmar-hid-classify")
        check(os.access(helper, os.X_OK), "%s is missing; build first" % helper)
        with open(os.path.join(SOURCE_ROOT, "packaging/udev/70-pelmar.rules")) as packaged:
            text = packaged.read()
        program = 'IMPORT{program}="pelmar-hid-classify '
        check(program in text, "the rule does not run pelmar-hid-classify:\n" + text)
        with open(rule, "w") as file:
            file.write(text.replace(program, 'IMPORT{program}="%s ' % helper))
        started = self.start_udevd()
        if not started:
            subprocess.run(["udevadm", "control", "--reload"], check=True)
        keyboard = {"preset": "cable", "vendor": 0x3837, "product": 0x1001, "name": "Gaming Keyboard"}
        other = dict(CABLE, vendor=0x1234, name="Other Mouse")
        try:
            for device in (CABLE, DONGLE, other):
                self.start_mouse(device)
            self.start_mouse(keyboard, "--keyboard", memory=False)
            subprocess.run(["udevadm", "settle", "--timeout=30"], check=True)

            def properties(node):
                info = subprocess.run(["udevadm", "info", "--query=property", "--name=" + node],
                                      capture_output=True, text=True, check=True).stdout
                return dict(line.split("=", 1) for line in info.splitlines() if "=" in line)

            # (node, what it is, whether it may be opened by the user)
            expected = []
            for device in (CABLE, DONGLE):
                nodes = hidraw_nodes(device["vendor"], device["product"])
                check(len(nodes) == 2, "%s has %d nodes, not its two interfaces" % (device["name"], len(nodes)))
                for node, descriptor in nodes:
                    config = descriptor.startswith(b"\x06\x01\xff\x09\x10")
                    expected.append((node, "%s's %s" % (device["name"], "configuration interface" if config
                                                         else "boot mouse interface"), config, "1" if config else "0"))
            keyboard_nodes = hidraw_nodes(keyboard["vendor"], keyboard["product"])
            check(len(keyboard_nodes) == 2, "the keyboard has %d nodes, not two" % len(keyboard_nodes))
            for node, descriptor in keyboard_nodes:
                kind = "boot keyboard" if descriptor.startswith(b"\x05\x01\x09\x06") else "vendor-defined"
                expected.append((node, "the 3837 keyboard's %s interface" % kind, False, "0"))
            for node, _ in hidraw_nodes(other["vendor"], other["product"]):
                # Not one of the mouse's vendors: the rule does not even ask.
                expected.append((node, "another vendor's mouse", False, None))
            check(sum(1 for _, _, opened, _ in expected if opened) == 2, "not one configuration interface each")

            wrong = []
            for node, what, opened, verdict in expected:
                found = properties(node)
                tagged = ":uaccess:" in found.get("TAGS", "")
                if tagged != opened or found.get("PELMAR_MOUSE_CONFIG") != verdict:
                    wrong.append("%s (%s): uaccess %s, PELMAR_MOUSE_CONFIG=%s"
                                 % (node, what, tagged, found.get("PELMAR_MOUSE_CONFIG")))
            check(not wrong, "the rule opens the wrong nodes:\n" + "\n".join(wrong))
        finally:
            os.remove(rule)
            if started:
                self.stop_udevd()
            else:
                subprocess.run(["udevadm", "control", "--reload"])

    def test_window_follows_the_mouse(self):
        """The window program on the real backend: the mouse added through the
        device chooser shows on the home screen; its settings page, opened as
        its card opens it, goes back home when the mouse is unplugged; and
        the mouse shows on the home screen again when it is plugged back in."""
        self.start_udevd()
        mouse = self.start_mouse(CABLE)
        window = self.window_with_settings_page(CABLE)
        self.control(mouse, "unplug")
        self.window_sees(window, "the settings page to go home on the unplug", "page home")
        self.window_sees(window, "the home screen without the mouse", "home []")
        # Only a plug noticed can bring the mouse back: its nodes are gone and
        # the home screen has no listing due.
        wait_for("the nodes to go", lambda: not hidraw_nodes(CABLE["vendor"], CABLE["product"]))
        wait_for("the home screen's listings", lambda: self.ask_window(window, "home-idle"))
        cards = [line for line in window["lines"] if line.startswith("home ")]
        check(cards[-1] == "home []", "the home screen shows the unplugged mouse: %s" % window["lines"])
        self.control(mouse, "plug")
        self.window_sees(window, "the mouse back on the home screen", 'home ["%s"]' % CABLE["name"])
        # Still the home screen: nothing opened a page by itself.
        check(not any(line.startswith("page ") for line in window["lines"][window["seen"]:]),
              "the window left the home screen: %s" % window["lines"])

    def test_window_and_pelmarctl_together(self):
        """The window program, its settings page open, writes the DPI tab's
        third level and the wake-up choice and asks for the battery every
        100 ms, while pelmarctl writes the first level and reads the button
        table and the battery: every command of both succeeds, every reply
        reaches the program that asked, and each field of the settings block
        ends as its last writer left it."""
        self.start_udevd()
        mouse = self.start_mouse(CABLE)
        self.control(mouse, "battery 42 1")
        status, out, err = self.pelmarctl("--json", "buttons")
        check(status == 0, "buttons failed: " + err)
        buttons = json.loads(out)
        check(self.pelmarctl("set", "sleep_light=5")[0] == 0, "set failed")
        settings_before = json.loads(self.pelmarctl("settings")[1])
        window = self.window_with_settings_page(CABLE)
        self.tell_window(window, "battery-every 100")

        # pelmarctl keeps to the first level and the window to the third,
        # between the second and fourth, so that neither's levels get sorted.
        runs = 8
        writer = self.pelmarctl_loop(["set dpi1_value=%d" % (800 + 10 * i) for i in range(runs)])
        replies = self.path("replies")
        reader = self.pelmarctl_loop(["--json buttons" if i % 2 else "--json info" for i in range(runs)]
                                     + ["set sleep_light=7"], output=replies)
        writes = 0
        deadline = time.monotonic() + HANG_S * runs
        while writer.poll() is None or reader.poll() is None:
            check(time.monotonic() < deadline, "pelmarctl does not end")
            self.tell_window(window, "dpi 2 %d" % (1700 + 100 * (writes % 10)) if writes % 2 == 0
                             else "wakeup %d" % (writes // 2 % 2))
            writes += 1
            # A few writes a second: the window's writes spread over
            # pelmarctl's commands rather than queue up before them.
            time.sleep(0.25)
        self.check_loops()
        check(writes >= 2, "the window wrote only %d times while pelmarctl ran" % writes)
        # pelmarctl's answers were its own: the battery the mouse has, the
        # button table it holds.
        text, decoder, answers, position = open(replies).read(), json.JSONDecoder(), [], 0
        while text[position:].strip():
            answer, position = decoder.raw_decode(text, position + len(text[position:]) - len(text[position:].lstrip()))
            answers.append(answer)
        check(len(answers) == runs + 1, "pelmarctl gave %d answers to %d commands:\n%s"
              % (len(answers), runs + 1, text))
        check(answers[-1]["sleep_light"] == 7, "set sleep_light=7 answered %s" % answers[-1])
        for answer in answers[:-1]:
            if isinstance(answer, dict) and "battery_value" in answer:
                check((answer["battery_value"], answer["charge_flag"]) == (42, 1), "info answered %s" % answer)
            else:
                check(answer == buttons, "buttons answered %s" % answer)
        # The window writes last, after both loops.
        self.tell_window(window, "dpi 2 2500")
        self.tell_window(window, "wakeup 0")

        expected = dict(settings_before, dpi1_value=800 + 10 * (runs - 1), sleep_light=7,
                        dpi3_value=2500, dpi_index=2, wakeup_flag=0)
        last = {}

        def settled():
            status, out, err = self.pelmarctl("settings")
            check(status == 0, "settings failed: " + err)
            last["settings"] = json.loads(out)
            return last["settings"] == expected
        try:
            wait_for("the settings block", settled, timeout_s=20)
        except Failure:
            raise Failure("the settings block ended as\n%s\nnot\n%s" % (last.get("settings"), expected))
        check(json.loads(self.pelmarctl("--json", "buttons")[1]) == buttons, "the button table changed")

        # The window's battery answers were its own: the level the mouse has.
        reports = [json.loads(line[len("battery "):]) for line in window["lines"] if line.startswith("battery ")]
        levels = [(mouse_state["level"], mouse_state["charging"]) for report in reports for mouse_state in report
                  if mouse_state["level"] is not None]
        check(levels, "the window had no battery answer:\n%s" % "\n".join(window["lines"]))
        check(set(levels) == {(42, True)}, "the window saw the battery as %s" % sorted(set(levels)))
        # It stayed connected, and the link saw nothing go wrong.
        since_opened = window["lines"][window["lines"].index("page settings " + CABLE["name"]):]
        check(not any(line.startswith("page ") or line == "settings disconnected" for line in since_opened[1:]),
              "the window lost the mouse:\n%s" % "\n".join(window["lines"]))
        complaints = [line for line in self.window_log(window).splitlines()
                      if line.split(" ")[0] in ("warning", "critical")
                      and line.split(" ")[1].rstrip(":") in ("pelmar.channel", "pelmar.mouse", "pelmar.hid",
                                                             "pelmar.session", "pelmar.battery")]
        check(not complaints, "the window's link complained:\n%s" % "\n".join(complaints))

    def test_bench(self):
        """Not a test: pelmar-bench's figures through the kernel, at 1 ms reply
        latency and at none. Run on its own (PELMAR_KERNEL_TESTS=bench)."""
        bench = os.path.join(self.build, "bench/pelmar-bench")
        for latency in (1, 0):
            # No memory file: its writes would be counted as the link's.
            self.start_mouse(CABLE, "--latency", str(latency), "--no-boot-mouse", interfaces=1, memory=False)
            done = subprocess.run([bench, "--kernel", str(latency)], capture_output=True, text=True,
                                  timeout=HANG_S * 5, env=self.environment(self.path("data")))
            print(done.stdout, flush=True)
            check(done.returncode == 0, "pelmar-bench failed: " + done.stderr)
            self.stop_mice()

    TESTS = ["list", "same_frames_as_simulated", "mouse_reports_reach_the_session", "silent_mouse",
             "two_programs", "late_reply_stays_with_its_program", "unplug_during_upload", "permission_denied",
             "udev_rule_tags_the_nodes", "window_follows_the_mouse", "window_and_pelmarctl_together"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("tests", nargs="*")
    arguments = parser.parse_args()
    suite = Suite(arguments.build)
    names = arguments.tests or Suite.TESTS
    passed = failed = 0
    if not os.access("/dev/uhid", os.W_OK):
        print("FAIL setup: /dev/uhid cannot be written")
        failed = 1
        names = []
    for name in names:
        test = getattr(suite, "test_" + name, None)
        if test is None:
            print("FAIL %s: no such test" % name)
            failed += 1
        elif suite.run_test(name, test):
            passed += 1
        else:
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
