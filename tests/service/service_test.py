#!/usr/bin/env python3
"""qrm460d against simulated units on TCP, through real HTTP and WebSocket clients.

Run by CTest with the programs' paths in QRM460D, QRM460_SIM and QRM460_CTL.
"""

import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import websocket  # Debian's python3-websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting import wait_for as _wait_for  # noqa: E402

QRM460D = os.environ.get("QRM460D", "build/bin/qrm460d")
SIM = os.environ.get("QRM460_SIM", "build/bin/qrm460-sim")
CTL = os.environ.get("QRM460_CTL", "build/bin/qrm460-ctl")
ENV = dict(os.environ, LANG="C.UTF-8", LANGUAGE="en", LC_ALL="C.UTF-8")


def wait_for(predicate, timeout=10.0, what="condition"):
    return _wait_for(predicate, timeout, what, AssertionError, interval=0.02)


# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer write when they find a fault.
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error: |SUMMARY: UndefinedBehaviorSanitizer")


def judge(name, returncode, output):
    """A program stopped by a test must end as asked, with no sanitizer report: the sanitized build's pass
    judges the service and the simulator as it judges the test binaries."""
    reports = [line for line in output if SANITIZER_REPORT.search(line)]
    if returncode != 0 or reports:
        raise AssertionError(f"{name} ended with {returncode}" + (":\n" + "".join(
            line if line.endswith("\n") else line + "\n" for line in output[-60:]) if reports or output else ""))


