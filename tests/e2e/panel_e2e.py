#!/usr/bin/python3
"""End-to-end test of the installed panel, driven as a user would drive it.

Runs inside an X server and a D-Bus session that the caller provides (scripts/e2e starts both). Finds the
panel's controls through accessibility (AT-SPI), clicks and types with xdotool, and checks what the panel
shows (accessible texts and values) and what it sends (the simulator's request log and settings dump).

Must run under /usr/bin/python3: the gi bindings pyatspi needs are installed for the system Python only.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from Xlib import X, display as xdisplay, protocol

CONNECTED = "连接成功"
LINK_LOST = "与目标通信连接超时，已断开连接。"
QUIT_QUESTION = "确定要退出应用程序吗？"
SAVE_TITLE = "保存配置文件"
OPEN_TITLE = "浏览配置文件"

# The same panel under an English locale: its texts as i18n/qrm460_en.ts translates them.
EN_CONNECTED = "Connected"
EN_QUIT_QUESTION = "Do you really want to quit?"
EN_COMMANDS = ("Read", "Upload", "Import", "Save")  # C_Button1(0) to (3)
# The Chinese pass runs in the plain C locale (Chinese, as a machine without a locale shows it), the English
# one as a user's desktop session sets it. The locale need not be generated: Qt takes the language from LANG.
LOCALES = {"zh": "C.UTF-8", "en": "en_US.UTF-8"}
# CJK punctuation, ideographs and full-width forms: none may appear in the English window.
CJK = re.compile("[\u3000-\u9fff\uff00-\uffef]")

# Frames the steps expect, as the simulator logs them.
MUSIC_57HZ_UP = "CD,02,00,00,00,0B"  # MUSIC1 57Hz from 0 dB (10) to +1 dB (11)
MUSIC_57HZ_UP2 = "CD,02,00,00,00,0C"  # and on to +2 dB (12)
MUSIC_MASTER_UP = "CD,02,06,00,00,15"  # music master volume from 20 to 21
UPLOAD_END = "CD,EF,00,00,00,00"
READ_FRAMES = 211
UPLOAD_FRAMES = 212
CONFIG_KEYS = 212

REQUEST = re.compile(r"^\d\d:\d\d:\d\d\.\d{3}\s+<- (.*)$")



def button_text(name):
    """A button's label without its mnemonic: "&Yes" and Qt's Chinese "是(&Y)" read "Yes" and "是"."""
    return re.sub(r"\(&?[A-Za-z]\)$", "", name.replace("&&", "\0").replace("&", "")).replace("\0", "&").strip()

class StepFailed(Exception):
    pass


def wait_for(what, predicate, timeout, interval=0.1):
    """Polls predicate until it returns something true; fails the step after timeout seconds.

    A StepFailed from the predicate fails at once; any other error (a control between two states, a
    file not yet written) is polled again and reported only at the time-out."""
    deadline = time.monotonic() + timeout
    while True:
        err = None
        try:
            result = predicate()
            if result:
                return result
        except StepFailed:
            raise
        except Exception as e:
            err = e
        if time.monotonic() >= deadline:
            detail = f" ({type(err).__name__}: {err})" if err else ""
            raise StepFailed(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


def run(cmd, timeout=10):
    subprocess.run([str(c) for c in cmd], check=True, timeout=timeout, stdout=subprocess.DEVNULL)


class Sim:
    """One qrm460-sim process with its request log and settings dump."""

    def __init__(self, binary, port, workdir, tag, env):
        self.log_path = os.path.join(workdir, f"sim-{tag}.log")
        self.dump_path = os.path.join(workdir, f"sim-{tag}-dump.txt")
        self.port = port
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen([binary, "--port", str(port), "--log", "--dump", self.dump_path],
                                     stdout=self._log, stderr=subprocess.STDOUT, env=env)

    def requests(self):
        with open(self.log_path, errors="replace") as f:
            return [m.group(1).strip() for m in map(REQUEST.match, f) if m]

    def frames(self):
        """Request frames only; the one-byte keep-alive is not a frame."""
        return [r for r in self.requests() if r.startswith("CD,")]

    def stop(self, timeout=10):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self._log.close()
        return self.proc.returncode


def read_config(path):
    """Keys (upper case) and values of the Main section of a configuration file."""
    values, section = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].strip().lower()
            elif "=" in line and section == "main":
                k, v = line.split("=", 1)
                values[k.strip().upper()] = v.strip()
    return values


def compare_configs(saved, dumped):
    a, b = read_config(saved), read_config(dumped)
    if len(a) != CONFIG_KEYS:
        raise StepFailed(f"{saved} holds {len(a)} keys, not {CONFIG_KEYS}")
    diff = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
    if diff:
        shown = ", ".join(f"{k}: file {a.get(k)!r}, unit {b.get(k)!r}" for k in diff[:8])
        raise StepFailed(f"{len(diff)} keys differ between {saved} and {dumped}: {shown}")
    return a


class Panel:
    """The running panel as assistive technology and the X server see it."""

    def __init__(self, binary, workdir, env, log_name="panel.log"):
        self._out = open(os.path.join(workdir, log_name), "w")
        # The file dialogs open in the folder the panel was started from.
        self.proc = subprocess.Popen([binary], cwd=workdir, env=env, stdout=self._out, stderr=subprocess.STDOUT)
        self.app = None

    def alive(self):
        return self.proc.poll() is None

    def find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.proc.pid:
                    return app
            except Exception:
                continue
        return None

    def attach(self, timeout):
        def seen():
            if not self.alive():
                raise StepFailed(f"the panel ended with code {self.proc.returncode} before it appeared")
            return self.find_app()
        self.app = wait_for("the panel on the accessibility bus", seen, timeout)

    def refresh(self):
        # Nothing here runs the AT-SPI event loop, so cached texts and children go stale: drop them.
        self.app.clear_cache()

    def windows(self):
        self.refresh()
        return [w for w in self.app if w is not None]

    def main_window(self):
        return self.windows()[0]

    def control(self, name, root=None):
        self.refresh()
        found = pyatspi.findDescendant(root or self.main_window(), lambda a: a is not None and a.name == name)
        if found is None:
            raise StepFailed(f"no control named {name!r}")
        return found

    @staticmethod
    def extents(acc):
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if e.width <= 0 or e.height <= 0:
            raise StepFailed(f"{acc.name!r} is not on the screen")
        return e

    def click(self, acc):
        e = self.extents(acc)
        run(["xdotool", "mousemove", "--sync", e.x + e.width // 2, e.y + e.height // 2, "click", "1"])

    def value(self, name):
        return int(self.control(name).queryValue().currentValue)

    def description(self, name):
        return self.control(name).description

    def enabled(self, name):
        return self.control(name).getState().contains(pyatspi.STATE_ENABLED)

    def do_action(self, name, action):
        acc = self.control(name)
        act = acc.queryAction()
        names = [act.getName(i) for i in range(act.nActions)]
        if action not in names:
            raise StepFailed(f"{name!r} offers the actions {names}, not {action!r}")
        act.doAction(names.index(action))

    def hover_knob(self, name):
        """Rests the pointer on a fader's knob, as a user does before pressing the arrow keys."""
        acc = self.control(name)
        e = self.extents(acc)
        v = acc.queryValue()
        value, maximum = int(v.currentValue), int(v.maximumValue)
        # The fader's own geometry: a 58-pixel track (69 on the tall fader of 111 pixels) that starts 36 pixels
        # below the top, and a grip zone around x = 51.
        track = 69.0 if e.height >= 111 else 58.0
        knob = round(track / maximum * (maximum - value)) + 36
        # Arrive from just above the zone, so the fader sees the pointer enter its knob.
        run(["xdotool", "mousemove", "--sync", e.x + 51, e.y + knob - 20])
        run(["xdotool", "mousemove", "--sync", e.x + 51, e.y + knob])

    def dialog(self, predicate, what, timeout):
        """A top-level window of the panel other than the main window."""
        def found():
            for w in self.windows()[1:]:
                if predicate(w):
                    return w
            return None
        return wait_for(what, found, timeout)

    def message_box(self, text, timeout):
        def has_text(w):
            return pyatspi.findDescendant(w, lambda a: a is not None and a.name == text) is not None
        return self.dialog(has_text, f"the message {text!r}", timeout)

    def press_in(self, window, labels):
        button = pyatspi.findDescendant(
            window, lambda a: a is not None and a.getRole() == pyatspi.ROLE_PUSH_BUTTON
            and button_text(a.name) in labels)
        if button is None:
            raise StepFailed(f"no button {labels} in the window {window.name!r}")
        self.click(button)

    def x_window(self):
        """The X window of the main window: the one of our process with the main window's size."""
        e = self.extents(self.main_window())
        d = xdisplay.Display()
        try:
            pid_atom = d.intern_atom("_NET_WM_PID")
            for w in d.screen().root.query_tree().children:
                prop = w.get_full_property(pid_atom, X.AnyPropertyType)
                if not prop or prop.value[0] != self.proc.pid:
                    continue
                attrs, geo = w.get_attributes(), w.get_geometry()
                if attrs.map_state == X.IsViewable and (geo.width, geo.height) == (e.width, e.height):
                    return w.id
        finally:
            d.close()
        raise StepFailed("the main window has no X window of its size")

    def request_close(self):
        """What a window manager does when the user clicks the close button: sends WM_DELETE_WINDOW."""
        wid = self.x_window()
        d = xdisplay.Display()
        try:
            win = d.create_resource_object("window", wid)
            protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
            ev = protocol.event.ClientMessage(window=win, client_type=protocols,
                                              data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            win.send_event(ev, event_mask=X.NoEventMask)
            # A round trip, not a flush: Xlib's flush() polls the socket once and may return with the request
            # still unsent, and closing the display then drops it (about one close in a hundred under Xvfb,
            # often on a busy machine). Once the server has answered, it has delivered the message.
            d.sync()
        finally:
            d.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self._out.close()


class E2E:
    def __init__(self, args):
        self.bin = args.bin_dir
        self.out = args.out
        self.shots = os.path.join(self.out, "screenshots")
        os.makedirs(self.shots, exist_ok=True)
        self.shot_no = 0
        self.work = self.out
        # A private port directory: every one of the twelve ports is an entry here, so the panel never
        # looks at a serial device of this machine. All but the simulator's lead nowhere.
        self.runtime = tempfile.mkdtemp(prefix="qrm460-e2e-")
        self.ports = os.path.join(self.runtime, "qrm460")
        os.mkdir(self.ports, 0o700)
        for n in range(1, 13):
            self.unplug(n)
        self.env = self.locale_env(dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"), "zh")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.panel = None
        self.panels = []
        self.sims = []
        self.saved = os.path.join(self.work, "saved-config.txt")

    @staticmethod
    def locale_env(env, language):
        """The environment with only LANG naming the locale: LC_ALL, LC_MESSAGES and LANGUAGE of the caller
        would otherwise choose the panel's language."""
        env = {k: v for k, v in env.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")}
        env["LANG"] = LOCALES[language]
        return env

    def start_panel(self, env, log_name):
        self.panel = Panel(os.path.join(self.bin, "qrm460-panel"), self.work, env, log_name)
        self.panels.append(self.panel)
        self.panel.attach(20)

    def unplug(self, n):
        """Points com<n> nowhere, replacing any entry in one step so the port is never missing."""
        entry = os.path.join(self.ports, f"com{n}")
        tmp = entry + ".new"
        if os.path.lexists(tmp):
            os.unlink(tmp)
        os.symlink(f"/nonexistent/qrm460-e2e/com{n}", tmp)
        os.rename(tmp, entry)

    def screenshot(self, name):
        self.shot_no += 1
        path = os.path.join(self.shots, f"{self.shot_no:02d}-{name}.png")
        try:
            run(["import", "-window", "root", path], timeout=15)
        except Exception as e:
            print(f"   (no screenshot {path}: {e})")

    def start_sim(self, tag):
        sim = Sim(os.path.join(self.bin, "qrm460-sim"), 1, self.work, tag, self.env)
        self.sims.append(sim)
        entry = os.path.join(self.ports, "com1")

        def linked():
            if sim.proc.poll() is not None:
                raise StepFailed(f"the simulator ended with code {sim.proc.returncode}; see {sim.log_path}")
            return os.readlink(entry).startswith("/dev/pts/")
        wait_for("the simulator's port com1", linked, 10, 0.05)
        return sim

    def wait_connected(self, sim, timeout, connected=CONNECTED):
        wait_for(f"Label4 to show {connected!r}", lambda: self.panel.description("Label4") == connected, timeout)
        # The status comes first, then the exchange that follows a connection, with the window disabled: the
        # panel is ready once the unit hears nothing more and the window is enabled again.
        self.wait_quiet(sim, 0.5, 15)
        wait_for("the window to be enabled again", lambda: self.panel.enabled("C_Button1(0)"), 5)
        frames = sim.frames()
        ident = [i for i, f in enumerate(frames) if f.startswith("CD,E2,")]
        if not ident:
            raise StepFailed("the unit never saw the identification request CD,E2,...")
        sync = len(frames) - ident[-1] - 1
        if sync not in (42, 44):
            raise StepFailed(f"the exchange after connecting sent {sync} frames, not 42 or 44")

    def wait_quiet(self, sim, quiet, timeout):
        seen = {"n": -1, "since": time.monotonic()}

        def settled():
            n = len(sim.frames())
            if n != seen["n"]:
                seen["n"], seen["since"] = n, time.monotonic()
            return time.monotonic() - seen["since"] >= quiet
        wait_for(f"the unit to hear no frame for {quiet:g} s", settled, timeout, 0.05)

    def frames_after(self, sim, mark):
        return sim.frames()[mark:]

    def wait_frame(self, sim, mark, frame, timeout=5):
        wait_for(f"the frame {frame} at the simulator", lambda: frame in self.frames_after(sim, mark), timeout, 0.05)

    # The steps, in order; each relies on the ones before it.

    def step_start(self):
        # The accessibility bus must exist before the panel starts, or Qt never registers with it.
        run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"])
        self.simA = self.start_sim("A")
        self.start_panel(self.env, "panel.log")

    def step_connected(self):
        self.wait_connected(self.simA, 20)
        frames = self.simA.frames()
        if not frames or not frames[0].startswith("CD,E2,"):
            raise StepFailed(f"the first frame was {frames[:1]}, not the identification request CD,E2,...")

    def step_fader_by_keyboard(self):
        name = "C_ScrollBar7(0)"  # MUSIC 57Hz of the shown preset MUSIC1
        before = self.panel.value(name)
        if before != 10:
            raise StepFailed(f"{name} shows {before}, not the factory 10 (0 dB)")
        mark = len(self.simA.frames())
        self.panel.hover_knob(name)
        run(["xdotool", "key", "Up"])
        wait_for(f"{name} to show 11", lambda: self.panel.value(name) == 11, 5)
        self.wait_frame(self.simA, mark, MUSIC_57HZ_UP)

    def step_fader_by_accessible_action(self):
        name = "C_ScrollBar4(0)"  # MUSIC master volume
        before = self.panel.value(name)
        if before != 20:
            raise StepFailed(f"{name} shows {before}, not the unit's 20")
        mark = len(self.simA.frames())
        self.panel.do_action(name, "Increase")
        wait_for(f"{name} to show 21", lambda: self.panel.value(name) == 21, 5)
        self.wait_frame(self.simA, mark, MUSIC_MASTER_UP)

    def read_all(self, sim):
        mark = len(sim.frames())
        self.panel.click(self.panel.control("C_Button1(0)"))
        reads = lambda: [f for f in self.frames_after(sim, mark) if f.startswith("CD,01,")]
        wait_for(f"{READ_FRAMES} read frames", lambda: len(reads()) >= READ_FRAMES, 20, 0.2)
        wait_for("the window to be enabled again", lambda: self.panel.enabled("C_Button1(0)"), 10)
        got = self.frames_after(sim, mark)
        if len(got) != READ_FRAMES or len(reads()) != READ_FRAMES:
            raise StepFailed(f"the read sent {len(got)} frames, {len(reads())} of them reads; "
                             f"expected {READ_FRAMES} reads and nothing else")
        progress = self.panel.value("C_ProgressBar1")
        if progress != 100:
            raise StepFailed(f"the progress bar shows {progress} after the read, not 100")

    def step_read_all(self):
        self.read_all(self.simA)
        for name, want in (("C_ScrollBar7(0)", 11), ("C_ScrollBar4(0)", 21)):
            if self.panel.value(name) != want:
                raise StepFailed(f"after the read {name} shows {self.panel.value(name)}, not the unit's {want}")

    def type_file_name(self, title, shot, path):
        dlg = self.panel.dialog(lambda w: w.name == title, f"the file dialog {title!r}", 10)
        field = pyatspi.findDescendant(dlg, lambda a: a is not None and a.getRole() == pyatspi.ROLE_TEXT
                                       and a.name.startswith(("File name", "文件名")))
        if field is None:
            raise StepFailed("the file dialog has no file name field")
        self.panel.click(field)
        run(["xdotool", "key", "ctrl+a"])
        run(["xdotool", "type", "--delay", "2", path], timeout=30)
        self.screenshot(f"{shot}-dialog-filled")
        run(["xdotool", "key", "Return"])
        wait_for("the file dialog to close",
                 lambda: all(w.name != title for w in self.panel.windows()[1:]), 10)

    def step_save(self):
        if os.path.exists(self.saved):
            os.unlink(self.saved)
        mark = len(self.simA.frames())
        self.panel.click(self.panel.control("C_Button1(3)"))
        self.type_file_name(SAVE_TITLE, "save", self.saved)
        wait_for(f"the file {self.saved}", lambda: os.path.exists(self.saved), 5)
        values = read_config(self.saved)
        if len(values) != CONFIG_KEYS:
            raise StepFailed(f"the saved file holds {len(values)} keys, not {CONFIG_KEYS}")
        if self.frames_after(self.simA, mark):
            raise StepFailed(f"saving sent frames to the unit: {self.frames_after(self.simA, mark)[:5]}")

    def step_unit_lost(self):
        # Unplugged as far as the panel can tell: the entry stays (pointing nowhere), the unit goes.
        self.unplug(1)
        code = self.simA.stop()
        if code != 0:
            raise StepFailed(f"the simulator ended with code {code}")
        box = self.panel.message_box(LINK_LOST, 20)
        self.screenshot("link-lost-message")
        self.panel.press_in(box, ("OK", "确定"))
        wait_for("the message box to close", lambda: len(self.panel.windows()) == 1, 5)
        if self.panel.description("Label4") == CONNECTED:
            raise StepFailed(f"Label4 still shows {CONNECTED!r} after the link was lost")

    def step_saved_file_matches_unit(self):
        compare_configs(self.saved, self.simA.dump_path)
        values = read_config(self.saved)
        # The edit made by keyboard is in both, so the comparison saw a change, not just factory values.
        key = next((k for k in values if k.startswith("MUSIC") and k.endswith("0.0")), None)
        if key is None or values[key] != "11":
            raise StepFailed(f"the saved file has {key}={values.get(key)!r}, not 11 from the edited fader")

    def step_reconnect(self):
        self.simB = self.start_sim("B")
        self.wait_connected(self.simB, 20)
        # The connection reads the unit's volumes back: the new unit's music master volume is 20.
        if self.panel.value("C_ScrollBar4(0)") != 20:
            raise StepFailed(f"C_ScrollBar4(0) shows {self.panel.value('C_ScrollBar4(0)')} after reconnecting, "
                             f"not the new unit's 20")

    def step_import(self):
        name = "C_ScrollBar7(0)"
        # Move the fader away from the saved value, so the import has something to undo.
        mark = len(self.simB.frames())
        self.panel.hover_knob(name)
        run(["xdotool", "key", "Up"])
        wait_for(f"{name} to show 12", lambda: self.panel.value(name) == 12, 5)
        self.wait_frame(self.simB, mark, MUSIC_57HZ_UP2)
        mark = len(self.simB.frames())
        self.panel.click(self.panel.control("C_Button1(2)"))
        self.type_file_name(OPEN_TITLE, "import", self.saved)
        wait_for(f"{name} to show the saved 11", lambda: self.panel.value(name) == 11, 5)
        time.sleep(0.3)
        if self.frames_after(self.simB, mark):
            raise StepFailed(f"importing sent frames to the unit: {self.frames_after(self.simB, mark)[:5]}")

    def step_upload(self):
        mark = len(self.simB.frames())
        self.panel.click(self.panel.control("C_Button1(1)"))
        wait_for(f"{UPLOAD_FRAMES} upload frames", lambda: len(self.frames_after(self.simB, mark)) >= UPLOAD_FRAMES,
                 25, 0.2)
        wait_for("the window to be enabled again", lambda: self.panel.enabled("C_Button1(1)"), 10)
        got = self.frames_after(self.simB, mark)
        writes = [f for f in got if f.startswith("CD,00,")]
        if len(got) != UPLOAD_FRAMES or got[-1] != UPLOAD_END or len(writes) != UPLOAD_FRAMES - 1:
            raise StepFailed(f"the upload sent {len(got)} frames ({len(writes)} value frames) ending with "
                             f"{got[-1] if got else None}; expected {UPLOAD_FRAMES - 1} value frames and {UPLOAD_END}")
        if self.panel.value("C_ProgressBar1") != 100:
            raise StepFailed(f"the progress bar shows {self.panel.value('C_ProgressBar1')} after the upload")

    def close_panel(self, question, shot, check_box=None):
        self.panel.request_close()
        box = self.panel.message_box(question, 10)
        self.screenshot(shot)
        if check_box:
            check_box(box)
        self.panel.press_in(box, ("Yes", "是"))
        try:
            code = self.panel.proc.wait(10)
        except subprocess.TimeoutExpired:
            raise StepFailed("the panel did not end within 10 s of answering Yes")
        if code != 0:
            raise StepFailed(f"the panel ended with code {code}")

    def step_close(self):
        self.close_panel(QUIT_QUESTION, "exit-question")

    def step_uploaded_unit_matches_file(self):
        code = self.simB.stop()
        if code != 0:
            raise StepFailed(f"the simulator ended with code {code}")
        compare_configs(self.saved, self.simB.dump_path)

    # The English pass: the same panel started again under an English locale.

    @staticmethod
    def cjk_texts(root):
        """Every name, description and text of root and its descendants that holds a CJK character."""
        found = []

        def visit(acc, path):
            texts = [("name", acc.name), ("description", acc.description)]
            try:
                text = acc.queryText()
                texts.append(("text", text.getText(0, text.characterCount)))
            except NotImplementedError:
                pass
            where = f"{path}/{acc.name or acc.getRoleName()}"
            found.extend(f"{where} {kind} {value!r}" for kind, value in texts if value and CJK.search(value))
            for child in acc:
                if child is not None:
                    visit(child, where)
        visit(root, "")
        return found

    def expect_no_cjk(self, root, what):
        found = self.cjk_texts(root)
        if found:
            raise StepFailed(f"{len(found)} Chinese texts in {what}: " + "; ".join(found[:6]))

    def step_en_start(self):
        self.unplug(1)  # the second unit's entry outlives it; the new unit makes its own
        self.simC = self.start_sim("C")
        self.start_panel(self.locale_env(self.env, "en"), "panel-en.log")

    def step_en_connected(self):
        self.wait_connected(self.simC, 20, EN_CONNECTED)
        got = tuple(self.panel.description(f"C_Button1({i})") for i in range(4))
        if got != EN_COMMANDS:
            raise StepFailed(f"the command buttons read {got}, not {EN_COMMANDS}")

    def step_en_no_chinese(self):
        windows = self.panel.windows()
        if len(windows) != 1:
            raise StepFailed(f"the panel shows {len(windows)} windows, not its main window alone")
        self.expect_no_cjk(windows[0], "the main window")

    def step_en_read_all(self):
        self.read_all(self.simC)

    def step_en_close(self):
        self.close_panel(EN_QUIT_QUESTION, "en-exit-question",
                         lambda box: self.expect_no_cjk(box, "the quit question"))
        code = self.simC.stop()
        if code != 0:
            raise StepFailed(f"the simulator ended with code {code}")

    STEPS = [
        ("start", "the panel starts under accessibility with a simulated unit on port 1", step_start),
        ("connected", f"the status shows {CONNECTED}", step_connected),
        ("fader-key", "the Up key on a fader's knob sends its frame", step_fader_by_keyboard),
        ("fader-action", "the accessible Increase action on a fader sends its frame", step_fader_by_accessible_action),
        ("read-all", f"读取 sends {READ_FRAMES} read frames", step_read_all),
        ("save", "保存 writes the configuration file through the file dialog", step_save),
        ("link-lost", f"a unit that goes away is reported: {LINK_LOST}", step_unit_lost),
        ("save-vs-unit", "the saved file equals the unit's settings", step_saved_file_matches_unit),
        ("reconnect", "a new unit is found and connected", step_reconnect),
        ("import", "导入 loads the saved file and sends nothing", step_import),
        ("upload", f"上传 sends {UPLOAD_FRAMES} frames ending {UPLOAD_END}", step_upload),
        ("exit", f"closing asks {QUIT_QUESTION} and Yes ends the panel", step_close),
        ("upload-vs-file", "the unit after the upload equals the saved file", step_uploaded_unit_matches_file),
        ("en-start", f"the panel starts again with LANG={LOCALES['en']}", step_en_start),
        ("en-connected", f"the status shows {EN_CONNECTED}, the buttons {', '.join(EN_COMMANDS)}",
         step_en_connected),
        ("en-no-chinese", "no name, description or text of the window holds a Chinese character",
         step_en_no_chinese),
        ("en-read-all", f"Read sends {READ_FRAMES} read frames", step_en_read_all),
        ("en-exit", f"closing asks {EN_QUIT_QUESTION} and Yes ends the panel", step_en_close),
    ]

    def run(self):
        results, failed = [], None
        t0 = time.monotonic()
        try:
            for name, title, fn in self.STEPS:
                start = time.monotonic()
                print(f"-- {name}: {title}", flush=True)
                try:
                    fn(self)
                except Exception as e:
                    msg = str(e) if isinstance(e, StepFailed) else f"{type(e).__name__}: {e}"
                    self.screenshot(f"{name}-FAILED")
                    results.append((name, False, time.monotonic() - start, msg))
                    failed = (name, msg)
                    break
                self.screenshot(name)
                results.append((name, True, time.monotonic() - start, ""))
        finally:
            self.cleanup()
        print("\n== End-to-end summary")
        for name, ok, secs, msg in results:
            print(f"   {'PASS' if ok else 'FAIL'}  {name:16s} {secs:5.1f} s  {msg}")
        for name, _title, _fn in self.STEPS[len(results):]:
            print(f"   SKIP  {name}")
        print(f"   screenshots and logs: {self.out}  ({time.monotonic() - t0:.0f} s)")
        if failed:
            print(f"FAIL: step '{failed[0]}': {failed[1]}")
            return 1
        print(f"PASS: all {len(self.STEPS)} steps")
        return 0

    def cleanup(self):
        for panel in self.panels:
            panel.stop()
        for sim in self.sims:
            sim.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bin-dir", default="/usr/bin", help="where qrm460-panel and qrm460-sim are installed")
    p.add_argument("--out", required=True, help="folder for screenshots, logs and the saved files")
    args = p.parse_args()
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("FAIL: needs an X display and a D-Bus session (run it through scripts/e2e)")
        return 2
    return E2E(args).run()


if __name__ == "__main__":
    sys.exit(main())
