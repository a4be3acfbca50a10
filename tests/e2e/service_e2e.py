#!/usr/bin/python3
"""End-to-end test of the installed service: the package's files, and qrm460d started as its unit starts it.

scripts/e2e runs it after installing the package (as root: into the machine; otherwise: dpkg -x into a
scratch root, given as --root). It checks that the unit, the man page and the configuration files are where
they belong and are marked as they should be, then starts the installed qrm460d with the unit's own command
line and environment (as root: as the unit's user with its groups, no new privileges, and memory that is never
writable and executable at once, as MemoryDenyWriteExecute= has it), first on the shipped rooms file, which
lists no room, then on a rooms file naming an installed qrm460-sim on TCP, and drives it over HTTP on
127.0.0.1 only. No systemd is needed: none runs in a container or on CI.
"""

import argparse
import ctypes
import grp
import json
import os
import pwd
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting import wait_for as _wait_for  # noqa: E402

UNIT = "lib/systemd/system/qrm460d.service"
ROOMS = "etc/qrm460/rooms.conf"
DEFAULTS = "etc/default/qrm460d"
MAN_PAGE = "usr/share/man/man8/qrm460d.8"
CONFFILES = {"/" + ROOMS, "/" + DEFAULTS}
SERVICE_USER = "qrm460d"
ROOM = "Room 1"
MUSIC_MASTER_UP = "CD,02,06,00,00,15"  # music master volume from the factory 20 to 21
READ_FRAMES = 211

PR_SET_MDWE = 65
PR_MDWE_REFUSE_EXEC_GAIN = 1


class StepFailed(Exception):
    pass


class StepSkipped(Exception):
    """A step this machine cannot do (not root, a kernel without the feature): told as SKIP, never as PASS."""


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def wait_for(predicate, timeout, what):
    return _wait_for(predicate, timeout, what, StepFailed)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


