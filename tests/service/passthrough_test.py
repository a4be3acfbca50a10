#!/usr/bin/env python3
"""qrm460d's raw ports: who may reach them, what they let through, how long a hold lasts, which port a room has.

Run by CTest with the programs' paths in QRM460D and QRM460_SIM. Clients are on 127.0.0.1 and 127.0.0.2; the
cases of other addresses run in a network namespace the test makes itself.
"""

import contextlib
import ctypes
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_test as st  # noqa: E402  (its Sim and Daemon; imported whole so its tests do not run here)

wait_for = st.wait_for

# master.music = 45, the frame qrm460-ctl set sends for it
MASTER_MUSIC_45 = bytes.fromhex("CD 02 06 00 00 2D")
KEEP_ALIVE = bytes.fromhex("FC")


def free_ports(count):
    """`count` consecutive TCP ports free on 127.0.0.1."""
    for _ in range(50):
        with contextlib.ExitStack() as held:
            first = held.enter_context(socket.socket())
            first.bind(("127.0.0.1", 0))
            start = first.getsockname()[1]
            try:
                for n in range(1, count):
                    held.enter_context(socket.socket()).bind(("127.0.0.1", start + n))
                return start
            except OSError:
                continue
    raise AssertionError(f"no {count} free ports in a row")