class Sim:
    """One simulated unit on a TCP port, its log of frames kept as it comes."""

    def __init__(self, port=0, extra=()):
        self.proc = subprocess.Popen([SIM, "--tcp", str(port), "--log", *extra], env=ENV,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        first = self.proc.stdout.readline()
        match = re.search(r"tcp://127\.0\.0\.1:(\d+)", first)
        assert match, first
        self.port = int(match.group(1))
        self.address = f"tcp://127.0.0.1:{self.port}"
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def requests(self):
        """The frames received, as "CD,02,06,00,00,2D"."""
        return [line.split("<-", 1)[1].strip() for line in list(self.lines) if "<-" in line]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(5)
        self.proc.stdout.close()
        judge("qrm460-sim", self.proc.returncode, self.lines)


class Daemon:
    """qrm460d on a free port with a rooms file of the given sims."""

    def __init__(self, rooms, folder, extra=(), tokens=None, listen="127.0.0.1:0"):
        self.folder = folder
        self.rooms_file = os.path.join(folder, "rooms.conf")
        self.write_rooms(rooms)
        args = [QRM460D, "--rooms", self.rooms_file, "--listen", listen,
                "--tokens", tokens or os.path.join(folder, "no-tokens.conf"), *extra]
        self.proc = subprocess.Popen(args, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.journal = []
        line = self.proc.stderr.readline()
        self.journal.append(line)
        match = re.search(r"on [0-9.]+:(\d+)", line)
        assert match, line + self.proc.stderr.read()
        self.port = int(match.group(1))
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            self.journal.append(line)

    def write_rooms(self, rooms):
        with open(self.rooms_file, "w", encoding="utf-8") as f:
            f.write("# rooms of the test\n")
            for name, sim in rooms:
                f.write(f"{sim.address} {name}\n")

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        data = body if isinstance(body, (bytes, type(None))) else json.dumps(body).encode()
        conn.request(method, path, body=data, headers=headers or {})
        response = conn.getresponse()
        payload = response.read()
        conn.close()
        kind = response.getheader("Content-Type", "")
        return response.status, (json.loads(payload) if "json" in kind and payload else payload)

    def rooms(self):
        return {r["room"]: r for r in self.request("GET", "/api/v1/rooms")[1]}

    def wait_ready(self, names, timeout=15):
        def ready():
            rooms = self.rooms()
            return all(rooms[n]["state"] == "connected" and rooms[n]["master"] is not None for n in names)
        wait_for(ready, timeout, f"rooms {names} connected and read")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(30)
        self.reader.join(5)
        self.proc.stderr.close()
        judge("qrm460d", self.proc.returncode, self.journal)


def stop_all(*programs):
    """Stops every program, then tells the first that ended wrongly: one judged at fault leaves none running."""
    faults = []
    for program in programs:
        try:
            program.stop()
        except AssertionError as fault:
            faults.append(fault)
    if faults:
        raise faults[0]


def requests_only(frames):
    """Without the keep-alive bytes, which go out on their own clock whatever a test does."""
    return [f for f in frames if f != "FC"]


def writes(frames):
    return [f for f in requests_only(frames) if not f.startswith("CD,01,") and not f.startswith("CD,E2,")]


def until_marker(daemon, sim, room, before):
    """The request frames a room's unit got from index `before` up to a marker: the echo volume set to what it
    holds, sent after everything the test asked for was answered. A room's frames go out in turn, so whatever an
    earlier request sent has reached the unit by the time the marker has, however slow the machine."""
    held = daemon.request("GET", f"/api/v1/rooms/{room}")[1]["settings"]["master.echo"]["value"]
    status, body = daemon.request("PATCH", f"/api/v1/rooms/{room}/settings", {"master.echo": held})
    assert status == 200, body
    marker = "CD,02,06,00,02,%02X" % held

    found = []

    def arrived():
        frames = requests_only(sim.requests()[before:])
        found[:] = [frames[:frames.index(marker)]] if marker in frames else []
        return bool(found)
    wait_for(arrived, 10, "the marker frame " + marker)
    return found[0]


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.sims = [Sim(), Sim()]
        cls.passthrough = cls.free_port_pair()
        cls.daemon = Daemon([("Room 1", cls.sims[0]), ("Room 2", cls.sims[1])], cls.tmp.name,
                            extra=["--passthrough", str(cls.passthrough)])
        cls.daemon.wait_ready(["Room 1", "Room 2"])

    def setUp(self):
        # A test that leaves a room re-reading (after the raw port, an upload) does not hold up the next one.
        self.daemon.wait_ready(["Room 1", "Room 2"])

    @classmethod
    def tearDownClass(cls):
        try:
            stop_all(cls.daemon, *cls.sims)
        finally:
            cls.tmp.cleanup()

    @staticmethod
    def free_port_pair():
        # Two consecutive free ports for the raw ports of the two rooms.
        for _ in range(50):
            with socket.socket() as a:
                a.bind(("127.0.0.1", 0))
                first = a.getsockname()[1]
                try:
                    with socket.socket() as b:
                        b.bind(("127.0.0.1", first + 1))
                        return first
                except OSError:
                    continue
        raise AssertionError("no two free ports in a row")

    def test_rooms_list_every_unit_with_its_state_and_settings(self):
        rooms = self.daemon.rooms()
        self.assertEqual(set(rooms), {"Room 1", "Room 2"})
        r1 = rooms["Room 1"]
        self.assertEqual(r1["port"], self.sims[0].address)
        self.assertEqual(r1["model"], "QRM-460")
        self.assertRegex(r1["since"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        status, room = self.daemon.request("GET", "/api/v1/rooms/Room%202")
        self.assertEqual(status, 200)
        self.assertEqual(room["settings"]["poweron.music.max"], {"value": 80, "text": "80"})
        self.assertEqual(room["settings"]["mic1.57hz"]["text"], "-3dB")
        self.assertIn("select.music", room["settings"])
        status, settings = self.daemon.request("GET", "/api/v1/settings")
        self.assertEqual(status, 200)
        by_name = {s["name"]: s for s in settings}
        self.assertEqual(by_name["mic1.57hz"]["readouts"][7], "-3dB")
        self.assertFalse(by_name["lock"]["live"])
        self.assertTrue(by_name["master.echo"]["staff"])
        self.assertFalse(by_name["music1.57hz"]["staff"])
        for path in ("/api/v1/rooms", "/api/v1/rooms/Room%202", "/api/v1/settings"):
            with self.subTest(head=path):
                status, body = self.daemon.request("HEAD", path)
                self.assertEqual((status, body), (200, b""), "HEAD answers as GET, without the body")

    def test_a_patch_sends_the_frames_qrm460_ctl_set_sends(self):
        sim = self.sims[0]
        assignments = {"master.music": 45, "mic1.57hz": "-5dB", "mute": "on", "input": "AUX", "key": "sharp2"}
        before = len(sim.requests())
        status, body = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", assignments)
        self.assertEqual(status, 200, body)
        self.assertEqual(sorted(body["settings"]), sorted(assignments))
        self.assertEqual(body["settings"]["master.music"], {"value": 45, "text": "45"})
        service_frames = writes(sim.requests()[before:])

        # The same assignments through the tool, against a unit of its own.
        other = Sim()
        try:
            words = [f"{k}={v}" for k, v in assignments.items()]
            run = subprocess.run([CTL, "set", *words, "--port", other.address], env=ENV,
                                 capture_output=True, text=True, timeout=30)
            self.assertEqual(run.returncode, 0, run.stderr)
            wait_for(lambda: len(writes(other.requests())) == len(assignments), 5, "the tool's frames")
            self.assertEqual(service_frames, writes(other.requests()))
        finally:
            other.stop()
        # Unmuting pauses before its answer is awaited, as the panel does.
        status, body = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"mute": False})
        self.assertEqual(status, 400, "a JSON boolean is no value of a setting")
        started = time.monotonic()
        status, body = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"mute": "off"})
        self.assertEqual(status, 200, body)
        self.assertGreaterEqual(time.monotonic() - started, 1.4)

    def test_a_master_volume_is_held_to_its_power_on_maximum(self):
        config_status, config = self.daemon.request("GET", "/api/v1/rooms/Room%202/config")
        self.assertEqual(config_status, 200)
        lowered = re.sub(rb"VOL0\.1=\d+", b"VOL0.1=30", config)
        status, body = self.daemon.request("PUT", "/api/v1/rooms/Room%202/config", lowered)
        self.assertEqual(status, 200, body)
        before = len(self.sims[1].requests())
        status, body = self.daemon.request("PATCH", "/api/v1/rooms/Room%202/settings", {"master.music": 70})
        self.assertEqual(status, 200, body)
        self.assertEqual(body["settings"]["master.music"]["value"], 30)
        self.assertEqual(writes(until_marker(self.daemon, self.sims[1], "Room%202", before)), ["CD,02,06,00,00,1E"])
        # Put back, for the other tests.
        status, _ = self.daemon.request("PUT", "/api/v1/rooms/Room%202/config", config)
        self.assertEqual(status, 200)

    def test_refused_requests_send_nothing(self):
        sim = self.sims[0]
        cases = [
            ("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": 45, "no.such": 1}, 400, "bad-setting"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": 45, "mic1.57hz": "+11dB"}, 400,
             "bad-value"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": 81}, 400, "bad-value"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": 4.5}, 400, "bad-value"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", {"lock": "on"}, 400, "not-live"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", b'{"master.music": 45, "master.music": 46}', 400,
             "bad-request"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", b'{"master.music": ', 400, "bad-request"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", [1, 2], 400, "bad-request"),
            ("PATCH", "/api/v1/rooms/Nowhere/settings", {"master.music": 45}, 404, "not-found"),
            ("PATCH", "/api/v1/rooms/..%2F..%2Fetc/settings", {"master.music": 45}, 404, "not-found"),
            ("PUT", "/api/v1/rooms/Room%201/config", b"[Main]\r\nType=QRM-999\r\n", 400, "bad-file"),
            ("PUT", "/api/v1/rooms/Room%201/config", b"[Main]\r\nType=QRM-460\r\nMusic0.0=abc\r\n", 400, "bad-file"),
            ("PUT", "/api/v1/rooms/Room%201/config", b"[Main]\r\nType=QRM-460\r\nMusic0.0=252\r\n", 400, "bad-file"),
            ("PATCH", "/api/v1/rooms/Room%201/settings", b"{" + b" " * (70 * 1024) + b"}", 413, "too-large"),
        ]
        before = len(sim.requests())
        for method, path, body, want_status, want_code in cases:
            with self.subTest(body=str(body)[:60]):
                status, answer = self.daemon.request(method, path, body)
                self.assertEqual(status, want_status, answer)
                self.assertEqual(answer["error"], want_code)
                self.assertTrue(answer["message"])
        self.assertEqual(writes(until_marker(self.daemon, sim, "Room%201", before)), [])
        status, answer = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"mic1.57hz": "+11dB"})
        self.assertEqual(answer["setting"], "mic1.57hz")
        self.assertEqual(answer["takes"], "-10dB to +10dB (raw:0 to raw:20)")
        status, answer = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"master.mic": 81},
                                             {"Accept-Language": "zh-CN"})
        self.assertEqual((answer["setting"], answer["takes"]), ("master.mic", "0 到 80"),
                         "what a setting takes, in the request's language and not the service's")
        status, answer = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"no.such": 1},
                                             {"Accept-Language": "zh-CN,zh;q=0.9"})
        self.assertRegex(answer["message"], r"[\u4e00-\u9fff]", "a Chinese message for a Chinese browser")

    def test_two_event_clients_see_each_others_edits(self):
        url = f"ws://127.0.0.1:{self.daemon.port}/api/v1/events"
        a = websocket.create_connection(url, timeout=5)
        b = websocket.create_connection(url, timeout=5)
        try:
            for ws in (a, b):
                hello = json.loads(ws.recv())
                self.assertEqual(hello["type"], "hello")
                rooms = [json.loads(ws.recv()) for _ in range(2)]
                self.assertEqual({r["room"] for r in rooms}, {"Room 1", "Room 2"})
            status, _ = self.daemon.request("PATCH", "/api/v1/rooms/Room%202/settings", {"master.echo": 12})
            self.assertEqual(status, 200)
            for ws in (a, b):
                message = json.loads(ws.recv())
                self.assertEqual(message, {"type": "settings", "room": "Room 2",
                                           "settings": {"master.echo": {"value": 12, "text": "12"}}})
        finally:
            a.close()
            b.close()

    def test_config_download_and_upload_reach_the_unit(self):
        status, config = self.daemon.request("GET", "/api/v1/rooms/Room%202/config")
        self.assertEqual(status, 200)
        self.assertTrue(config.startswith(b"[Main]\r\nType=QRM-460\r\n"), config[:40])
        self.assertEqual(config.count(b"\r\n"), 213)
        changed = re.sub(rb"Music2\.3=\d+", b"Music2.3=17", config)
        sim = self.sims[1]
        before = len(sim.requests())
        status, room = self.daemon.request("PUT", "/api/v1/rooms/Room%202/config", changed)
        self.assertEqual(status, 200, room)
        uploaded = until_marker(self.daemon, sim, "Room%202", before)
        self.assertEqual(len([f for f in uploaded if f.startswith("CD,00,") or f.startswith("CD,EF,")]), 212)
        self.assertEqual(room["settings"]["music3.1khz"]["value"], 17)
        status, again = self.daemon.request("GET", "/api/v1/rooms/Room%202/config")
        self.assertEqual(again, changed)
        status, _ = self.daemon.request("PUT", "/api/v1/rooms/Room%202/config", config)
        self.assertEqual(status, 200)

    def test_a_read_of_all_settings_reports_progress(self):
        url = f"ws://127.0.0.1:{self.daemon.port}/api/v1/events"
        ws = websocket.create_connection(url, timeout=10)
        try:
            for _ in range(3):
                ws.recv()
            sim = self.sims[0]
            before = len(sim.requests())
            status, room = self.daemon.request("POST", "/api/v1/rooms/Room%201/read")
            self.assertEqual(status, 200, room)
            self.assertEqual(len(until_marker(self.daemon, sim, "Room%201", before)), 211 + 3)
            kinds = []
            while True:
                message = json.loads(ws.recv())
                kinds.append(message["type"])
                if message["type"] == "progress" and message["done"] == message["total"]:
                    self.assertEqual(message["total"], 211, "a read counts its 211 requests, as documented")
                    break
            self.assertIn("room", kinds, "busy, then connected again")
        finally:
            ws.close()

    def test_a_file_is_compared_with_the_room_before_anything_is_sent(self):
        status, config = self.daemon.request("GET", "/api/v1/rooms/Room%202/config")
        self.assertEqual(status, 200)
        lines = config.decode().split("\r\n")
        edited = []
        for line in lines:
            if line.startswith("VOL1.1="):
                continue  # missing: becomes 80
            if line.startswith("Mic0.0="):
                continue  # missing: becomes 0
            if line.startswith("Music2.3="):
                line = "Music2.3=19"
            edited.append(line)
        good = "\r\n".join(edited).encode()
        bad_lines = list(edited)
        bad_lines[bad_lines.index(next(l for l in bad_lines if l.startswith("Music0.1=")))] = "Music0.1=252"
        bad_lines[bad_lines.index(next(l for l in bad_lines if l.startswith("INPUTSELECT=")))] = "INPUTSELECT=x"
        bad = "\r\n".join(bad_lines).encode()
        sim = self.sims[1]
        before = len(sim.requests())
        status, answer = self.daemon.request("POST", "/api/v1/rooms/Room%202/config/compare", good)
        self.assertEqual(status, 200, answer)
        self.assertEqual(answer["refused"], [])
        self.assertEqual({m["key"]: m["becomes"] for m in answer["missing"]}, {"VOL1.1": "80", "Mic0.0": "0"})
        changes = {c["setting"]: c for c in answer["changes"]}
        self.assertEqual(changes["music3.1khz"]["file"], {"value": 19, "text": changes["music3.1khz"]["file"]["text"]})
        self.assertNotEqual(changes["music3.1khz"]["now"]["value"], 19)
        status, answer = self.daemon.request("POST", "/api/v1/rooms/Room%202/config/compare", bad)
        self.assertEqual(status, 200, answer)
        refused = {r["key"]: r for r in answer["refused"]}
        self.assertEqual(set(refused), {"Music0.1", "INPUTSELECT"})
        self.assertEqual(refused["Music0.1"]["line"], bad_lines.index("Music0.1=252") + 1)
        self.assertEqual((refused["Music0.1"]["value"], refused["Music0.1"]["takes"]),
                         ("252", "0…251, 253, 255"))
        self.assertEqual(refused["INPUTSELECT"]["takes"], "0…3")
        self.assertIn("music3.1khz", {c["setting"] for c in answer["changes"]}, "the rest is still compared")
        cases = [
            ("POST", "/api/v1/rooms/Room%202/config/compare", b"[Main]\r\nType=QRM-999\r\n", 400, "bad-file"),
            ("POST", "/api/v1/rooms/Nowhere/config/compare", good, 404, "not-found"),
            ("GET", "/api/v1/rooms/Room%202/config/compare", None, 405, "method-not-allowed"),
            ("POST", "/api/v1/rooms", good, 405, "method-not-allowed"),
            ("PUT", "/api/v1/rooms/Room%202/settings", good, 405, "method-not-allowed"),
            ("POST", "/api/v1/rooms/Room%202/read/compare", good, 404, "not-found"),
        ]
        for method, path, body, want_status, want_code in cases:
            with self.subTest(path=path, method=method):
                status, answer = self.daemon.request(method, path, body)
                self.assertEqual((status, answer["error"]), (want_status, want_code), answer)
        # The upload refuses the same file by the same rule, and says where.
        status, answer = self.daemon.request("PUT", "/api/v1/rooms/Room%202/config", bad)
        self.assertEqual((status, answer["error"], answer["key"], answer["line"]),
                         (400, "bad-file", "Music0.1", refused["Music0.1"]["line"]))
        self.assertEqual(len(answer["refused"]), 2)
        self.assertEqual(writes(until_marker(self.daemon, sim, "Room%202", before)), [], "a comparison sends nothing")

    def test_answers_show_the_room_as_it_is_once_a_transfer_ended(self):
        status, room = self.daemon.request("POST", "/api/v1/rooms/Room%201/read")
        self.assertEqual(status, 200, room)
        self.assertEqual((room["state"], room["kept"], room["upload"]), ("connected", [], None))
        self.assertRegex(room["connectedSince"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertGreaterEqual(room["since"], room["connectedSince"], "back from busy: a state of its own")
        status, config = self.daemon.request("GET", "/api/v1/rooms/Room%201/config")
        status, room = self.daemon.request("PUT", "/api/v1/rooms/Room%201/config", config)
        self.assertEqual((status, room["state"]), (200, "connected"), room)

    def test_a_burst_of_changes_is_merged_and_bounded(self):
        sim = self.sims[1]
        before = len(writes(sim.requests()))
        results = []

        def patch(body):
            conn = http.client.HTTPConnection("127.0.0.1", self.daemon.port, timeout=30)
            conn.request("PATCH", "/api/v1/rooms/Room%202/settings", body=json.dumps(body).encode())
            response = conn.getresponse()
            results.append((response.status, response.getheader("Retry-After"), json.loads(response.read())))
            conn.close()

        # One fader dragged by a page: 1.7 s of unmuting first, then every step of the drag queued behind it.
        first = threading.Thread(target=patch, args=({"mute": "off"},))
        first.start()
        wait_for(lambda: len(writes(sim.requests())) > before, 5, "the unmute on the line")
        drags = [threading.Thread(target=patch, args=({"master.echo": v},)) for v in range(1, 8)]
        for t in drags:
            t.start()
            time.sleep(0.02)  # in the order a drag makes them
        for t in [first, *drags]:
            t.join(30)
        self.assertTrue(all(status == 200 for status, _, _ in results), results)
        sent = [f for f in writes(sim.requests())[before:] if f.startswith("CD,02,06,00,02,")]
        self.assertLess(len(sent), 7, "steps still waiting give way to the last")
        self.assertEqual(sent[-1], "CD,02,06,00,02,07", "the last step is what the unit holds")
        self.assertTrue(any(body.get("superseded") == ["master.echo"] for _, _, body in results), results)

        # Many different changes at once from one client: past its share it is told to come back.
        results.clear()
        before = len(writes(sim.requests()))
        first = threading.Thread(target=patch, args=({"mute": "off"},))
        first.start()
        wait_for(lambda: len(writes(sim.requests())) > before, 5, "the unmute on the line")
        # Each set to what it holds, so that the room is left as it was.
        held = self.daemon.request("GET", "/api/v1/rooms/Room%202")[1]["settings"]
        names = [f"{bank}{p}.57hz" for bank in ("mic", "music") for p in range(1, 7)]
        many = [threading.Thread(target=patch, args=({n: held[n]["value"]},)) for n in names]
        for t in many:
            t.start()
        for t in [first, *many]:
            t.join(30)
        full = [(status, retry, body) for status, retry, body in results if status == 429]
        self.assertTrue(full, results)
        self.assertTrue(all(retry == "1" and body["error"] == "queue-full" for _, retry, body in full), full)

    def test_a_panel_reaches_a_held_unit_through_its_raw_port(self):
        # The volume the tool reads below is the one this test sets, whatever other tests left.
        status, body = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": 23})
        self.assertEqual(status, 200, body)
        rooms_port = self.daemon.rooms()
        first = self.passthrough
        client = socket.create_connection(("127.0.0.1", first), timeout=5)
        try:
            wait_for(lambda: self.daemon.rooms()["Room 1"]["state"] == "passthrough", 5, "passthrough")
            status, answer = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"master.mic": 10})
            self.assertEqual(status, 409, answer)
            # A second client is turned away: one holder at a time.
            second = socket.create_connection(("127.0.0.1", first), timeout=5)
            try:
                self.assertEqual(second.recv(10), b"")
            except ConnectionResetError:
                pass
            second.close()
        finally:
            client.close()
        wait_for(lambda: self.daemon.rooms()["Room 1"]["state"] == "connected", 10, "connected after the read")
        run = subprocess.run([CTL, "get", "master.music", "--port", f"tcp://127.0.0.1:{first}"], env=ENV,
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), "23")
        self.assertEqual(rooms_port["Room 1"]["port"], self.sims[0].address)


