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
        self.mice = []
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

        def loop(commands):
            script = "; ".join("%s %s >/dev/null 2>>%s || echo failed: %s >>%s"
                               % (self.ctl, c, self.path("errors"), c, self.path("failures")) for c in commands)
            return subprocess.Popen(["/bin/sh", "-c", script], env=self.environment(self.path("data")))

        writer = loop(["set dpi1_value=%d" % (800 + 100 * i) for i in range(runs)])
        reader = loop(["buttons" if i % 2 else "info" for i in range(runs)] + ["set sleep_light=7"])
        writer.wait(timeout=HANG_S * runs)
        reader.wait(timeout=HANG_S * runs)
        failures = open(self.path("failures")).read() if os.path.exists(self.path("failures")) else ""
        errors = open(self.path("errors")).read() if os.path.exists(self.path("errors")) else ""
        check(not failures, "runs failed:\n%s\n%s" % (failures, errors))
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
        """A user who may not open the node is told why and how to fix it."""
        nodes = [n for n, _ in self.start_mouse(CABLE) and hidraw_nodes(CABLE["vendor"], CABLE["product"])]
        for node in nodes:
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
        check("Permission denied" in out + err or "cannot be opened" in out + err or "permission" in (out + err).lower(),
              "doctor does not say the node cannot be opened: %r" % (out + err))

    def test_udev_rule_tags_the_nodes(self):
        """With the project's udev rule loaded by udevd, the mouse's hidraw
        nodes carry the uaccess tag, which logind turns into an ACL for the
        user at the seat. The guest has no logind, so the ACL itself is not
        tested here. Uses the machine's running udevd where there is one,
        else starts one for the test."""
        udevd = "/lib/systemd/systemd-udevd"
        check(os.path.exists(udevd) and shutil.which("udevadm"),
              "udevd is missing (scripts/deps.sh --kernel installs udev)")
        # The guest runs the suite in a chroot, where systemd's tools refuse
        # to act unless told that this is meant.
        os.environ["SYSTEMD_IGNORE_CHROOT"] = "1"
        rules = "/run/udev/rules.d"
        os.makedirs(rules, exist_ok=True)
        rule = os.path.join(rules, "70-pelmar.rules")
        shutil.copy(os.path.join(SOURCE_ROOT, "packaging/udev/70-pelmar.rules"), rule)
        started = None
        if subprocess.run(["udevadm", "control", "--ping"], capture_output=True).returncode != 0:
            started = subprocess.Popen([udevd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("udevd", lambda: subprocess.run(["udevadm", "control", "--ping"],
                                                     capture_output=True).returncode == 0)
        else:
            subprocess.run(["udevadm", "control", "--reload"], check=True)
        try:
            for device in (CABLE, DONGLE):
                self.start_mouse(device)
            subprocess.run(["udevadm", "settle", "--timeout=30"], check=True)
            for device in (CABLE, DONGLE):
                nodes = hidraw_nodes(device["vendor"], device["product"])
                check(nodes, "no nodes for %s" % device["name"])
                for node, _ in nodes:
                    info = subprocess.run(["udevadm", "info", "--query=property", "--name=" + node],
                                          capture_output=True, text=True, check=True).stdout
                    tags = [line.split("=", 1)[1] for line in info.splitlines() if line.startswith("TAGS=")]
                    check(tags and ":uaccess:" in tags[0], "%s (%s) has no uaccess tag:\n%s"
                          % (node, device["name"], info))
            # Another vendor's device is left alone.
            other = dict(CABLE, vendor=0x1234, name="Other Mouse")
            self.start_mouse(other)
            subprocess.run(["udevadm", "settle", "--timeout=30"], check=True)
            for node, _ in hidraw_nodes(other["vendor"], other["product"]):
                info = subprocess.run(["udevadm", "info", "--query=property", "--name=" + node],
                                      capture_output=True, text=True, check=True).stdout
                check(":uaccess:" not in info, "%s of another vendor got the uaccess tag" % node)
        finally:
            os.remove(rule)
            if started is not None:
                started.terminate()
                started.wait(timeout=HANG_S)
            else:
                subprocess.run(["udevadm", "control", "--reload"])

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
             "udev_rule_tags_the_nodes"]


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