def closed_by_peer(sock, timeout=5):
    """True when the service closed the connection (end of stream or reset) within `timeout`."""
    sock.settimeout(timeout)
    try:
        while True:
            data = sock.recv(64)
            if not data:
                return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def raw_client(port, host="127.0.0.1", source=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if source:
        sock.bind((source, 0))
    sock.settimeout(5)
    try:
        sock.connect((host, port))
    except OSError:
        sock.close()
        raise
    return sock


def journal_lines(daemon, pattern):
    return [line for line in list(daemon.journal) if re.search(pattern, line)]


class RawPortTest(unittest.TestCase):
    """Two rooms on their raw ports, one daemon for the cases that leave it as they found it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.sims = [st.Sim(), st.Sim()]
        cls.first = free_ports(2)
        cls.daemon = st.Daemon([("Room 1", cls.sims[0]), ("Room 2", cls.sims[1])], cls.tmp.name,
                               extra=["--passthrough", str(cls.first)])
        cls.daemon.wait_ready(["Room 1", "Room 2"])

    @classmethod
    def tearDownClass(cls):
        try:
            st.stop_all(cls.daemon, *cls.sims)
        finally:
            cls.tmp.cleanup()

    def setUp(self):
        self.daemon.wait_ready(["Room 1", "Room 2"])

    def held(self, room, client):
        name = "%s:%d" % client.getsockname()
        wait_for(lambda: self.daemon.rooms()[room]["state"] == "passthrough", 5, f"{room} held")
        self.assertEqual(self.daemon.rooms()[room]["heldBy"], name)
        return name

    def test_the_journal_and_the_rooms_name_the_client_that_holds_a_line(self):
        self.assertIsNone(self.daemon.rooms()["Room 2"]["heldBy"])
        port = self.first + 1
        client = raw_client(port)
        name = self.held("Room 2", client)
        wait_for(lambda: journal_lines(self.daemon, rf"Room 2: {re.escape(name)} holds the line through the raw "
                                                    rf"port {port}"), 5, "the hold in the journal")
        status, room = self.daemon.request("GET", "/api/v1/rooms/Room%202")
        self.assertEqual((status, room["heldBy"]), (200, name))
        # A second client is told who holds the room, in the journal, and turned away.
        second = raw_client(port)
        self.assertTrue(closed_by_peer(second))
        second.close()
        wait_for(lambda: journal_lines(self.daemon, rf"Room 2: 127\.0\.0\.1:\d+ was turned away from the raw port "
                                                    rf"{port}: {re.escape(name)} holds it"), 5, "the refusal")
        client.close()
        wait_for(lambda: journal_lines(self.daemon, rf"Room 2: {re.escape(name)} left the raw port {port}"), 5,
                 "the leave in the journal")
        wait_for(lambda: self.daemon.rooms()["Room 2"]["heldBy"] is None, 5, "no holder")

    def test_a_client_that_does_not_open_with_a_frame_is_closed_before_the_unit_hears_it(self):
        sim = self.sims[0]
        http_post = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\n"
                     + MASTER_MUSIC_45)
        cases = [
            ("an HTTP POST with a frame as its body", http_post),
            ("a Telnet negotiation before a frame", bytes.fromhex("FF FB 01") + MASTER_MUSIC_45),
            ("a frame's bytes one place late", b"\x00" + MASTER_MUSIC_45),
        ]
        before_music = self.daemon.rooms()["Room 1"]["master"]["music"]
        self.assertNotEqual(before_music, 45)
        for what, payload in cases:
            with self.subTest(what):
                self.daemon.wait_ready(["Room 1"])
                before = len(sim.requests())
                client = raw_client(self.first)
                self.held("Room 1", client)
                client.sendall(payload)
                self.assertTrue(closed_by_peer(client), "closed at once")
                client.close()
                wait_for(lambda: journal_lines(self.daemon, r"Room 1: .* its first byte starts no frame"), 5,
                         "the reason in the journal")
                self.daemon.wait_ready(["Room 1"])
                self.assertEqual(st.writes(sim.requests()[before:]), [], "nothing written to the unit")
                self.assertEqual(self.daemon.rooms()["Room 1"]["master"]["music"], before_music)

        # The same frame from a client that speaks the protocol reaches the unit: the cases above would see it.
        before = len(sim.requests())
        client = raw_client(self.first)
        self.held("Room 1", client)
        client.sendall(KEEP_ALIVE + MASTER_MUSIC_45)
        answer = b""
        while len(answer) < 2:
            answer += client.recv(2 - len(answer))
        self.assertEqual(answer, KEEP_ALIVE + b"\x33", "the echo, then the unit's acknowledgement")
        client.close()
        wait_for(lambda: "CD,02,06,00,00,2D" in sim.requests()[before:], 5, "the frame at the unit")
        wait_for(lambda: self.daemon.rooms()["Room 1"]["master"]["music"] == 45, 15, "the unit read again")
        self.daemon.wait_ready(["Room 1"])
        status, _ = self.daemon.request("PATCH", "/api/v1/rooms/Room%201/settings", {"master.music": before_music})
        self.assertEqual(status, 200)

    def test_a_technician_releases_a_hold_and_nothing_else(self):
        status, answer = self.daemon.request("POST", "/api/v1/rooms/Room%201/release")
        self.assertEqual((status, answer["error"]), (409, "conflict"), "nothing to release")
        self.assertTrue(answer["message"])
        status, answer = self.daemon.request("POST", "/api/v1/rooms/Nowhere/release")
        self.assertEqual(status, 404)
        client = raw_client(self.first)
        name = self.held("Room 1", client)
        status, room = self.daemon.request("POST", "/api/v1/rooms/Room%201/release")
        self.assertEqual(status, 200, room)
        self.assertEqual((room["room"], room["heldBy"]), ("Room 1", None))
        self.assertNotEqual(room["state"], "passthrough")
        self.assertTrue(closed_by_peer(client))
        client.close()
        wait_for(lambda: journal_lines(self.daemon, rf"Room 1: {re.escape(name)} was closed on the raw port "
                                                    rf"{self.first}: a technician at 127\.0\.0\.1 released"),
                 5, "the release in the journal")
        self.daemon.wait_ready(["Room 1"])

    def test_a_flood_of_clients_from_one_address_gets_few_journal_lines_and_their_count(self):
        # From 127.0.0.2: the other cases' lines about 127.0.0.1 have a budget of their own.
        for _ in range(60):
            client = raw_client(self.first + 1, source="127.0.0.2")
            client.close()
        wait_for(lambda: not any(r["state"] == "passthrough" for r in self.daemon.rooms().values()), 10,
                 "every flooding client gone")
        about = lambda: journal_lines(self.daemon, r"127\.0\.0\.2")  # noqa: E731
        self.assertLessEqual(len(about()), 20, "".join(about()))
        self.assertGreaterEqual(len(about()), 1, "the flood's first client is named")
        # Within a minute, the count of what was left out: one line more, no other.
        counted = wait_for(lambda: journal_lines(self.daemon, r"(\d+) more line(?:s|\(s\))? about clients from "
                                                              r"127\.0\.0\.2 (?:was|were) left out"), 75, "the count of the left out")
        self.assertGreater(int(re.search(r"(\d+) more", counted[0]).group(1)), 0)
        self.assertLessEqual(len(about()), 21, "".join(about()))


class HoldLifeTest(unittest.TestCase):
    """A daemon of its own for each: idle holds, roles, reloads."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def sim(self):
        s = st.Sim()
        self.addCleanup(s.stop)
        return s

    def daemon(self, rooms, **kw):
        d = st.Daemon(rooms, self.tmp.name, **kw)
        self.addCleanup(d.stop)
        return d

    def test_a_silent_client_is_closed_after_the_idle_time_and_a_talking_one_is_not(self):
        sim = self.sim()
        port = free_ports(1)
        d = self.daemon([("Bar", sim)], extra=["--passthrough", str(port), "--passthrough-idle", "1"])
        d.wait_ready(["Bar"])
        talking = raw_client(port)
        wait_for(lambda: d.rooms()["Bar"]["state"] == "passthrough", 5, "held")
        started = time.monotonic()
        while time.monotonic() - started < 2.5:
            talking.sendall(KEEP_ALIVE)
            self.assertEqual(talking.recv(1), KEEP_ALIVE)
            time.sleep(0.3)
        self.assertEqual(d.rooms()["Bar"]["state"], "passthrough", "traffic keeps the hold")
        talking.close()
        d.wait_ready(["Bar"])
        silent = raw_client(port)
        name = "%s:%d" % silent.getsockname()
        self.assertTrue(closed_by_peer(silent, 10), "a silent client is closed")
        silent.close()
        wait_for(lambda: journal_lines(d, rf"Bar: {re.escape(name)} was closed on the raw port {port} after 1 s "
                                          r"without traffic; the unit's settings are read again"), 5, "the journal")
        d.wait_ready(["Bar"])
        self.assertIsNone(d.rooms()["Bar"]["heldBy"])

    def test_only_a_technician_may_release(self):
        tokens = os.path.join(self.tmp.name, "tokens.conf")

        def add(role):
            run = subprocess.run([st.QRM460D, "--add-token", role, "--tokens", tokens], env=st.ENV,
                                 capture_output=True, text=True, timeout=10)
            self.assertEqual(run.returncode, 0, run.stderr)
            return {"Authorization": "Bearer " + run.stdout.strip().splitlines()[-1]}

        staff, tech = add("staff"), add("technician")
        port = free_ports(1)
        d = self.daemon([("Hall", self.sim())], tokens=tokens, extra=["--passthrough", str(port)])
        wait_for(lambda: d.request("GET", "/api/v1/rooms", headers=tech)[1][0]["master"] is not None, 15, "read")
        client = raw_client(port)
        wait_for(lambda: d.request("GET", "/api/v1/rooms", headers=staff)[1][0]["state"] == "passthrough", 5,
                 "held")
        cases = [(None, 401), (staff, 403), (tech, 200), (tech, 409)]
        for headers, want in cases:
            with self.subTest(headers=headers and headers["Authorization"][:12], want=want):
                status, _ = d.request("POST", "/api/v1/rooms/Hall/release", headers=headers)
                self.assertEqual(status, want)
                if want in (401, 403):
                    self.assertEqual(d.request("GET", "/api/v1/rooms", headers=tech)[1][0]["state"], "passthrough")
        self.assertTrue(closed_by_peer(client))
        client.close()

    def test_a_room_keeps_its_raw_port_across_reloads(self):
        a, b, c = self.sim(), self.sim(), self.sim()
        first = free_ports(4)
        asked = first + 3
        d = self.daemon([("B", b)], extra=["--passthrough", str(first)])
        d.wait_ready(["B"])

        def holder_of(port):
            client = raw_client(port)
            try:
                return wait_for(lambda: [n for n, r in d.rooms().items() if r["heldBy"]], 5, f"port {port} held")
            finally:
                client.close()
                wait_for(lambda: not any(r["heldBy"] for r in d.rooms().values()), 5, "released")

        def reload(rooms, expect):
            count = len(d.journal)
            d.write_rooms(rooms)
            d.proc.send_signal(st.signal.SIGHUP)
            return wait_for(lambda: [l for l in d.journal[count:] if re.search(expect, l)], 10, expect)

        self.assertTrue(journal_lines(d, rf"raw ports on 127\.0\.0\.1: B → {first}$"), d.journal)
        # A room added above B, and C asking for a port of its own with raw=: B keeps its port.
        reload([("A", a), ("B", b), (f"raw={asked} C", c)], "raw ports on")
        self.assertTrue(journal_lines(d, rf"raw ports on 127\.0\.0\.1: A → {first + 1}, B → {first}, "
                                         rf"C → {asked}$"), d.journal)
        d.wait_ready(["A", "B", "C"])
        self.assertEqual(holder_of(first), ["B"])
        self.assertEqual(holder_of(first + 1), ["A"])
        self.assertEqual(holder_of(asked), ["C"])
        # A's port is not handed to a room that comes after it went, and is A's again when A is back.
        reload([("B", b), ("D", a)], "raw ports on")
        self.assertTrue(journal_lines(d, rf"B → {first}, D → {first + 2}$"), d.journal)
        reload([("A", a), ("B", b)], "raw ports on")
        self.assertTrue(journal_lines(d, rf"A → {first + 1}, B → {first}$"), d.journal)

        refused = [
            ([("A", a), (f"raw={asked} B", b), (f"raw={asked} C", c)],
             rf'not read again: .*the rooms "B" and "C" both ask for the raw port {asked}'),
            ([("A", a), ("raw=0 B", b)], "not read again: .*raw= takes a TCP port"),
        ]
        for rooms, expect in refused:
            with self.subTest(expect):
                reload(rooms, expect)
                self.assertEqual(set(d.rooms()), {"A", "B"}, "the rooms go on as they were")

    def test_raw_ports_asked_without_passthrough_or_twice_are_refused(self):
        sim = self.sim()
        d = self.daemon([("A", sim)])
        d.wait_ready(["A"])
        count = len(d.journal)
        d.write_rooms([("raw=4003 A", sim)])
        d.proc.send_signal(st.signal.SIGHUP)
        wait_for(lambda: [l for l in d.journal[count:] if re.search(
            r'not read again: .*the room "A" asks for the raw port 4003, but .*--passthrough', l)], 10, "refused")
        self.assertEqual(set(d.rooms()), {"A"})
        # At start the same file is refused with the rooms file's exit code.
        run = subprocess.run([st.QRM460D, "--rooms", d.rooms_file, "--listen", "127.0.0.1:0", "--tokens",
                              os.path.join(self.tmp.name, "none")], env=st.ENV, capture_output=True, text=True,
                             timeout=10)
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("raw port 4003", run.stderr)
        with open(d.rooms_file, "w", encoding="utf-8") as f:
            f.write(f"{sim.address} raw=4003 A\ntcp://127.0.0.1:1 raw=4003 B\n")
        run = subprocess.run([st.QRM460D, "--rooms", d.rooms_file, "--listen", "127.0.0.1:0", "--passthrough",
                              "4000", "--tokens", os.path.join(self.tmp.name, "none")], env=st.ENV,
                             capture_output=True, text=True, timeout=10)
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn('both ask for the raw port 4003', run.stderr)

    def test_options_of_the_raw_ports_are_checked_at_start(self):
        rooms = os.path.join(self.tmp.name, "rooms.conf")
        with open(rooms, "w", encoding="utf-8") as f:
            f.write("# none\n")
        cases = [
            (["--passthrough-listen", "127.0.0.1"], "go with --passthrough PORT0"),
            (["--passthrough-idle", "30"], "go with --passthrough PORT0"),
            (["--passthrough", "4000", "--passthrough-idle", "0"], "--passthrough-idle takes seconds"),
            (["--passthrough", "4000", "--passthrough-idle", "soon"], "--passthrough-idle takes seconds"),
            (["--passthrough", "4000", "--passthrough-listen", "venue.example"], "--passthrough-listen takes"),
            (["--passthrough", "4000", "--passthrough-allow", "10.0.4.0/33"], "--passthrough-allow takes"),
            (["--passthrough", "4000", "--passthrough-allow", "10.0.4.0/24,"], "--passthrough-allow takes"),
        ]
        for extra, says in cases:
            with self.subTest(extra=extra):
                run = subprocess.run([st.QRM460D, "--rooms", rooms, "--listen", "127.0.0.1:0", "--tokens",
                                      os.path.join(self.tmp.name, "none"), *extra], env=st.ENV,
                                     capture_output=True, text=True, timeout=10)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(says, run.stderr)


# A network namespace of the test's own, with addresses of its own on its loopback device.
CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


@contextlib.contextmanager
def inside(namespace):
    """This thread's sockets opened within are the namespace's."""
    home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    there = os.open(f"/run/netns/{namespace}", os.O_RDONLY)
    try:
        if _libc.setns(there, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns")
        yield
    finally:
        _libc.setns(home, CLONE_NEWNET)
        os.close(there)
        os.close(home)


class NsSim(st.Sim):
    """A simulated unit inside the namespace."""

    def __init__(self, namespace):  # noqa: D107 - the parent's, run inside the namespace
        self.proc = subprocess.Popen(["ip", "netns", "exec", namespace, st.SIM, "--tcp", "0", "--log"], env=st.ENV,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        match = re.search(r"tcp://127\.0\.0\.1:(\d+)", self.proc.stdout.readline())
        assert match
        self.port = int(match.group(1))
        self.address = f"tcp://127.0.0.1:{self.port}"
        self.reader = st.threading.Thread(target=self._read, daemon=True)
        self.reader.start()


class NsDaemon(st.Daemon):
    """qrm460d inside the namespace, serving `host`."""

    def __init__(self, namespace, host, rooms, folder, extra=(), tokens=None):  # noqa: D107
        self.namespace = namespace
        self.host = host
        self.folder = folder
        self.rooms_file = os.path.join(folder, "rooms.conf")
        self.write_rooms(rooms)
        self.proc = subprocess.Popen(["ip", "netns", "exec", namespace, st.QRM460D, "--rooms", self.rooms_file,
                                      "--listen", f"{host}:0", "--tokens", tokens or os.path.join(folder, "none"),
                                      *extra], env=st.ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        self.journal = [self.proc.stderr.readline()]
        match = re.search(rf"on {re.escape(host)}:(\d+)", self.journal[0])
        assert match, self.journal[0] + self.proc.stderr.read()
        self.port = int(match.group(1))
        self.reader = st.threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.headers = {}

    def request(self, method, path, body=None, headers=None):
        with inside(self.namespace):
            conn = st.http.client.HTTPConnection(self.host, self.port, timeout=30)
            conn.connect()
        conn.request(method, path, body=body, headers=headers or self.headers)
        response = conn.getresponse()
        payload = response.read()
        conn.close()
        return response.status, (st.json.loads(payload) if payload else payload)


class NetworkAddressTest(unittest.TestCase):
    """The raw ports beside a venue address: 10.200.0.1 is the service's, 10.200.0.2 an allowed client's,
    10.200.1.1 a stranger's."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("making a network namespace needs root; these cases run as root in CI")
        cls.ns = f"qrm460-raw-{os.getpid()}"
        made = subprocess.run(["ip", "netns", "add", cls.ns], capture_output=True, text=True)
        if made.returncode != 0:
            raise unittest.SkipTest(f"no network namespace can be made here: {made.stderr.strip()}")
        try:
            for command in (["ip", "link", "set", "lo", "up"], ["ip", "addr", "add", "10.200.0.1/32", "dev", "lo"],
                            ["ip", "addr", "add", "10.200.0.2/32", "dev", "lo"],
                            ["ip", "addr", "add", "10.200.1.1/32", "dev", "lo"]):
                subprocess.run(["ip", "netns", "exec", cls.ns, *command], check=True, capture_output=True)
        except subprocess.CalledProcessError as e:
            subprocess.run(["ip", "netns", "del", cls.ns])
            raise unittest.SkipTest(f"the namespace takes no addresses: {e.stderr}")
        cls.tmp = tempfile.TemporaryDirectory()
        cls.sim = NsSim(cls.ns)
        cls.tokens = os.path.join(cls.tmp.name, "tokens.conf")
        run = subprocess.run([st.QRM460D, "--add-token", "technician", "--tokens", cls.tokens], env=st.ENV,
                             capture_output=True, text=True, timeout=10, check=True)
        cls.auth = {"Authorization": "Bearer " + run.stdout.strip().splitlines()[-1]}

    @classmethod
    def tearDownClass(cls):
        try:
            cls.sim.stop()
        finally:
            cls.tmp.cleanup()
            subprocess.run(["ip", "netns", "del", cls.ns])

    def daemon(self, host, extra):
        d = NsDaemon(self.ns, host, [("Room 1", self.sim)], self.tmp.name, tokens=self.tokens, extra=extra)
        d.headers = self.auth
        self.addCleanup(d.stop)
        wait_for(lambda: d.request("GET", "/api/v1/rooms")[1][0]["master"] is not None, 15, "Room 1 read")
        return d

    def connect(self, host, port, source=None):
        with inside(self.ns):
            return raw_client(port, host, source)

    def test_a_venue_address_needs_the_client_networks_named(self):
        run = subprocess.run(["ip", "netns", "exec", self.ns, st.QRM460D, "--rooms", os.path.join(self.tmp.name, "x"),
                              "--listen", "10.200.0.1:0", "--tokens", self.tokens, "--passthrough", "4000",
                              "--passthrough-listen", "10.200.0.1"], env=st.ENV, capture_output=True, text=True,
                             timeout=10)
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn("--passthrough-allow", run.stderr)
        self.assertIn("SSH tunnel", run.stderr)

    def test_raw_ports_stay_on_loopback_whatever_listen_says(self):
        port = free_ports(1)
        d = self.daemon("10.200.0.1", ["--passthrough", str(port)])
        with self.assertRaises(ConnectionRefusedError):
            self.connect("10.200.0.1", port)
        client = self.connect("127.0.0.1", port)
        try:
            wait_for(lambda: d.request("GET", "/api/v1/rooms")[1][0]["heldBy"], 5, "held from loopback")
        finally:
            client.close()

    def test_only_allowed_networks_reach_a_raw_port_on_a_venue_address(self):
        port = free_ports(1)
        d = self.daemon("10.200.0.1", ["--passthrough", str(port), "--passthrough-listen", "10.200.0.1",
                                       "--passthrough-allow", "10.200.0.0/24,192.0.2.7"])
        self.assertTrue(journal_lines(d, rf"raw ports on 10\.200\.0\.1: Room 1 → {port}"), d.journal)
        stranger = self.connect("10.200.0.1", port, source="10.200.1.1")
        name = "%s:%d" % stranger.getsockname()
        self.assertTrue(closed_by_peer(stranger), "a client from elsewhere is closed at once")
        stranger.close()
        wait_for(lambda: journal_lines(d, rf"Room 1: {re.escape(name)} was closed on the raw port {port}: its "
                                          r"address is not in --passthrough-allow"), 5, "the stranger named")
        self.assertIsNone(d.request("GET", "/api/v1/rooms")[1][0]["heldBy"])
        allowed = self.connect("10.200.0.1", port, source="10.200.0.2")
        try:
            name = "%s:%d" % allowed.getsockname()
            wait_for(lambda: d.request("GET", "/api/v1/rooms")[1][0]["heldBy"] == name, 5, "held by the allowed")
            allowed.sendall(KEEP_ALIVE)
            self.assertEqual(allowed.recv(1), KEEP_ALIVE)
        finally:
            allowed.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
