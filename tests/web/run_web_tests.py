#!/usr/bin/python3
"""The web panel's browser tests against the real service: simulated units on TCP, qrm460d with a tokens
file on a free loopback port, then web_panel_test.py (and, with --measure, measure.py) against them.

Run by CTest with the programs' paths in QRM460D and QRM460_SIM. Exits 77 (CTest's skip) when Chromium,
chromedriver or Selenium is missing; with CI set in the environment (as .ci/run sets it) that fails instead.

  QRM460D=build/service/qrm460d QRM460_SIM=build/bin/qrm460-sim tests/web/run_web_tests.py \\
      [--screenshots docs] [--measure] [--only NAME,...]
"""

import argparse
import json
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting import wait_for as _wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
QRM460D = os.environ.get('QRM460D', 'build/service/qrm460d')
SIM = os.environ.get('QRM460_SIM', 'build/bin/qrm460-sim')
ENV = dict(os.environ, LANG='C.UTF-8', LANGUAGE='en', LC_ALL='C.UTF-8')
SKIP = 77
# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer write when they find a fault.
SANITIZER_REPORT = re.compile(r'ERROR: (Address|Leak)Sanitizer|runtime error: |SUMMARY: UndefinedBehaviorSanitizer')
# The first room takes most tests; the second is lost and back; the third has a name that needs encoding.
ROOMS = ['Room 1', 'Room 2', '大厅 3']
# A room added to the rooms file while the page is open, on a port where no unit answers.
ADDED = 'Room 4'


def missing_browser():
    chromium = os.environ.get('CHROMIUM') or shutil.which('chromium')
    driver = os.environ.get('CHROMEDRIVER') or shutil.which('chromedriver')
    if not chromium or not os.access(chromium, os.X_OK):
        return 'no chromium'
    if not driver or not os.access(driver, os.X_OK):
        return 'no chromedriver'
    try:
        import selenium  # noqa: F401
    except ImportError:
        return 'no python3-selenium'
    return None


def wait_for(predicate, timeout, what):
    return _wait_for(predicate, timeout, what, RuntimeError)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def free_ports(count):
    # The raw ports of the rooms follow the first one: every one of them free for the rooms there are.
    for _ in range(50):
        first = free_port()
        sockets = []
        try:
            for i in range(count):
                s = socket.socket()
                sockets.append(s)
                s.bind(('127.0.0.1', first + i))
            return first
        except OSError:
            continue
        finally:
            for s in sockets:
                s.close()
    raise RuntimeError('no %d free ports in a row' % count)


