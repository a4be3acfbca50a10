#!/usr/bin/python3
"""qrm460d with many simulated units: idle cost, PATCH to frame, reads in parallel, event fan-out.

Starts one qrm460-sim of N units on TCP (127.0.0.1), a rooms file of them and qrm460d on a free port, waits until
every room is connected and has read its settings, then measures. Prints a table, optionally writes JSON.
Exits non-zero when a measurement could not be made; a figure over its target is printed as MISSED.

The programs are found through QRM460D and QRM460_SIM (or --qrm460d, --sim), else in build/.
Standard library and Debian's python3-websocket only.
"""

import argparse
import http.client
import json
import os
import re
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import websocket  # Debian's python3-websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from waiting import wait_for as _wait_for  # noqa: E402

ENV = dict(os.environ, LANG="C.UTF-8", LANGUAGE="en", LC_ALL="C.UTF-8")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# A 9600-baud 8N1 line carries a byte in 10 bit-times; a request frame is 6 bytes.
BYTE_SECONDS = 10 / 9600
FRAME_BYTES = 6

TARGETS = {
    "idle_cpu_percent": 1.0,
    "rss_mib": 150.0,
    "patch_to_wire_p99_ms": 20.0,
    "read_ratio": 1.3,
    "fanout_p99_ms": 50.0,
}


class BenchError(Exception):
    """A measurement that could not be made."""


def wait_for(predicate, timeout, what):
    return _wait_for(predicate, timeout, what, BenchError)


def percentile(values, p):
    """The p-th percentile, linear between closest ranks."""
    ordered = sorted(values)
    if len(ordered) == 1:
        return ordered[0]
    rank = (len(ordered) - 1) * p / 100
    low = int(rank)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (rank - low)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line; here counted from the state field (3).
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def sched(pids):
    """Summed over the processes: nanoseconds on a CPU, nanoseconds runnable but waiting for one, and how
    many times they were put on one (the kernel's schedstat)."""
    total = [0, 0, 0]
    for pid in pids:
        with open(f"/proc/{pid}/schedstat", encoding="ascii") as f:
            for i, n in enumerate(f.read().split()[:3]):
                total[i] += int(n)
    return total


def waits(before, after):
    """From two sched() readings: ms waited for a CPU in all, and on average each time it got one."""
    waited, slices = after[1] - before[1], max(1, after[2] - before[2])
    return {"cpu_wait_ms": waited / 1e6, "cpu_wait_per_run_ms": waited / 1e6 / slices}


def memory_kib(pid):
    found = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                found[key] = int(rest.split()[0])
    return found["VmRSS"], found["VmHWM"]


class Simulator:
    """Every simulated unit in one qrm460-sim process, each on a free TCP port. The frames of unit 1, the one
    under measure, are kept, stamped by the monotonic clock (the clock of time.monotonic()) as they arrive."""

    def __init__(self, program, folder, units):
        args = [program, "--tcp", "0", "--units", str(units), "--log-monotonic"]
        self.stderr = open(os.path.join(folder, "sim.err"), "w", encoding="utf-8")
        self.proc = subprocess.Popen(args, env=ENV, stdout=subprocess.PIPE, stderr=self.stderr, text=True)
        self.units = units
        self.lines = []
        self.addresses = []

    def wait_started(self):
        while len(self.addresses) < self.units:
            line = self.proc.stdout.readline()
            match = re.fullmatch(r"unit (\d+): (\d+)\n", line)
            if not match or int(match.group(1)) != len(self.addresses) + 1:
                raise BenchError(f"qrm460-sim did not start: {line!r}")
            self.addresses.append(f"tcp://127.0.0.1:{match.group(2)}")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        # Every unit logs; only unit 1's lines are kept, without their "unit 1" tag.
        tag = "unit 1  "
        for line in self.proc.stdout:
            if line.startswith(tag):
                self.lines.append(line[len(tag):].rstrip("\n"))

    def frames_after(self, mark, direction):
        """(index, stamp, bytes) of each logged line from index mark on, of direction "<-" or "->"."""
        out = []
        lines = self.lines
        for i in range(mark, len(lines)):
            stamp, _, rest = lines[i].partition("  ")
            if rest.startswith(direction):
                out.append((i, float(stamp), rest[3:].strip()))
        return out

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.stderr.close()


