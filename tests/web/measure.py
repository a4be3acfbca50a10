#!/usr/bin/python3
"""Measures the web panel in headless Chromium against a running qrm460d: the first load's transfer, the time
from navigation to a usable room page, and the time from a slider's key press to its frame at the unit.

  tests/web/measure.py --url http://127.0.0.1:8460 --room "Room 1" [--sim-log /tmp/sim1.log] [--token T]

The frame times need the room's simulated unit started with --log (its lines carry the time of day the frame
arrived). A unit reached over TCP gets a frame's bytes as soon as they are sent: no 9600-baud line lies on
the way in, so the time from the key to the logged frame is all of it time beyond the wire time, and nothing
is taken off. The first load counts the page's files and the API answers the first room page needs, each as
decoded (uncompressed). Prints a table and, with --json, the figures as JSON.
"""

import argparse
import datetime
import json
import os
import statistics
import sys
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

def browser(args):
    o = Options()
    o.add_argument('--headless=new')
    o.add_argument('--no-sandbox')
    o.add_argument('--disable-dev-shm-usage')
    d = webdriver.Chrome(options=o, service=Service(args.chromedriver)) if args.chromedriver else webdriver.Chrome(options=o)
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {'width': 360, 'height': 640, 'deviceScaleFactor': 1, 'mobile': True})
    d.execute_cdp_cmd('Network.enable', {})
    d.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
    return d


def load(d, url, token):
    d.get(url + '/api/v1/whoami')  # the origin, for localStorage, without loading the page
    d.execute_script('localStorage.clear(); if (arguments[0]) localStorage.setItem("qrm460.token", arguments[0])', token)
    d.get('about:blank')


def first_load(d, args):
    load(d, args.url, args.token)
    d.get(args.url + '/#/room/' + urllib.parse.quote(args.room, safe=''))
    WebDriverWait(d, 10, 0.01).until(lambda _: d.execute_script('return performance.getEntriesByName("room-usable").length'))
    return d.execute_script('''
      const nav = performance.getEntriesByType('navigation')[0];
      const files = [nav, ...performance.getEntriesByType('resource')];
      return {
        files: files.map((e) => [new URL(e.name).pathname, e.decodedBodySize, e.transferSize]),
        usable: performance.getEntriesByName('room-usable')[0].startTime,
        loaded: nav.loadEventEnd,
      };''')


def parse_log_time(line):
    stamp = line.split()[0]
    t = datetime.datetime.strptime(stamp, '%H:%M:%S.%f').time()
    now = datetime.datetime.now()
    return datetime.datetime.combine(now.date(), t).timestamp() * 1000