def first_line(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.readline()
    except FileNotFoundError:
        return ''


class Setup:
    """The processes of one run, each started through a shell line so that a test can stop and start it again
    with the same line (its pid in a file beside its log)."""

    def __init__(self, folder):
        self.folder = folder
        self.pidfiles = []
        self.logs = []  # every program's output, for the sanitizers' reports

    def path(self, name):
        return os.path.join(self.folder, name)

    def start_line(self, argv, log, pidfile, append=False):
        if log not in self.logs:
            self.logs.append(log)
        redirect = '>>' if append else '>'
        return '%s %s %s 2>&1 < /dev/null & echo $! > %s' % (
            ' '.join(shlex.quote(a) for a in argv), redirect, shlex.quote(log), shlex.quote(pidfile))

    @staticmethod
    def stop_line(pidfile):
        # Waits until the process is gone, so that its port is free for the next start.
        p = shlex.quote(pidfile)
        return ('pid=$(cat %s); kill "$pid" 2>/dev/null; '
                'for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.05; done; '
                'kill -9 "$pid"' % p)

    def run(self, line, pidfile):
        subprocess.run(line, shell=True, check=True, env=ENV)
        if pidfile not in self.pidfiles:
            self.pidfiles.append(pidfile)

    def sim(self, index):
        log, pidfile = self.path('sim%d.log' % index), self.path('sim%d.pid' % index)
        self.run(self.start_line([SIM, '--tcp', '0', '--log'], log, pidfile), pidfile)
        line = wait_for(lambda: first_line(log) if re.search(r'tcp://127\.0\.0\.1:\d+', first_line(log)) else '',
                        10, 'simulated unit %d to listen' % index)
        port = int(re.search(r'tcp://127\.0\.0\.1:(\d+)', line).group(1))
        again = self.start_line([SIM, '--tcp', str(port), '--log'], log, pidfile, append=True)
        signal_line = lambda sig: 'kill -%s "$(cat %s)"' % (sig, shlex.quote(pidfile))
        # The unit started again on its port, to fall silent after {frames} request frames (left for the test).
        silent = '(%s); %s' % (self.stop_line(pidfile), self.start_line(
            [SIM, '--tcp', str(port), '--log', '--silent-after', 'FRAMES'], log, pidfile, append=True).replace('FRAMES', '{frames}'))
        return {'port': port, 'log': log, 'stop': self.stop_line(pidfile), 'start': again, 'silent': silent,
                'pause': signal_line('STOP'), 'resume': signal_line('CONT')}

    def add_token(self, tokens, role):
        run = subprocess.run([QRM460D, '--add-token', role, '--tokens', tokens], env=ENV, capture_output=True,
                             text=True, timeout=10, check=True)
        return run.stdout.strip().splitlines()[-1]

    def daemon(self, rooms_file, tokens, port, raw_port):
        log, pidfile = self.path('qrm460d.log'), self.path('qrm460d.pid')
        argv = [QRM460D, '--rooms', rooms_file, '--tokens', tokens, '--listen', '127.0.0.1:%d' % port,
                '--passthrough', str(raw_port)]
        start = self.start_line(argv, log, pidfile, append=True)
        self.run(start, pidfile)
        # The rooms file put in place from a copy, then read again (SIGHUP).
        reread = lambda copy: 'cp %s %s && kill -HUP "$(cat %s)"' % (
            shlex.quote(copy), shlex.quote(rooms_file), shlex.quote(pidfile))
        return {'log': log, 'stop': self.stop_line(pidfile), 'start': start, 'reread': reread}

    def sanitizer_reports(self):
        """The sanitizers' reports in the programs' logs: the sanitized build's pass judges the service and the
        simulators as it judges the test binaries (their exit codes are the shell's, so the logs tell)."""
        reports = []
        for log in self.logs:
            try:
                with open(log, encoding='utf-8', errors='replace') as f:
                    lines = f.readlines()
            except FileNotFoundError:
                continue
            hits = [i for i, line in enumerate(lines) if SANITIZER_REPORT.search(line)]
            if hits:
                reports.append('%s:\n%s' % (os.path.basename(log), ''.join(lines[hits[0]:hits[0] + 40])))
        return reports

    def cleanup(self):
        for pidfile in self.pidfiles:
            try:
                with open(pidfile) as f:
                    pid = int(f.read().strip())
                os.kill(pid, signal.SIGTERM)
            except (OSError, ValueError):
                continue
        for pidfile in self.pidfiles:
            try:
                with open(pidfile) as f:
                    pid = int(f.read().strip())
                for _ in range(100):
                    os.kill(pid, 0)
                    time.sleep(0.05)
                os.kill(pid, signal.SIGKILL)
            except (OSError, ValueError):
                continue


def rooms_ready(url, token):
    request = urllib.request.Request(url + '/api/v1/rooms', headers={'Authorization': 'Bearer ' + token})
    try:
        with urllib.request.urlopen(request, timeout=5) as r:
            rooms = json.loads(r.read())
    except (urllib.error.URLError, OSError, ValueError):
        return False
    return len(rooms) == len(ROOMS) and all(r['state'] == 'connected' and r['master'] is not None for r in rooms)


def raw_ports(log):
    # The journal's map of the rooms' raw ports: "raw ports on 127.0.0.1: Room 1 → 4001, Room 2 → 4002".
    try:
        with open(log, encoding='utf-8', errors='replace') as f:
            lines = [l for l in f if 'raw ports on 127.0.0.1: ' in l]
    except FileNotFoundError:
        return {}
    if not lines:
        return {}
    listed = lines[-1].split('raw ports on 127.0.0.1: ', 1)[1].strip()
    return {room: int(port) for room, _, port in (entry.rpartition(' → ') for entry in listed.split(', ')) if room}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--screenshots', default=os.environ.get('QRM_WEB_SCREENSHOTS', ''),
                   help='folder for the screenshots of the rooms and a room')
    p.add_argument('--only', default='', help="passed to web_panel_test.py's --only")
    p.add_argument('--measure', action='store_true', help='run measure.py after the tests')
    p.add_argument('--no-tests', action='store_true', help='start everything, run no browser test')
    p.add_argument('--keep', action='store_true', help='leave the service running until Ctrl-C')
    args = p.parse_args()

    why = missing_browser()
    if why:
        # In CI a browser test that cannot start is a fault of the machine, not a pass.
        print('%s: %s (scripts/deps installs chromium, chromium-driver, python3-selenium)'
              % ('FAIL (CI is set)' if os.environ.get('CI') else 'SKIP', why))
        return 1 if os.environ.get('CI') else SKIP
    for program in (QRM460D, SIM):
        if not os.access(program, os.X_OK):
            print('%s is not built; build qrm460d and qrm460-sim, or set QRM460D and QRM460_SIM' % program)
            return 2

    # Ended by CTest's timeout or by hand, the run still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGINT, signal.default_int_handler)
    folder = tempfile.mkdtemp(prefix='qrm460-web-')
    setup = Setup(folder)
    try:
        sims = [setup.sim(i + 1) for i in range(len(ROOMS))]
        rooms_file, as_started, one_more = setup.path('rooms.conf'), setup.path('rooms-0.conf'), setup.path('rooms-1.conf')
        one_less = setup.path('rooms-2.conf')
        lines = ['tcp://127.0.0.1:%d %s\n' % (sim['port'], name) for name, sim in zip(ROOMS, sims)]
        for path, listed in ((rooms_file, lines), (as_started, lines),
                             (one_more, lines + ['tcp://127.0.0.1:%d %s\n' % (free_port(), ADDED)]),
                             (one_less, [lines[0]] + lines[2:])):
            with open(path, 'w', encoding='utf-8') as f:
                f.writelines(listed)
        tokens = setup.path('tokens.conf')
        staff = setup.add_token(tokens, 'staff')
        technician = setup.add_token(tokens, 'technician')
        port = free_port()
        daemon = setup.daemon(rooms_file, tokens, port, free_ports(len(ROOMS) + 1))
        url = 'http://127.0.0.1:%d' % port
        started = time.monotonic()
        wait_for(lambda: rooms_ready(url, technician), 30, 'every room connected and read')
        raw = wait_for(lambda: raw_ports(daemon['log']), 10, "the journal's map of the raw ports")
        print('service on %s, %d rooms read in %.1f s' % (url, len(ROOMS), time.monotonic() - started))
        # The pictured room as a room in use looks: its presets chosen, the music up.
        picture = {'select.music': 'MUSIC2', 'select.mic': 'MIC1', 'select.echo': 'KTV1', 'master.music': 46,
                   'master.mic': 52, 'input': 'BGM'}
        patched = urllib.request.Request(url + '/api/v1/rooms/' + urllib.parse.quote(ROOMS[2], safe='') + '/settings',
                                         data=json.dumps(picture).encode(), method='PATCH',
                                         headers={'Authorization': 'Bearer ' + technician,
                                                  'Content-Type': 'application/json'})
        with urllib.request.urlopen(patched, timeout=30) as r:
            assert r.status == 200, r.status
        sys.stdout.flush()
        rc = 0
        if not args.no_tests:
            # The lost room's commands stop and start its unit on the same port; the service's, the service.
            command = [sys.executable, os.path.join(HERE, 'web_panel_test.py'), '--url', url,
                       '--room', ROOMS[0], '--other-room', ROOMS[1], '--picture-room', ROOMS[2],
                       '--sim-log', '%s=%s' % (ROOMS[0], sims[0]['log']),
                       '--lose-cmd', sims[1]['stop'], '--restore-cmd', sims[1]['start'],
                       '--pause-unit-cmd', sims[1]['pause'], '--resume-unit-cmd', sims[1]['resume'],
                       '--stop-service-cmd', daemon['stop'], '--start-service-cmd', daemon['start'],
                       '--add-room-cmd', daemon['reread'](one_more), '--added-room', ADDED,
                       '--remove-room-cmd', daemon['reread'](as_started),
                       '--drop-other-room-cmd', daemon['reread'](one_less), '--restore-rooms-cmd', daemon['reread'](as_started),
                       '--silence-unit-cmd', sims[1]['silent'],
                       '--qrm460d', os.path.abspath(QRM460D), '--sim', os.path.abspath(SIM), '--tokens-file', tokens,
                       '--raw-port', '%s=%d' % (ROOMS[0], raw[ROOMS[0]]), '--raw-port', '%s=%d' % (ROOMS[2], raw[ROOMS[2]]),
                       # A token may start with '-': given with '=', it is never read as an option.
                       '--staff-token=' + staff, '--technician-token=' + technician]
            if args.screenshots:
                command += ['--screenshots', args.screenshots]
            if args.only:
                command += ['--only', args.only]
            rc = subprocess.run(command, env=ENV).returncode
            wait_for(lambda: rooms_ready(url, technician), 30, 'every room connected and read again')
        if args.measure:
            measured = subprocess.run([sys.executable, os.path.join(HERE, 'measure.py'), '--url', url,
                                       '--room', ROOMS[0], '--token', technician, '--sim-log', sims[0]['log']],
                                      env=ENV).returncode
            rc = rc or measured
        if args.keep:
            print('staff token %s\ntechnician token %s\nfolder %s\nCtrl-C ends' % (staff, technician, folder))
            sys.stdout.flush()
            try:
                signal.pause()
            except KeyboardInterrupt:
                pass
        if rc:
            with open(daemon['log'], encoding='utf-8', errors='replace') as f:
                print("the service's journal:\n" + f.read()[-4000:])
        return rc
    finally:
        setup.cleanup()
        reports = setup.sanitizer_reports()
        shutil.rmtree(folder, ignore_errors=True)
        if reports:
            print('FAIL: a sanitizer reported a fault of a program the tests ran:\n' + '\n'.join(reports))
            return 1  # whatever the tests said  # noqa: B012


if __name__ == '__main__':
    sys.exit(main())