def deny_write_execute():
    """In the child before exec: W^X for it and everything it executes, as the unit's MemoryDenyWriteExecute."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_MDWE, PR_MDWE_REFUSE_EXEC_GAIN, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_MDWE)")


class Process:
    """A program with its output gathered line by line as it comes."""

    def __init__(self, args, env, preexec=None, log=None):
        self.args = args
        self.lines = []
        self.log = log
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     preexec_fn=preexec)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))
            if self.log:
                self.log.write(line)
                self.log.flush()

    def line_matching(self, pattern, timeout, what):
        regex = re.compile(pattern)

        def found():
            check(self.proc.poll() is None or any(regex.search(l) for l in self.lines),
                  f"{os.path.basename(self.args[0])} ended with {self.proc.returncode} before {what}: "
                  + " | ".join(self.lines[-5:]))
            return next((m for m in map(regex.search, list(self.lines)) if m), None)

        return wait_for(found, timeout, what)

    def stop(self, sig=signal.SIGTERM, timeout=10):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                return None
        return self.proc.returncode


class E2E:
    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        self.deb = args.deb
        self.out = args.out
        self.installed = self.root == "/"
        self.bin = os.path.join(self.root, "usr/bin")
        self.scratch = tempfile.mkdtemp(prefix="qrm460d-e2e-")
        # The service's user must reach the rooms file written here.
        os.chmod(self.scratch, 0o755)
        self.processes = []
        self.unit = {}
        self.mdwe = False
        self.env = dict(os.environ)
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.env.pop(name, None)
        self.env["LANG"] = "C.UTF-8"

    def path(self, relative):
        return os.path.join(self.root, relative)

    def start(self, args, name, **kw):
        p = Process(args, self.env if "env" not in kw else kw.pop("env"),
                    log=open(os.path.join(self.out, f"{name}.log"), "w", encoding="utf-8"), **kw)
        self.processes.append(p)
        return p

    # -- the package's files

    def step_files(self):
        for relative in ("usr/bin/qrm460d", "usr/bin/qrm460-sim"):
            check(os.access(self.path(relative), os.X_OK), f"/{relative} is not installed as a program")
        for relative in (UNIT, ROOMS, DEFAULTS):
            check(os.path.isfile(self.path(relative)), f"/{relative} is not installed")
        # A container's dpkg may be told to leave out man pages: the package's list is what counts.
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        for relative in (UNIT, ROOMS, DEFAULTS, MAN_PAGE):
            check(re.search(rf" \./{re.escape(relative)}$", listing, re.M), f"the package does not hold /{relative}")
        conffiles = set(run(["dpkg-deb", "-I", self.deb, "conffiles"]).stdout.split())
        check(conffiles == CONFFILES, f"the conffiles are {sorted(conffiles)}, not {sorted(CONFFILES)}")
        scripts = run(["dpkg-deb", "-I", self.deb]).stdout
        for script in ("postinst", "prerm", "postrm"):
            check(re.search(rf"^\s+\d+ bytes,\s+\d+ lines\s+\*\s+{script}\s", scripts, re.M),
                  f"the package has no executable {script}:\n{scripts}")
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"]).stdout
        needed = run(["objdump", "-p", self.path("usr/bin/qrm460d")]).stdout
        for lib, package in (("libQt6Network.so.6", "libqt6network6"), ("libQt6SerialPort.so.6", "libqt6serialport6")):
            if lib in needed:
                check(package in depends, f"qrm460d needs {lib}, but the package does not depend on {package}")
        missing = [l for l in run(["ldd", self.path("usr/bin/qrm460d")]).stdout.splitlines() if "not found" in l]
        check(not missing, f"qrm460d needs libraries the machine lacks: {missing}")

    def step_man_page(self):
        if not shutil.which("man"):
            raise StepFailed("man is not installed (scripts/e2e installs man-db)")
        unpacked = os.path.join(self.scratch, "package")
        check(run(["dpkg-deb", "-x", self.deb, unpacked]).returncode == 0, "dpkg-deb -x failed")
        folder = os.path.join(unpacked, "usr/share/man")
        pages = sorted(os.path.join(d, f) for d, _, files in os.walk(folder) for f in files)
        check(os.path.join(unpacked, MAN_PAGE) in pages, f"no /{MAN_PAGE}")
        env = dict(self.env, LC_ALL="C.UTF-8", MANWIDTH="100")
        for page in pages:
            shown = run(["man", "--warnings", "-l", page], env=env)
            check(shown.returncode == 0 and not shown.stderr.strip(),
                  f"{os.path.relpath(page, unpacked)} does not render cleanly: {shown.stderr.strip()}")
        text = run(["man", "-l", os.path.join(unpacked, MAN_PAGE)], env=env).stdout
        for section in ("SYNOPSIS", "OPTIONS", "TOKENS AND ROLES", "SIGNALS", "EXIT STATUS", "FILES", "EXAMPLES"):
            check(re.search(rf"^{section}$", text, re.M), f"the man page has no {section}")

    def step_unit(self):
        section = None
        with open(self.path(UNIT), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                if line.startswith("["):
                    section = line
                    continue
                key, _, value = line.partition("=")
                self.unit.setdefault(f"{section}{key}", []).append(value)
        one = lambda key: (self.unit.get(f"[Service]{key}") or [""])[-1]
        check(one("User") == SERVICE_USER, f"User={one('User')}, not {SERVICE_USER}")
        check("dialout" in (one("SupplementaryGroups") + " " + one("Group")).split(),
              "the unit's user is not in dialout")
        exec_start = shlex.split(one("ExecStart"))
        check(exec_start[0] == "/usr/bin/qrm460d", f"ExecStart runs {exec_start[0]}")
        check(exec_start[exec_start.index("--rooms") + 1] == "/" + ROOMS, "ExecStart does not read /" + ROOMS)
        check(one("ExecReload").endswith("kill -HUP $MAINPID"), "ExecReload does not send SIGHUP")
        check(one("MemoryDenyWriteExecute") == "yes" and one("ProtectSystem") == "strict"
              and one("NoNewPrivileges") == "yes" and one("CapabilityBoundingSet") == "",
              "the unit lost its hardening")
        check(self.unit.get("[Install]WantedBy") == ["multi-user.target"], "the unit is not wanted at boot")
        if not self.installed:
            return
        if not shutil.which("systemd-analyze"):
            # In CI (CI set) a missing tool fails; elsewhere the step says what it left out.
            missing = "systemd-analyze is missing (Debian package systemd): the unit was not verified"
            raise StepFailed(missing) if os.environ.get("CI") else StepSkipped(missing)
        verified = run(["systemd-analyze", "verify", "/" + UNIT])
        check(verified.returncode == 0 and not verified.stderr.strip(),
              f"systemd-analyze verify: {verified.stderr.strip()}")

    def step_user(self):
        if not self.installed:
            raise StepSkipped("not root: the package was unpacked, not installed, so postinst did not run")
        try:
            user = pwd.getpwnam(SERVICE_USER)
        except KeyError:
            raise StepFailed(f"postinst did not create the user {SERVICE_USER}")
        check(user.pw_uid < 1000, f"{SERVICE_USER} is not a system user (uid {user.pw_uid})")
        groups = run(["id", "-nG", SERVICE_USER]).stdout.split()
        check("dialout" in groups, f"{SERVICE_USER} is in {groups}, not in dialout")

    def step_version(self):
        shown = run([self.path("usr/bin/qrm460d"), "--version"], env=self.env)
        version = run(["dpkg-deb", "-f", self.deb, "Version"]).stdout.strip()
        check(shown.returncode == 0, f"--version ended with {shown.returncode}: {shown.stderr}")
        check(re.fullmatch(r"qrm460d \S+\n", shown.stdout) and version.startswith(shown.stdout.split()[1]),
              f"--version says {shown.stdout!r}; the package is {version}")

    # -- the service as its unit runs it

    def service(self, name, rooms):
        """qrm460d with the unit's command line and environment, on a free port of 127.0.0.1."""
        defaults = run(["sh", "-c", '. "$1"; printf %s "$QRM460D_OPTIONS"', "sh", self.path(DEFAULTS)]).stdout
        args = []
        for word in shlex.split(self.unit["[Service]ExecStart"][-1]):
            if word == "$QRM460D_OPTIONS":
                args += shlex.split(defaults)
            elif word.startswith("/"):
                args.append(self.path(word.lstrip("/")))
            else:
                args.append(word)
        args[args.index("--rooms") + 1] = rooms
        # The machine's own tokens file, if any, is not the test's: without one, loopback asks no token.
        args[args.index("--tokens") + 1] = os.path.join(self.scratch, "no-tokens.conf")
        # The last --listen counts: the machine's 8460 may be taken.
        args += ["--listen", "127.0.0.1:0", "--lang", "en"]
        env = dict(self.env)
        for setting in self.unit.get("[Service]Environment", []):
            key, _, value = setting.partition("=")
            env[key] = value
        if self.installed:
            args = ["setpriv", f"--reuid={SERVICE_USER}", f"--regid={SERVICE_USER}", "--init-groups",
                    "--no-new-privs", "--", *args]
        daemon = self.start(args, name, env=env, preexec=deny_write_execute if self.mdwe else None)
        match = daemon.line_matching(r"serving (\d+) rooms on 127\.0\.0\.1:(\d+)", 15, "the line of serving")
        daemon.port = int(match.group(2))
        return daemon, int(match.group(1))

    def request(self, daemon, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{daemon.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"} if data else {})
        try:
            with urllib.request.urlopen(req, timeout=30) as response:
                kind, payload = response.headers.get("Content-Type", ""), response.read()
                return response.status, kind, (json.loads(payload) if "json" in kind else payload)
        except urllib.error.HTTPError as e:
            return e.code, e.headers.get("Content-Type", ""), e.read()

    def step_write_execute_denied(self):
        try:
            probe = subprocess.run([sys.executable, "-c", "import mmap; mmap.mmap(-1, 4096, prot=7)"],
                                   preexec_fn=deny_write_execute, capture_output=True, text=True, timeout=30)
        except subprocess.SubprocessError:
            # A kernel before 6.3 cannot; the unit's MemoryDenyWriteExecute is systemd's own filter anyway.
            raise StepSkipped("this kernel has no PR_SET_MDWE: the service runs without it here")
        check(probe.returncode != 0, "memory both writable and executable was not refused")
        self.mdwe = True

    def step_empty_venue(self):
        daemon, rooms = self.service("qrm460d-empty", self.path(ROOMS))
        check(rooms == 0, f"the shipped rooms file gives {rooms} rooms")
        if self.installed:
            status = open(f"/proc/{daemon.proc.pid}/status", encoding="utf-8").read()
            uid = pwd.getpwnam(SERVICE_USER).pw_uid
            check(re.search(rf"^Uid:\s+{uid}\s", status, re.M), f"not running as {SERVICE_USER}")
            check(re.search(r"^NoNewPrivs:\s+1$", status, re.M), "running with new privileges allowed")
            dialout = str(grp.getgrnam("dialout").gr_gid)
            groups = re.search(r"^Groups:(.*)$", status, re.M).group(1).split()
            check(dialout in groups, f"running in the groups {groups}, without dialout ({dialout})")
        check(self.request(daemon, "GET", "/api/v1/rooms")[::2] == (200, []), "GET /api/v1/rooms is not []")
        daemon.proc.send_signal(signal.SIGHUP)
        daemon.line_matching(r"read again: 0 rooms", 10, "the rooms file read again on SIGHUP")
        code = daemon.stop()
        check(code == 0, f"SIGTERM ended it with {code}")

    def step_room(self):
        sim = self.start([os.path.join(self.bin, "qrm460-sim"), "--tcp", "0", "--log"], "qrm460-sim")
        address = sim.line_matching(r"tcp://127\.0\.0\.1:\d+", 10, "the simulator's address").group(0)
        rooms = os.path.join(self.scratch, "rooms.conf")
        with open(rooms, "w", encoding="utf-8") as f:
            f.write(f"# the end-to-end test's venue\n{address} {ROOM}\n")
        os.chmod(rooms, 0o644)
        self.daemon, count = self.service("qrm460d", rooms)
        self.sim = sim
        check(count == 1, f"{count} rooms, not 1")

        def ready():
            status, _, listed = self.request(self.daemon, "GET", "/api/v1/rooms")
            room = next((r for r in listed if r["room"] == ROOM), None) if status == 200 else None
            return room if room and room["state"] == "connected" and room["master"] is not None else None

        room = wait_for(ready, 30, f"{ROOM} connected and read")
        check(room["port"] == address and room["model"] == "QRM-460", f"the room is {room}")
        reads = [l for l in sim.lines if "<- CD,01," in l]
        check(len(reads) >= READ_FRAMES, f"{len(reads)} read frames, not the {READ_FRAMES} of a read of all")
        status, _, settings = self.request(self.daemon, "GET", "/api/v1/rooms/Room%201")
        check(status == 200 and settings["settings"]["music1.57hz"]["text"] == "0dB",
              f"GET /api/v1/rooms/Room%201: {status} {str(settings)[:200]}")
        status, _, changed = self.request(self.daemon, "PATCH", "/api/v1/rooms/Room%201/settings",
                                          {"master.music": 21})
        check(status == 200, f"PATCH answered {status}: {changed}")
        sim.line_matching(rf"<- {MUSIC_MASTER_UP}$", 5, f"the frame {MUSIC_MASTER_UP} at the unit")
        self.daemon.line_matching(rf"{ROOM}: connected", 1, "the room's connection in the journal")

    def step_web_page(self):
        status, kind, body = self.request(self.daemon, "GET", "/")
        check(status == 200 and kind.startswith("text/html"), f"GET / answered {status} {kind}")
        check(b"<title>QRM-460" in body, "GET / is not the web panel")

    def step_sigterm(self):
        start = time.monotonic()
        code = self.daemon.stop()
        check(code == 0, f"SIGTERM ended it with {code}")
        check(time.monotonic() - start < 5, f"it took {time.monotonic() - start:.1f} s to end")
        journal = "\n".join(self.daemon.lines)
        check(not re.search(r"<-|->|CD,", journal), "the journal holds frames")

    STEPS = [
        ("files", "the unit, man page, conffiles and maintainer scripts are packaged", step_files),
        ("man-page", "the man pages render without a warning", step_man_page),
        ("unit", "the unit runs /usr/bin/qrm460d as its own user in dialout, hardened", step_unit),
        ("user", f"postinst made the system user {SERVICE_USER} in dialout", step_user),
        ("version", "qrm460d --version names the package's version", step_version),
        ("write-exec", "the test can deny writable and executable memory", step_write_execute_denied),
        ("empty-venue", "the shipped rooms file: 0 rooms, [], SIGHUP read again, SIGTERM 0", step_empty_venue),
        ("room", f"a simulator on TCP: connected, read, a PATCH sends {MUSIC_MASTER_UP}", step_room),
        ("web-page", "GET / serves the web panel", step_web_page),
        ("sigterm", "SIGTERM ends it with 0 at once; no frames in the journal", step_sigterm),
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
                except StepSkipped as e:
                    print(f"   SKIP: {e}")
                    results.append((name, "SKIP", time.monotonic() - start, str(e)))
                    continue
                except Exception as e:
                    msg = str(e) if isinstance(e, StepFailed) else f"{type(e).__name__}: {e}"
                    results.append((name, "FAIL", time.monotonic() - start, msg))
                    failed = (name, msg)
                    break
                results.append((name, "PASS", time.monotonic() - start, ""))
        finally:
            for p in self.processes:
                p.stop(signal.SIGKILL, 5)
            shutil.rmtree(self.scratch, ignore_errors=True)
        print("\n== Service end-to-end summary")
        for name, outcome, secs, msg in results:
            print(f"   {outcome}  {name:12s} {secs:5.1f} s  {msg}")
        for name, _title, _fn in self.STEPS[len(results):]:
            print(f"   NOT RUN  {name}")
        print(f"   logs: {self.out}  ({time.monotonic() - t0:.0f} s)")
        if failed:
            print(f"FAIL: step '{failed[0]}': {failed[1]}")
            return 1
        skipped = [name for name, outcome, _secs, _msg in results if outcome == "SKIP"]
        if skipped:
            print(f"PASS: {len(self.STEPS) - len(skipped)} of {len(self.STEPS)} steps; SKIP: {', '.join(skipped)}")
        else:
            print(f"PASS: all {len(self.STEPS)} steps")
        return 0


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", default="/", help="where the package is installed or unpacked")
    p.add_argument("--deb", required=True, help="the package itself, for its file list and control files")
    p.add_argument("--out", required=True, help="folder for the programs' logs")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return E2E(args).run()


if __name__ == "__main__":
    sys.exit(main())