def key_to_frame(d, args, presses):
    slider = d.find_element(By.CSS_SELECTOR, '[data-setting="master.music"]')
    d.execute_script('arguments[0].scrollIntoView({block: "center"})', slider)
    d.execute_script('''
      window.__sent = [];
      const real = window.fetch;
      window.fetch = (url, init) => { if (init && init.method === 'PATCH') window.__sent.push(performance.now()); return real(url, init); };
      window.__keys = [];
      arguments[0].addEventListener('keydown', (e) => window.__keys.push([Date.now(), e.timeStamp]), true);''', slider)
    results = []
    for i in range(presses):
        lo, hi = int(slider.get_attribute('min')), int(slider.get_attribute('max'))
        value = int(slider.get_attribute('value'))
        key, after = (Keys.ARROW_RIGHT, value + 1) if value < hi and (i % 2 == 0 or value == lo) else (Keys.ARROW_LEFT, value - 1)
        size = os.path.getsize(args.sim_log) if args.sim_log else 0
        slider.send_keys(key)
        WebDriverWait(d, 5, 0.005).until(lambda _: d.execute_script('return window.__sent.length') == i + 1)
        wall, stamp = d.execute_script('return window.__keys[window.__keys.length - 1]')
        sent = d.execute_script('return window.__sent[window.__sent.length - 1]')
        row = {'dispatch_ms': sent - stamp}
        if args.sim_log:
            frame = 'CD,02,06,00,00,%02X' % after
            deadline = time.monotonic() + 5
            line = None
            while line is None and time.monotonic() < deadline:
                with open(args.sim_log) as f:
                    f.seek(size)
                    line = next((l for l in f if frame in l.upper().replace(' ', ',')), None)
                if line is None:
                    time.sleep(0.005)
            if line:
                row['frame_ms'] = parse_log_time(line) - wall
        results.append(row)
        # The next press after the answer, as a person's presses come.
        WebDriverWait(d, 5, 0.005).until(lambda _: d.execute_script('return document.activeElement.value') == str(after))
        time.sleep(0.05)
    return results


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    env = os.environ.get
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--url', default=env('QRM_WEB_URL', 'http://127.0.0.1:8460'))
    p.add_argument('--room', default=env('QRM_WEB_ROOM', 'Room 1'))
    p.add_argument('--token', default=env('QRM_TECHNICIAN_TOKEN', ''))
    p.add_argument('--sim-log', default='', help="the room's simulated unit's --log output")
    p.add_argument('--runs', type=int, default=5, help='page loads to time')
    p.add_argument('--presses', type=int, default=20)
    p.add_argument('--json', action='store_true')
    p.add_argument('--chromedriver', default='/usr/bin/chromedriver' if os.path.exists('/usr/bin/chromedriver') else '')
    args = p.parse_args()
    args.url = args.url.rstrip('/')
    d = browser(args)
    try:
        loads = [first_load(d, args) for _ in range(args.runs)]
        # Again with the browser's cache, as a reload or the next visit finds it.
        d.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': False})
        cached = [first_load(d, args) for _ in range(args.runs + 1)][1:]
        presses = key_to_frame(d, args, args.presses)
    finally:
        d.quit()
    files = loads[0]['files']
    page = [f for f in files if not f[0].startswith('/api/')]
    usable = [l['usable'] for l in loads]
    figures = {
        'first_load_bytes': sum(f[1] for f in files),
        'first_load_page_files_bytes': sum(f[1] for f in page),
        'first_load_transfer_bytes': sum(f[2] for f in files),
        'files': {f[0]: f[1] for f in files},
        'usable_ms_median': statistics.median(usable),
        'usable_ms_max': max(usable),
        'usable_cached_ms_median': statistics.median(l['usable'] for l in cached),
        'key_to_request_ms_median': statistics.median(r['dispatch_ms'] for r in presses),
        'key_to_request_ms_p95': pct([r['dispatch_ms'] for r in presses], 95),
    }
    frames = [r['frame_ms'] for r in presses if 'frame_ms' in r]
    if frames:
        figures['key_to_frame_ms_median'] = statistics.median(frames)
        figures['key_to_frame_ms_p95'] = pct(frames, 95)
    print('%-44s %12s %10s' % ('measure', 'value', 'target'))
    print('%-44s %9.1f KiB %10s' % ('first load, uncompressed (%d requests)' % len(files), figures['first_load_bytes'] / 1024, '<= 150'))
    print('%-44s %9.1f KiB %10s' % ('  of it the page (%d files)' % len(page), figures['first_load_page_files_bytes'] / 1024, ''))
    for path, size, _ in files:
        print('%-44s %9.1f KiB' % ('    ' + path, size / 1024))
    print('%-44s %9.1f KiB %10s' % ('first load, transferred with headers', figures['first_load_transfer_bytes'] / 1024, ''))
    print('%-44s %10.0f ms %10s' % ('navigation to usable room page, median', figures['usable_ms_median'], '<= 300'))
    print('%-44s %10.0f ms %10s' % ('navigation to usable room page, worst of %d' % len(usable), figures['usable_ms_max'], ''))
    print('%-44s %10.0f ms %10s' % ('the same from the browser cache, median', figures['usable_cached_ms_median'], ''))
    print('%-44s %10.1f ms %10s' % ('key press to request, median', figures['key_to_request_ms_median'], ''))
    if frames:
        print('%-44s %10.1f ms %10s' % ('key press to frame at the unit, median', figures['key_to_frame_ms_median'], '<= 30'))
        print('%-44s %10.1f ms %10s' % ('key press to frame at the unit, p95', figures['key_to_frame_ms_p95'], '<= 30'))
    if args.json:
        print(json.dumps(figures))
    return 0


if __name__ == '__main__':
    sys.exit(main())
