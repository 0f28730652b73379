#!/usr/bin/env python3
"""Presses and toggles Pelmar's controls through AT-SPI, the way assistive
technology does, and checks that each did what a click does: a dialog or
view opened, or the simulated mouse's memory changed (read with pelmarctl).

Run by scripts/atspi-walk.sh, which starts the program and the buses.
With --dump it prints the accessible tree of each screen it reaches."""

import json
import os
import subprocess
import sys
import time

import pyatspi

PELMARCTL = os.environ["PELMARCTL"]
DUMP = "--dump" in sys.argv
results = []


def wait_for(what, predicate, timeout=15.0):
    """Polls the bus until predicate() is true; the other process runs on
    its own clock, so there is nothing to wait on but its answers."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(what)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in ("pelmar", "Pelmar"):
            return app
    return None


def descendants(node):
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def find(name, role=None, root=None):
    root = root or application()
    if root is None:
        return None
    for node in descendants(root):
        try:
            if node.name == name and (role is None or node.getRoleName() == role) and showing(node):
                return node
        except Exception:
            continue
    return None


def find_all(role, root=None):
    return [n for n in descendants(root or application()) if n.getRoleName() == role and showing(n)]


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def act(node, wanted=None):
    """Invokes the control's action called `wanted`, else the one a screen
    reader uses to activate it (Press or Toggle), else its first one."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for name in (wanted, "Press", "Toggle"):
        if name in names:
            return action.doAction(names.index(name))
    return action.doAction(0)


def dump(title):
    if not DUMP:
        return
    print(f"--- {title}")
    for node in descendants(application()):
        try:
            if not showing(node):
                continue
            states = []
            if not enabled(node):
                states.append("disabled")
            if checked(node):
                states.append("checked")
            print(f"  {node.getRoleName():16} {node.name!r:40} {actions(node)} {' '.join(states)}")
        except Exception:
            continue


def ctl(*arguments):
    output = subprocess.run([PELMARCTL, "--simulate=full", "--json", *arguments], capture_output=True, text=True,
                            timeout=60)
    if output.returncode != 0:
        raise RuntimeError(f"pelmarctl {' '.join(arguments)}: {output.stderr.strip()}")
    return json.loads(output.stdout)


def check(what, ok, detail=""):
    results.append((what, bool(ok)))
    print(f"{'ok  ' if ok else 'FAIL'} {what}{(': ' + detail) if detail and not ok else ''}")


def settings():
    return ctl("settings")


def wait_settings(what, predicate):
    try:
        return wait_for(what, lambda: predicate(settings()), 20)
    except TimeoutError:
        return None


def on_tab(name):
    tab = wait_for(f"the tab {name}", lambda: find(name, "page tab"))
    act(tab)
    return wait_for(f"the tab {name} chosen", lambda: checked(find(name, "page tab")) or None, 10)


def main():
    wait_for("the program on the accessibility bus", application, 60)
    dump("home")
    card = wait_for("the mouse's card", lambda: find("K8 V2 Pro 2.4G Wireless Mouse", "push button"))
    act(card)
    check("home card: Press opens the settings page", wait_for("the settings page", lambda: find("性能设置", "page tab"), 30))

    # Performance tab: a radio button and a check box through Toggle/Press.
    check("settings tab: Press chooses the tab", on_tab("性能设置"))
    dump("performance")
    before = settings()
    target = "500" if before["report_rate"] != 2 else "250"
    radio = wait_for("the polling radio", lambda: find(target, "radio button"))
    act(radio, "Toggle")
    wanted = {"500": 2, "250": 1}[target]
    check(f"polling radio {target}: Toggle writes the mouse",
          wait_settings("report rate", lambda s: s["report_rate"] == wanted))
    check(f"polling radio {target}: shows as chosen", wait_for("checked", lambda: checked(find(target, "radio button"))))
    never = find("永不休眠")
    check("never-sleep: a check box", never is not None and never.getRoleName() == "check box",
          never.getRoleName() if never else "missing")
    sleep_before = settings()["sleep_light"]
    act(never, "Toggle")
    check("never-sleep: Toggle writes the mouse", wait_settings("sleep", lambda s: s["sleep_light"] != sleep_before))
    check("never-sleep: shows as ticked", wait_for("ticked", lambda: checked(find("永不休眠")) or None, 10))
    switch = find("电竞模式")
    check("e-sports switch: a check box", switch is not None and switch.getRoleName() == "check box")
    esports_before = settings()["highspeed_mode"]
    act(switch, "Toggle")
    check("e-sports switch: Toggle writes the mouse",
          wait_settings("e-sports", lambda s: s["highspeed_mode"] != esports_before))

    # DPI tab: a level radio.
    on_tab("DPI设置")
    level = wait_for("level 2", lambda: find("选择 DPI 档位 2", "radio button"))
    act(level, "Toggle")
    check("DPI level radio: Toggle writes the mouse", wait_settings("dpi index", lambda s: s["dpi_index"] == 1))

    # Buttons tab: a hotspot opens the panel, a function is assigned.
    on_tab("按键设置")
    hotspot = wait_for("the middle button", lambda: find("中键：中键", "push button"))
    act(hotspot)
    panel = wait_for("the assignment panel", lambda: find("按键分配面板"), 10)
    check("button hotspot: Press opens the assignment panel", panel)
    keyboard = wait_for("the keyboard tab", lambda: find("键盘", "page tab"), 10)
    check("assignment panel tab: a tab", keyboard)
    dump("system functions")
    copy = wait_for("Copy", lambda: find("复制", "push button"))
    buttons_before = ctl("buttons")
    act(copy)
    check("function Copy: Press assigns it", wait_for("assigned", lambda: find("中键：复制", "push button"), 10))
    check("function Copy: reaches the mouse", wait_for("written", lambda: ctl("buttons") != buttons_before, 20))

    # Profiles: Create through its dialog.
    act(wait_for("Create", lambda: find("新建", "push button")))
    field = wait_for("the name field", lambda: next(iter(find_all("text")), None), 10)
    dump("create dialog")
    try:
        field.queryEditableText().setTextContents("AT-SPI")
    except NotImplementedError:
        # Qt Quick 6.4 offers no editable-text interface; type into the
        # focused field as assistive technology does then.
        print("note the name field offers no editable-text interface; typed instead")
        act(field, "SetFocus")
        wait_for("the field focused", lambda: field.getState().contains(pyatspi.STATE_FOCUSED) or None, 10)
        pyatspi.Registry.generateKeyboardEvent(0, "AT-SPI", pyatspi.KEY_STRING)
    act(wait_for("OK", lambda: find("确定", "push button")))
    check("create profile: Press on OK adds the profile",
          wait_for("the new row", lambda: find("AT-SPI", "list item"), 10))

    # Maintenance: restore through its dialog.
    on_tab("其他设置")
    act(wait_for("Restore", lambda: find("恢复", "push button")))
    dump("restore dialog")
    dialog = wait_for("the restore dialog", lambda: find("恢复出厂设置", "dialog"), 10)
    confirm = wait_for("the confirm button", lambda: find("恢复", "push button", root=dialog), 10)
    act(confirm)
    factory = ("report_rate", "dpi_index", "sleep_light", "highspeed_mode")
    check("factory restore: Press on confirm restores the mouse",
          wait_settings("factory", lambda s: all(s[k] == before[k] for k in factory)))

    failed = [what for what, ok in results if not ok]
    print(f"{len(results) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
