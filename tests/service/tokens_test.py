#!/usr/bin/env python3
"""qrm460d's tokens: the file read again on SIGHUP, and the warning of tokens sent in clear text.

Run by CTest with the program's path in QRM460D. The network-address case runs inside a network namespace
the test makes itself (unshare), with an address of its own there.
"""

import http.client
import json
import os
import re
import signal
import shutil
import ssl
import subprocess
import sys
import tempfile
import unittest

import websocket  # Debian's python3-websocket

QRM460D = os.environ.get("QRM460D", "build/bin/qrm460d")
ENV = dict(os.environ, LANG="C.UTF-8", LANGUAGE="en", LC_ALL="C.UTF-8")
NAMESPACE_ADDRESS = "10.77.0.1"


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import service_test as st  # noqa: E402  (the daemon fixture)

wait_for = st.wait_for


def add_token(path, role):
    run = subprocess.run([QRM460D, "--add-token", role, "--tokens", path], env=ENV, capture_output=True,
                         text=True, check=True)
    return run.stdout.strip()


class Daemon(st.Daemon):
    """qrm460d with no rooms, its journal kept as it comes."""

    def __init__(self, folder, tokens, listen="127.0.0.1:0", extra=()):
        super().__init__([], folder, extra=extra, tokens=tokens, listen=listen)

    def said(self, pattern):
        return any(re.search(pattern, line) for line in list(self.journal))

    def request(self, path, token, host="127.0.0.1", tls=False):
        if tls:
            conn = http.client.HTTPSConnection(host, self.port, timeout=10,
                                               context=ssl._create_unverified_context())
        else:
            conn = http.client.HTTPConnection(host, self.port, timeout=10)
        conn.request("GET", path, headers={"Authorization": f"Bearer {token}"})
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response.status, (json.loads(body) if body else None)

    def events(self, token):
        ws = websocket.create_connection(f"ws://127.0.0.1:{self.port}/api/v1/events", timeout=10,
                                         origin=f"http://127.0.0.1:{self.port}")
        ws.send(json.dumps({"token": token}))
        hello = json.loads(ws.recv())
        assert hello["type"] == "hello", hello
        return ws



def pong(ws, payload):
    """Pings and waits for the pong, skipping events: the session is still open."""
    ws.ping(payload)
    while True:
        opcode, data = ws.recv_data(control_frame=True)
        if opcode == websocket.ABNF.OPCODE_PONG:
            return data


def close_code(ws):
    """The code of the close frame the service sends next, skipping events."""
    while True:
        opcode, data = ws.recv_data(control_frame=True)
        if opcode == websocket.ABNF.OPCODE_CLOSE:
            return int.from_bytes(data[:2], "big")


class TokensTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.tokens = os.path.join(self.tmp.name, "tokens.conf")

    def daemon(self, **kw):
        d = Daemon(self.tmp.name, self.tokens, **kw)
        self.addCleanup(d.stop)
        return d

    def test_sighup_reads_the_tokens_again_and_ends_the_sessions_of_withdrawn_ones(self):
        staff = add_token(self.tokens, "staff")
        technician = add_token(self.tokens, "technician")
        d = self.daemon()
        staff_events = d.events(staff)
        technician_events = d.events(technician)
        status, who = d.request("/api/v1/whoami", staff)
        self.assertEqual((status, who["role"], who["cleartext"]), (200, "staff", False))

        # The staff line is taken out; the file keeps its mode.
        with open(self.tokens, encoding="utf-8") as f:
            kept = [line for line in f if not line.startswith("staff ")]
        with open(self.tokens, "w", encoding="utf-8") as f:
            f.writelines(kept)
        d.proc.send_signal(signal.SIGHUP)
        self.assertEqual(close_code(staff_events), 4401)
        wait_for(lambda: d.said(r"tokens file .* was read again.*: 1$"), what="the journal line of the reload")
        self.assertEqual(d.request("/api/v1/whoami", staff)[0], 401)
        self.assertEqual(d.request("/api/v1/whoami", technician)[0], 200)
        self.assertEqual(pong(technician_events, b"still"), b"still")

        # A file others may read changes nothing, and the journal says why.
        os.chmod(self.tokens, 0o644)
        d.proc.send_signal(signal.SIGHUP)
        wait_for(lambda: d.said(r"tokens file .* was not read again: .*0644"), what="the refusal in the journal")
        self.assertEqual(d.request("/api/v1/whoami", technician)[0], 200)
        self.assertEqual(pong(technician_events, b"again"), b"again")

        # A token added while the service runs works after the next SIGHUP.
        os.chmod(self.tokens, 0o600)
        added = add_token(self.tokens, "staff")
        self.assertEqual(d.request("/api/v1/whoami", added)[0], 401)
        d.proc.send_signal(signal.SIGHUP)
        wait_for(lambda: d.request("/api/v1/whoami", added)[0] == 200, what="the added token accepted")
        technician_events.close()
        staff_events.close()

    def test_a_network_address_without_tls_warns_and_whoami_says_cleartext(self):
        missing = [tool for tool in ("unshare", "ip", "openssl") if not shutil.which(tool)]
        if missing:
            why = "needs %s (Debian packages util-linux, iproute2, openssl)" % ", ".join(missing)
            # In CI (CI set) a missing tool is a fault of the machine: the case fails instead of skipping.
            if os.environ.get("CI"):
                self.fail(why)
            self.skipTest(why)
        token = add_token(self.tokens, "technician")
        cert = os.path.join(self.tmp.name, "cert.pem")
        key = os.path.join(self.tmp.name, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-subj", "/CN=qrm460d test", "-days", "1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        run = subprocess.run(["unshare", "-Urn", sys.executable, os.path.abspath(__file__), "--in-namespace",
                              self.tmp.name, self.tokens, token, cert, key],
                             env=ENV, capture_output=True, text=True, timeout=120)
        if run.returncode == 77:
            self.skipTest("no network namespace here: " + run.stderr.strip())
        self.assertEqual(run.returncode, 0, run.stderr)
        seen = json.loads(run.stdout)
        self.assertTrue(seen["plain"]["warned"], seen["plain"]["journal"])
        self.assertIn("0.0.0.0", seen["plain"]["warning"])
        self.assertEqual(seen["plain"]["network"], True)
        self.assertEqual(seen["plain"]["loopback"], False)
        self.assertFalse(seen["tls"]["warned"], seen["tls"]["journal"])
        self.assertEqual(seen["tls"]["network"], False)


def in_namespace(folder, tokens, token, cert, key):
    """Inside a network namespace of its own: serves its own address, and says what whoami told."""
    up = subprocess.run(["sh", "-c", f"ip link set lo up && ip addr add {NAMESPACE_ADDRESS}/32 dev lo"],
                        capture_output=True, text=True)
    if up.returncode != 0:
        sys.stderr.write(up.stderr)
        return 77
    seen = {}
    # Each journal is looked at once its daemon stopped: then it is whole.
    plain = Daemon(folder, tokens, listen="0.0.0.0:0")
    try:
        network = plain.request("/api/v1/whoami", token, host=NAMESPACE_ADDRESS)[1]["cleartext"]
        loopback = plain.request("/api/v1/whoami", token)[1]["cleartext"]
    finally:
        plain.stop()
    warning = [line for line in plain.journal if "without TLS" in line]
    seen["plain"] = {"warned": bool(warning), "warning": warning[0] if warning else "",
                     "journal": "".join(plain.journal), "network": network, "loopback": loopback}
    secure = Daemon(folder, tokens, listen=f"{NAMESPACE_ADDRESS}:0", extra=["--cert", cert, "--key", key])
    try:
        network = secure.request("/api/v1/whoami", token, host=NAMESPACE_ADDRESS, tls=True)[1]["cleartext"]
    finally:
        secure.stop()
    seen["tls"] = {"warned": secure.said("without TLS"), "journal": "".join(secure.journal), "network": network}
    print(json.dumps(seen))
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--in-namespace":
        sys.exit(in_namespace(*sys.argv[2:7]))
    unittest.main()