class LifecycleTest(unittest.TestCase):
    """A daemon of its own for each: units that go away, rooms files read again, tokens."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def sim(self, *extra, port=0):
        s = Sim(port, extra)
        self.addCleanup(s.stop)
        return s

    def daemon(self, rooms, **kw):
        d = Daemon(rooms, self.tmp.name, **kw)
        self.addCleanup(d.stop)
        return d

    def test_a_unit_lost_and_back(self):
        sim = self.sim()
        d = self.daemon([("Bar", sim)])
        d.wait_ready(["Bar"])
        port = sim.port
        sim.stop()
        wait_for(lambda: d.rooms()["Bar"]["state"] == "lost", 15, "lost")
        status, answer = d.request("PATCH", "/api/v1/rooms/Bar/settings", {"master.music": 1})
        self.assertEqual((status, answer["error"]), (409, "conflict"))
        self.sim(port=port)
        d.wait_ready(["Bar"], 20)
        self.assertTrue(any("Bar: link lost" in line for line in d.journal), d.journal)

    def test_the_rooms_file_is_read_again_on_sighup(self):
        one, two = self.sim(), self.sim()
        d = self.daemon([("A", one)])
        d.wait_ready(["A"])
        identifications = one.requests().count("CD,E2,00,00,00,6E")
        d.write_rooms([("A", one), ("B", two)])
        d.proc.send_signal(signal.SIGHUP)
        d.wait_ready(["A", "B"])
        self.assertEqual(one.requests().count("CD,E2,00,00,00,6E"), identifications,
                         "a room that stays is not connected anew")
        d.write_rooms([("B", two)])
        d.proc.send_signal(signal.SIGHUP)
        wait_for(lambda: set(d.rooms()) == {"B"}, 5, "room A gone")
        with open(d.rooms_file, "w", encoding="utf-8") as f:
            f.write("not-a-port B\n")
        d.proc.send_signal(signal.SIGHUP)
        wait_for(lambda: any("not read again" in line for line in d.journal), 5, "the refusal in the journal")
        self.assertEqual(set(d.rooms()), {"B"})

    def test_a_venue_without_rooms_starts_and_takes_rooms_on_sighup(self):
        # The package's rooms file lists no room: the system service must start with it all the same.
        d = self.daemon([])
        self.assertEqual(d.request("GET", "/api/v1/rooms"), (200, []))
        sim = self.sim()
        d.write_rooms([("A", sim)])
        d.proc.send_signal(signal.SIGHUP)
        d.wait_ready(["A"])
        # An emptied file (an editor truncates before it writes) would cut off every room: refused.
        with open(d.rooms_file, "w", encoding="utf-8"):
            pass
        d.proc.send_signal(signal.SIGHUP)
        wait_for(lambda: any("lists no room now" in line for line in d.journal), 5, "the refusal")
        self.assertEqual(set(d.rooms()), {"A"})
        d.stop()
        self.assertEqual(d.proc.returncode, 0)

    def test_the_journal_shows_what_a_room_name_holds_without_running_it(self):
        sim = self.sim()
        with open(os.path.join(self.tmp.name, "rooms.conf"), "wb") as f:
            f.write(sim.address.encode() + b" Bar\x1b[2J\x07 \xff\xfe 5\n")
        run = subprocess.Popen([QRM460D, "--rooms", os.path.join(self.tmp.name, "rooms.conf"), "--listen",
                                "127.0.0.1:0", "--tokens", os.path.join(self.tmp.name, "none.conf")],
                               env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            journal = b""
            deadline = time.monotonic() + 15
            while b"connected" not in journal and time.monotonic() < deadline:
                journal += run.stderr.readline()
        finally:
            run.terminate()
            run.wait(10)
            run.stderr.close()
        self.assertIn(b"Bar\\x1b[2J\\x07 \\ufffd\\ufffd 5: connected", journal)
        self.assertNotIn(b"\x1b", journal)
        self.assertNotIn(b"\x07", journal)

    def test_a_request_cut_off_by_a_reload_is_answered(self):
        # Two slow rooms, each with a request under way, both taken out of the file: a change half sent and an
        # upload (a request still waiting in a queue is told alike, which the room's own tests show).
        editing, uploading, other = self.sim("--answer-delay", "40"), self.sim("--answer-delay", "40"), self.sim()
        d = self.daemon([("Editing", editing), ("Uploading", uploading), ("Other", other)])
        d.wait_ready(["Editing", "Uploading", "Other"], 30)
        results = {}

        def run(name, method, path, body):
            results[name] = d.request(method, path, body)

        _, config = d.request("GET", "/api/v1/rooms/Uploading/config")
        before = len(writes(editing.requests()))
        patch = threading.Thread(target=run, args=("patch", "PATCH", "/api/v1/rooms/Editing/settings",
                                                  {"master.music": 3, "select.music": "MUSIC2"}))
        upload = threading.Thread(target=run, args=("upload", "PUT", "/api/v1/rooms/Uploading/config", config))
        patch.start()
        upload.start()
        wait_for(lambda: len(writes(editing.requests())) >= before + 3, 10, "the preset's push under way")
        wait_for(lambda: d.rooms()["Uploading"]["state"] == "busy", 10, "the upload under way")
        d.write_rooms([("Other", other)])
        d.proc.send_signal(signal.SIGHUP)
        patch.join(10)
        upload.join(10)
        status, body = results["patch"]
        self.assertEqual((status, body["error"]), (410, "room-removed"), body)
        self.assertEqual(list(body["applied"]), ["master.music"], "what the unit took before the cut")
        status, body = results["upload"]
        self.assertEqual((status, body["error"]), (410, "room-removed"), body)
        wait_for(lambda: sum("cut off" in line for line in d.journal) == 2, 5, "the journal says what was cut")

    def test_the_music_key_is_unknown_until_set(self):
        sim, refusing = self.sim(), self.sim("--refuse-key")
        d = self.daemon([("Bar", sim), ("Hall", refusing)])
        d.wait_ready(["Bar", "Hall"])
        self.assertEqual(d.request("GET", "/api/v1/rooms/Bar")[1]["settings"]["key"], {"value": None, "text": None})
        status, body = d.request("PATCH", "/api/v1/rooms/Bar/settings", {"key": "flat2"})
        self.assertEqual(status, 200, body)
        self.assertEqual(d.request("GET", "/api/v1/rooms/Bar")[1]["settings"]["key"]["text"], "flat2")
        # A unit that refuses the key keeps its own: the answer says so and what went before it, and nothing
        # after the key is sent.
        before = len(refusing.requests())
        status, body = d.request("PATCH", "/api/v1/rooms/Hall/settings",
                                 {"master.music": 4, "key": "sharp2", "master.mic": 5})
        self.assertEqual((status, body["error"], body["setting"]), (409, "refused", "key"), body)
        self.assertEqual(body["applied"], {"master.music": {"value": 4, "text": "4"}})
        self.assertTrue(body["message"])
        self.assertEqual(writes(until_marker(d, refusing, "Hall", before)), ["CD,02,06,00,00,04", "CD,02,0B,00,00,07"])
        held = d.request("GET", "/api/v1/rooms/Hall")[1]
        self.assertEqual((held["settings"]["key"], held["state"]), ({"value": None, "text": None}, "connected"))

    def test_a_unit_that_falls_silent_is_told_with_what_it_took(self):
        # Each unit answers its connection and read (about 215 frames), then falls silent: under an edit after
        # its first setting, under an upload and under a read. Run side by side, one service.
        cases = [  # room, frames answered, method, path, body, the settings it took
            ("Edit", 222, "PATCH", "/settings", {"master.music": 3, "select.music": "MUSIC2"}, ["master.music"]),
            ("Upload", 300, "PUT", "/config", None, None),
            ("Read", 300, "POST", "/read", None, None),
        ]
        sims = {room: self.sim("--silent-after", str(frames)) for room, frames, *_ in cases}
        d = self.daemon(list(sims.items()))
        d.wait_ready(list(sims), 30)
        config = d.request("GET", "/api/v1/rooms/Upload/config")[1]
        answers = {}
        threads = [threading.Thread(target=lambda c=c: answers.__setitem__(c[0], d.request(
            c[2], f"/api/v1/rooms/{c[0]}{c[3]}", config if c[2] == "PUT" else c[4]))) for c in cases]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        for room, _, _, _, _, took in cases:
            with self.subTest(room=room):
                status, body = answers[room]
                self.assertEqual((status, body["error"]), (504, "unit-timeout"), body)
                self.assertIn("stopped answering", body["message"])
                if took is not None:
                    self.assertEqual(sorted(body["applied"]), took)
                wait_for(lambda: d.rooms()[room]["state"] == "lost", 10, f"{room} lost")
        upload = d.rooms()["Upload"]["upload"]
        self.assertEqual((upload["interrupted"], upload["reason"]), (True, "timeout"), upload)
        self.assertEqual(d.rooms()["Read"]["upload"], None, "a read cut off leaves no upload mark")

    def test_nothing_is_sent_while_a_transfer_runs(self):
        # Answers 20 ms apart: a read or an upload runs for seconds, long enough to ask beside it.
        sim = self.sim("--answer-delay", "20")
        d = self.daemon([("Bar", sim)])
        d.wait_ready(["Bar"], 30)
        config = d.request("GET", "/api/v1/rooms/Bar/config")[1]
        for transfer, method, path, body in (("read", "POST", "/read", None), ("upload", "PUT", "/config", config)):
            with self.subTest(transfer=transfer):
                before = len(sim.requests())
                answer = {}
                t = threading.Thread(target=lambda: answer.setdefault("a", d.request(method, "/api/v1/rooms/Bar" + path, body)))
                t.start()
                wait_for(lambda: d.rooms()["Bar"]["state"] == "busy", 10, "the room busy")
                for other, other_path, other_body in (("PATCH", "/settings", {"master.music": 9}),
                                                      ("POST", "/read", None), ("PUT", "/config", config)):
                    status, refused = d.request(other, "/api/v1/rooms/Bar" + other_path, other_body)
                    self.assertEqual((status, refused["error"]), (409, "conflict"), (other, refused))
                    self.assertTrue(refused["message"])
                self.assertEqual(d.rooms()["Bar"]["state"], "busy", "still running: the refusals came beside it")
                t.join(60)
                self.assertEqual(answer["a"][0], 200, answer)
                sent = until_marker(d, sim, "Bar", before)
                self.assertEqual([f for f in sent if f.startswith("CD,02,")], [], "no change went out beside it")
                self.assertEqual(len([f for f in sent if f.startswith(("CD,01,", "CD,00,", "CD,EF,"))]),
                                 211 + 3 if transfer == "read" else 212, "one transfer, not two")

    def test_tls_needs_the_certificate_and_its_key(self):
        folder = self.tmp.name
        for given in (["--cert", os.path.join(folder, "cert.pem")], ["--key", os.path.join(folder, "key.pem")]):
            with self.subTest(given=given[0]):
                run = subprocess.run([QRM460D, "--rooms", os.path.join(folder, "none.conf"), "--listen", "127.0.0.1:0",
                                      "--tokens", os.path.join(folder, "none.tokens"), *given],
                                     env=ENV, capture_output=True, text=True, timeout=10)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn("--cert and --key go together", run.stderr)

    def test_tokens_and_roles(self):
        tokens = os.path.join(self.tmp.name, "tokens.conf")

        def add(role):
            run = subprocess.run([QRM460D, "--add-token", role, "--tokens", tokens], env=ENV,
                                 capture_output=True, text=True, timeout=10)
            self.assertEqual(run.returncode, 0, run.stderr)
            return run.stdout.strip().splitlines()[-1]

        staff, tech = add("staff"), add("technician")
        self.assertEqual(os.stat(tokens).st_mode & 0o777, 0o600)
        with open(tokens, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn(staff, text)
        self.assertNotIn(tech, text)
        sim = self.sim()
        d = self.daemon([("Hall", sim)], tokens=tokens)

        def patch(token, body):
            headers = {"Authorization": f"Bearer {token}"} if token else {}
            return d.request("PATCH", "/api/v1/rooms/Hall/settings", body, headers)

        wait_for(lambda: d.request("GET", "/api/v1/rooms", headers={"Authorization": f"Bearer {tech}"})[1][0]
                 ["master"] is not None, 15, "Hall read")
        before = len(sim.requests())
        self.assertEqual(patch(None, {"master.music": 5})[0], 401)
        self.assertEqual(patch(staff, {"master.music": 5, "mic1.57hz": 3})[0], 403)
        self.assertEqual(writes(sim.requests()[before:]), [], "nothing sent for a refused role")
        self.assertEqual(patch(staff, {"master.music": 5})[0], 200)
        self.assertEqual(patch(tech, {"mic1.57hz": 3})[0], 200)
        self.assertEqual(d.request("GET", "/api/v1/whoami", headers={"Authorization": f"Bearer {staff}"})[1],
                         {"role": "staff", "tokenRequired": True, "cleartext": False})
        for _ in range(11):
            patch("wrong", {"master.music": 5})
        self.assertEqual(patch(tech, {"master.music": 5})[0], 429, "guessing is slowed for a minute")

        # The file must be the service's alone.
        os.chmod(tokens, 0o644)
        run = subprocess.run([QRM460D, "--rooms", d.rooms_file, "--tokens", tokens, "--listen", "127.0.0.1:0"],
                             env=ENV, capture_output=True, text=True, timeout=10)
        self.assertEqual(run.returncode, 3, run.stderr)
        # The venue's network never goes without tokens.
        run = subprocess.run([QRM460D, "--rooms", d.rooms_file, "--tokens", tokens + ".none", "--listen",
                              "0.0.0.0:0"], env=ENV, capture_output=True, text=True, timeout=10)
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("--add-token", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