class Service:
    """qrm460d on a free port of 127.0.0.1, serving a rooms file of the given units."""

    def __init__(self, program, folder, rooms):
        self.rooms_file = os.path.join(folder, "rooms.conf")
        with open(self.rooms_file, "w", encoding="utf-8") as f:
            for name, address in rooms:
                f.write(f"{address} {name}\n")
        args = [program, "--rooms", self.rooms_file, "--listen", "127.0.0.1:0",
                "--tokens", os.path.join(folder, "no-tokens.conf")]
        self.proc = subprocess.Popen(args, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        self.journal = []
        line = self.proc.stderr.readline()
        match = re.search(r"on 127\.0\.0\.1:(\d+)", line)
        if not match:
            raise BenchError(f"qrm460d did not start: {line}{self.proc.stderr.read()}")
        self.port = int(match.group(1))
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.journal.append(line.rstrip("\n"))

    def connection(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        conn.connect()
        return conn

    def request(self, method, path, body=None, conn=None):
        own = conn is None
        conn = conn or self.connection()
        data = None if body is None else json.dumps(body).encode()
        headers = {"Content-Type": "application/json"} if data else {}
        conn.request(method, path, body=data, headers=headers)
        response = conn.getresponse()
        payload = response.read()
        if own or response.getheader("Connection", "").lower() == "close":
            conn.close()
        return response.status, (json.loads(payload) if payload else None)

    def rooms(self):
        status, rooms = self.request("GET", "/api/v1/rooms")
        if status != 200:
            raise BenchError(f"GET /api/v1/rooms answered {status}")
        return {r["room"]: r for r in rooms}

    def wait_ready(self, names, timeout):
        def ready():
            if self.proc.poll() is not None:
                raise BenchError(f"qrm460d stopped with {self.proc.returncode}")
            rooms = self.rooms()
            return all(rooms[n]["state"] == "connected" and rooms[n]["master"] is not None for n in names)
        wait_for(ready, timeout, f"all {len(names)} rooms connected and read")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def room_path(name, tail=""):
    return "/api/v1/rooms/" + name.replace(" ", "%20") + tail


def measure_idle(service, sims, seconds):
    """The CPU share by the scheduler's nanoseconds (utime+stime, in ticks of 10 ms, is kept for
    comparison) and the resident memory."""
    pids = [s.proc.pid for s in sims]
    start_wall = time.monotonic()
    start_ticks = cpu_seconds(service.proc.pid)
    start = sched([service.proc.pid]), sched(pids)
    time.sleep(seconds)
    wall = time.monotonic() - start_wall
    ticks = cpu_seconds(service.proc.pid) - start_ticks
    cpu = (sched([service.proc.pid])[0] - start[0][0]) / 1e9
    sims_cpu = (sched(pids)[0] - start[1][0]) / 1e9
    rss, hwm = memory_kib(service.proc.pid)
    return {"seconds": round(wall, 2), "cpu_percent": 100 * cpu / wall, "stat_cpu_percent": 100 * ticks / wall,
            "rss_mib": rss / 1024, "peak_rss_mib": hwm / 1024, "sims_cpu_percent": 100 * sims_cpu / wall,
            "sims_rss_mib": sum(memory_kib(p)[0] for p in pids) / 1024}


def measure_patch_to_wire(service, sim, room, count):
    """From the PATCH's send to its frame's arrival at the unit, by the unit's own monotonic stamp."""
    conn = service.connection()
    before = sched([service.proc.pid])
    delays, answers, slowest = [], [], []
    for i in range(count):
        value = 30 + i % 40  # never the value before: each PATCH sends its frame
        frame = f"CD,02,06,00,00,{value:02X}"
        mark = len(sim.lines)
        # Some spread between requests, so that they meet the keep-alive of the link at every phase.
        time.sleep(0.02 + (i * 7 % 11) / 200)
        service_before, sim_before = sched([service.proc.pid]), sched([sim.proc.pid])
        sent = time.monotonic()
        try:
            status, body = service.request("PATCH", room_path(room, "/settings"), {"master.music": value}, conn)
        except (http.client.HTTPException, OSError):
            conn = service.connection()
            status, body = service.request("PATCH", room_path(room, "/settings"), {"master.music": value},
                                           conn)
        answered = time.monotonic()
        service_after, sim_after = sched([service.proc.pid]), sched([sim.proc.pid])
        if status != 200:
            raise BenchError(f"PATCH master.music={value} answered {status}: {body}")
        found = wait_for(lambda: [f for f in sim.frames_after(mark, "<-") if f[2] == frame], 5,
                         f"the frame {frame} in the unit's log")
        delays.append(found[0][1] - sent)
        answers.append(answered - sent)
        # From the send to the answer: qrm460d's time on a CPU and waiting for one, the unit's wait for one.
        slowest.append((found[0][1] - sent, service_after[0] - service_before[0],
                        service_after[1] - service_before[1], sim_after[1] - sim_before[1]))
    conn.close()
    slowest = sorted(slowest, reverse=True)[:max(2, count // 100)]
    return {"count": count, "median_ms": 1000 * statistics.median(delays),
            "p99_ms": 1000 * percentile(delays, 99), "max_ms": 1000 * max(delays),
            "answer_median_ms": 1000 * statistics.median(answers),
            "service": waits(before, sched([service.proc.pid])),
            "slowest": [{"ms": 1000 * d, "service_cpu_ms": c / 1e6, "service_cpu_wait_ms": w / 1e6,
                         "unit_cpu_wait_ms": u / 1e6} for d, c, w, u in slowest]}


def timed_reads(service, rooms):
    """POST /read to each room at once; seconds from the first send to the last answer."""
    conns = [service.connection() for _ in rooms]
    barrier = threading.Barrier(len(rooms) + 1)
    sent, done, failures = {}, {}, []

    def read(i, room):
        barrier.wait()
        sent[i] = time.monotonic()
        try:
            status, body = service.request("POST", room_path(room, "/read"), None, conns[i])
            if status != 200:
                failures.append(f"{room}: {status} {body}")
        except (http.client.HTTPException, OSError) as e:
            failures.append(f"{room}: {e}")
        done[i] = time.monotonic()

    threads = [threading.Thread(target=read, args=(i, r)) for i, r in enumerate(rooms)]
    for t in threads:
        t.start()
    barrier.wait()
    for t in threads:
        t.join(120)
    for c in conns:
        c.close()
    if failures or len(done) != len(rooms):
        raise BenchError("a read of all settings failed: " + "; ".join(failures[:5]))
    return max(done.values()) - min(sent.values())


def frame_timing(sim, mark):
    """Per request of the logged unit from mark on: how late its answer left (beyond the unit's 7 byte-times)
    and how long after the answer the next request arrived (the service's turn, with both relays)."""
    late, turn = [], []
    entries = [(i, t, d, b) for d in ("<-", "->") for i, t, b in sim.frames_after(mark, d) if b != "FC"]
    entries.sort()
    for (_, t0, d0, _), (_, t1, d1, _) in zip(entries, entries[1:]):
        if d0 == "<-" and d1 == "->":
            late.append(t1 - t0 - 7 * BYTE_SECONDS)
        elif d0 == "->" and d1 == "<-":
            turn.append(t1 - t0)
    return late, turn


def measure_reads(service, sims, rooms, repeats):
    pids = [s.proc.pid for s in sims]
    one, every, cost = [], [], []
    late = {"one": [], "all": []}
    turn = {"one": [], "all": []}
    service_sched = {"one": [0, 0, 0], "all": [0, 0, 0]}
    sims_sched = {"one": [0, 0, 0], "all": [0, 0, 0]}

    def add(key, before, service_after, sims_after):
        for i in range(3):
            service_sched[key][i] += service_after[i] - before[0][i]
            sims_sched[key][i] += sims_after[i] - before[1][i]

    for _ in range(repeats):
        mark = len(sims[0].lines)
        before = sched([service.proc.pid]), sched(pids)
        one.append(timed_reads(service, rooms[:1]))
        add("one", before, sched([service.proc.pid]), sched(pids))
        a, b = frame_timing(sims[0], mark)
        late["one"] += a
        turn["one"] += b
        service.wait_ready(rooms, 30)
    for _ in range(repeats):
        mark = len(sims[0].lines)
        cpu, sims_cpu = cpu_seconds(service.proc.pid), sum(cpu_seconds(p) for p in pids)
        before = sched([service.proc.pid]), sched(pids)
        every.append(timed_reads(service, rooms))
        add("all", before, sched([service.proc.pid]), sched(pids))
        cost.append((cpu_seconds(service.proc.pid) - cpu, sum(cpu_seconds(p) for p in pids) - sims_cpu))
        a, b = frame_timing(sims[0], mark)
        late["all"] += a
        turn["all"] += b
        service.wait_ready(rooms, 30)
    result = {"one_s": statistics.median(one), "all_s": statistics.median(every), "units": len(rooms),
              "ratio": statistics.median(every) / statistics.median(one), "repeats": repeats,
              "all_service_cpu_percent": 100 * sum(c[0] for c in cost) / sum(every),
              "all_sims_cpu_percent": 100 * sum(c[1] for c in cost) / sum(every)}
    walls = {"one": sum(one), "all": sum(every)}
    for key in ("one", "all"):
        for who, counts in (("service", service_sched[key]), ("sims", sims_sched[key])):
            result[f"{key}_{who}_cpu_wait_per_run_ms"] = waits([0, 0, 0], counts)["cpu_wait_per_run_ms"]
        # The share of the read's time qrm460d was ready to run but had no CPU.
        result[f"{key}_service_cpu_wait_percent"] = 100 * service_sched[key][1] / 1e9 / walls[key]
        if late[key] and turn[key]:
            result[f"{key}_answer_late_median_ms"] = 1000 * statistics.median(late[key])
            result[f"{key}_turn_median_ms"] = 1000 * statistics.median(turn[key])
    return result


class EventClients:
    """Many WebSocket clients of /api/v1/events, read by one thread through select."""

    def __init__(self, service, count, rooms):
        url = f"ws://127.0.0.1:{service.port}/api/v1/events"
        self.sockets = [websocket.create_connection(url, timeout=10) for _ in range(count)]
        self.selector = selectors.DefaultSelector()
        for i, ws in enumerate(self.sockets):
            self.selector.register(ws.sock, selectors.EVENT_READ, i)
        # Each client is greeted, then told of every room.
        for ws in self.sockets:
            seen = 0
            while seen < rooms:
                message = json.loads(ws.recv())
                seen += message.get("type") == "room"

    def receive_until(self, matches, timeout):
        """Reads every client until each has a message that matches; the time each received it."""
        got = {}
        deadline = time.monotonic() + timeout
        while len(got) < len(self.sockets):
            left = deadline - time.monotonic()
            if left <= 0:
                raise BenchError(f"only {len(got)} of {len(self.sockets)} event clients got the change")
            ready = self.selector.select(left)
            now = time.monotonic()
            for key, _ in ready:
                message = json.loads(self.sockets[key.data].recv())
                if key.data not in got and matches(message):
                    got[key.data] = now
        return got

    def close(self):
        for ws in self.sockets:
            ws.close()
        self.selector.close()


def measure_fanout(service, sim, room, clients, rounds, units):
    events = EventClients(service, clients, units)
    before = sched([service.proc.pid])
    delays, after_ack = [], []
    try:
        for r in range(rounds):
            value = 10 + r % 30
            frame = f"CD,02,06,00,02,{value:02X}"
            mark = len(sim.lines)
            sent = {}
            outcome = []

            def patch(v=value, s=sent, o=outcome):
                conn = service.connection()  # connected first: the time counts from the request
                s["t"] = time.monotonic()
                o.append(service.request("PATCH", room_path(room, "/settings"), {"master.echo": v}, conn))
                conn.close()

            def changed(m, v=value):
                return (m.get("type") == "settings" and m.get("room") == room
                        and m["settings"].get("master.echo", {}).get("value") == v)

            sender = threading.Thread(target=patch)
            sender.start()
            got = events.receive_until(changed, 10)
            sender.join(10)
            if not outcome or outcome[0][0] != 200:
                raise BenchError(f"PATCH master.echo={value} failed: {outcome}")
            # The unit's acknowledgement: the first answer logged after the frame arrived. Its log is read
            # by a thread of ours, which may not have got that far yet.
            requests = wait_for(lambda: [f for f in sim.frames_after(mark, "<-") if f[2] == frame], 5,
                                f"the frame {frame} in the unit's log")
            acks = wait_for(lambda: [f for f in sim.frames_after(requests[0][0], "->") if f[2] == "33"], 5,
                            "the unit's answer to it in its log")
            for t in got.values():
                delays.append(t - sent["t"])
                after_ack.append(t - acks[0][1])
            time.sleep(0.1)
    finally:
        events.close()
    result = {"clients": clients, "rounds": rounds, "median_ms": 1000 * statistics.median(delays),
              "p99_ms": 1000 * percentile(delays, 99), "max_ms": 1000 * max(delays),
              "service": waits(before, sched([service.proc.pid]))}
    result["after_ack_p99_ms"] = 1000 * percentile(after_ack, 99)
    return result


def load_average():
    with open("/proc/loadavg", encoding="ascii") as f:
        return " ".join(f.read().split()[:3])


def find_program(explicit, variable, names):
    if explicit:
        return explicit
    if os.environ.get(variable):
        return os.environ[variable]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for name in names:
        path = os.path.join(root, "build", name)
        if os.access(path, os.X_OK):
            return path
    raise BenchError(f"{names[-1]} not found: build it, or give its path in {variable}")


def print_table(results):
    idle, patch, reads, fan = (results[k] for k in ("idle", "patch_to_wire", "reads", "fanout"))

    def verdict(value, target):
        return "ok" if value <= target else "MISSED"

    units = reads["units"]
    rows = [
        ("idle CPU of qrm460d (% of a core)", f"{idle['cpu_percent']:.2f}", "<= 1",
         verdict(idle["cpu_percent"], TARGETS["idle_cpu_percent"])),
        ("resident memory of qrm460d, idle / peak (MiB)", f"{idle['rss_mib']:.1f} / {idle['peak_rss_mib']:.1f}",
         "<= 150", verdict(max(idle["rss_mib"], idle["peak_rss_mib"]), TARGETS["rss_mib"])),
        ("PATCH -> its frame at the unit, median (ms) *", f"{patch['median_ms']:.2f}", "", ""),
        ("PATCH -> its frame at the unit, p99 (ms) *", f"{patch['p99_ms']:.2f}", "<= 20",
         verdict(patch["p99_ms"], TARGETS["patch_to_wire_p99_ms"])),
        ("read of all settings, one room (s)", f"{reads['one_s']:.2f}", "", ""),
        (f"read of all settings, {units} rooms at once (s)", f"{reads['all_s']:.2f}", "", ""),
        (f"{units} rooms / one room", f"{reads['ratio']:.2f}", "<= 1.3",
         verdict(reads["ratio"], TARGETS["read_ratio"])),
        (f"PATCH -> event at {fan['clients']} clients, p99 (ms)", f"{fan['p99_ms']:.2f}", "<= 50",
         verdict(fan["p99_ms"], TARGETS["fanout_p99_ms"])),
    ]
    notes = [
        ("unit's answer -> event at the clients, p99 (ms)", f"{fan['after_ack_p99_ms']:.2f}"),
        ("the simulator's own CPU while idle (% of a core)", f"{idle['sims_cpu_percent']:.2f}"),
        ("the simulator's resident memory (MiB)", f"{idle['sims_rss_mib']:.0f}"),
        (f"CPU during the {units}-room read: qrm460d / the simulator (%)",
         f"{reads['all_service_cpu_percent']:.0f} / {reads['all_sims_cpu_percent']:.0f}"),
    ]
    if "all_turn_median_ms" in reads and "one_turn_median_ms" in reads:
        notes += [
            ("per frame, answer late beyond 7.29 ms: alone / all (ms)",
             f"{reads['one_answer_late_median_ms']:.2f} / {reads['all_answer_late_median_ms']:.2f}"),
            ("per frame, answer -> next request: alone / all (ms)",
             f"{reads['one_turn_median_ms']:.2f} / {reads['all_turn_median_ms']:.2f}"),
        ]
    notes += [
        ("qrm460d's wait for a CPU per run: PATCHes / fan-out (ms)",
         f"{patch['service']['cpu_wait_per_run_ms']:.3f} / {fan['service']['cpu_wait_per_run_ms']:.3f}"),
        ("the same, one-room read / all-room read (ms)",
         f"{reads['one_service_cpu_wait_per_run_ms']:.3f} / {reads['all_service_cpu_wait_per_run_ms']:.3f}"),
        ("qrm460d ready but without a CPU, one / all-room read (%)",
         f"{reads['one_service_cpu_wait_percent']:.0f} / {reads['all_service_cpu_wait_percent']:.0f}"),
        ("the simulator's wait per run, one / all-room read (ms)",
         f"{reads['one_sims_cpu_wait_per_run_ms']:.3f} / {reads['all_sims_cpu_wait_per_run_ms']:.3f}"),
        ("slowest PATCHes, ms (qrm460d on a CPU / waiting for one; the unit waiting)",
         ", ".join(f"{x['ms']:.0f} ({x['service_cpu_ms']:.1f}/{x['service_cpu_wait_ms']:.1f}; "
                   f"{x['unit_cpu_wait_ms']:.1f})" for x in patch["slowest"])),
    ]
    width = max(len(r[0]) for r in rows + notes)
    print(f"qrm460d with {results['units']} simulated units on {os.cpu_count()} cores; load average before "
          f"{results['load_before']}, after {results['load_after']}")
    print(f"{'measure':<{width}}  {'value':>13}  {'target':>7}")
    for name, value, target, mark in rows:
        print(f"{name:<{width}}  {value:>13}  {target:>7}  {mark}".rstrip())
    for name, value in notes:
        print(f"{name:<{width}}  {value:>13}")
    print(f"* the simulator on TCP takes a request's bytes at once (no {results['frame_wire_ms']:.2f} ms of a "
          "6-byte frame at 9600 baud), so these figures are beyond the wire time already")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--units", type=int, default=64, help="simulated units, one a room (default 64)")
    parser.add_argument("--patches", type=int, default=200, help="PATCHes timed to the wire (default 200)")
    parser.add_argument("--clients", type=int, default=50, help="WebSocket event clients (default 50)")
    parser.add_argument("--rounds", type=int, default=20, help="changes fanned out to them (default 20)")
    parser.add_argument("--idle-seconds", type=float, default=20, help="idle measure (default 20)")
    parser.add_argument("--quick", action="store_true", help="few of everything: checks that it works")
    parser.add_argument("--json", metavar="FILE", help="write the figures to FILE as JSON")
    parser.add_argument("--qrm460d", help="the service's program (default $QRM460D, else build/)")
    parser.add_argument("--sim", help="the simulator's program (default $QRM460_SIM, else build/)")
    args = parser.parse_args()
    if args.quick:
        args.patches = min(args.patches, 20)
        args.rounds = min(args.rounds, 3)
        args.clients = min(args.clients, 5)
        args.idle_seconds = min(args.idle_seconds, 2)
    if args.units < 1 or args.patches < 1 or args.clients < 1 or args.rounds < 1:
        parser.error("--units, --patches, --clients and --rounds need 1 or more")

    daemon = find_program(args.qrm460d, "QRM460D", ["service/qrm460d", "bin/qrm460d"])
    sim_program = find_program(args.sim, "QRM460_SIM", ["sim/qrm460-sim", "bin/qrm460-sim"])
    names = [f"Room {i + 1}" for i in range(args.units)]
    results = {"units": args.units, "load_before": load_average(),
               "frame_wire_ms": 1000 * FRAME_BYTES * BYTE_SECONDS}
    sims, service = [], None
    with tempfile.TemporaryDirectory(prefix="qrm460-bench-") as folder:
        try:
            # One process for every unit, as a venue's worth of simulators would otherwise take the CPU the
            # service is measured on; sims[0] is that process, its log that of unit 1.
            sims = [Simulator(sim_program, folder, args.units)]
            sims[0].wait_started()
            started = time.monotonic()
            service = Service(daemon, folder, list(zip(names, sims[0].addresses)))
            service.wait_ready(names, 60 + args.units)
            results["connect_and_read_s"] = time.monotonic() - started
            time.sleep(2 if args.quick else 5)  # settle: the last reads' events, the first keep-alives

            results["idle"] = measure_idle(service, sims, args.idle_seconds)
            results["patch_to_wire"] = measure_patch_to_wire(service, sims[0], names[0], args.patches)
            results["reads"] = measure_reads(service, sims, names, 1 if args.quick else 3)
            service.wait_ready(names, 30)
            results["fanout"] = measure_fanout(service, sims[0], names[0], args.clients, args.rounds,
                                               args.units)
            results["idle"]["peak_rss_mib"] = memory_kib(service.proc.pid)[1] / 1024
            if service.proc.poll() is not None:
                raise BenchError(f"qrm460d stopped with {service.proc.returncode}")
        except (BenchError, OSError, http.client.HTTPException, websocket.WebSocketException) as e:
            print(f"service_bench: {e}", file=sys.stderr)
            if service:
                print("\n".join(service.journal[-20:]), file=sys.stderr)
            return 1
        finally:
            if service:
                service.stop()
            for s in sims:
                s.stop()
    results["load_after"] = load_average()
    results["targets"] = TARGETS
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=2)
            f.write("\n")
    print_table(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
