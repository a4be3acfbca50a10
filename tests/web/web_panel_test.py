#!/usr/bin/python3
"""The web panel in a real browser (headless Chromium through Selenium), against a running qrm460d.

Each behaviour is one function test_*; run all, or some with --only. The service's address, the tokens and
the simulated units' logs come from arguments or the environment, so the same tests run against the service
with simulated units and against a stand-in during development.

  tests/web/web_panel_test.py --url http://127.0.0.1:8460 \\
      --room "Room 1" --other-room "Room 2" \\
      --sim-log "Room 1=/tmp/sim1.log" \\
      --lose-cmd "kill $(cat /tmp/sim2.pid)" --restore-cmd "qrm460-sim --tcp 4002 --log > /tmp/sim2.log & echo $! > /tmp/sim2.pid" \\
      --staff-token S --technician-token T --screenshots docs/web

Environment: QRM_WEB_URL, QRM_WEB_ROOM, QRM_WEB_OTHER_ROOM, QRM_WEB_SIM_LOGS ("ROOM=PATH;ROOM=PATH"),
QRM_WEB_LOSE_CMD, QRM_WEB_RESTORE_CMD, QRM_WEB_STOP_SERVICE_CMD, QRM_WEB_START_SERVICE_CMD, QRM_STAFF_TOKEN,
QRM_TECHNICIAN_TOKEN, QRM_WEB_SCREENSHOTS. In the commands, {room} stands for the room's name (shell-quoted)
and {room_url} for it percent-encoded.
Needs: apt-get install -y chromium chromium-driver python3-selenium
"""

import argparse
import datetime
import json
import os
import re
import shlex
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from waiting import wait_for  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

PHONE = (360, 640)
TABLET = (1280, 800)
# A technician's setting that staff must never see, and one the unit takes live.
TECHNICIAN_SETTING = 'music1.57hz'


class Context:
    def __init__(self, args):
        self.args = args
        self.url = args.url.rstrip('/')
        self.drivers = []
        self.one = None  # the browser the newer cases share, started once
        self.ssl = None  # what the API's client trusts of a service over HTTPS
        self.venue = None  # the service of the test's own over TLS, started when a case first needs it

    # --- the API, as a script would use it --------------------------------------------------------------

    def api(self, method, path, body=None, token=None, content_type='application/json'):
        token = self.args.technician_token if token is None else token
        data = None
        headers = {'Accept-Language': 'en'}
        if body is not None:
            data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
            headers['Content-Type'] = content_type
        if token:
            headers['Authorization'] = 'Bearer ' + token
        req = urllib.request.Request(self.url + path, data=data, method=method, headers=headers)
        try:
            with urllib.request.urlopen(req, timeout=30, context=self.ssl) as r:
                raw = r.read()
                return r.status, raw
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def room_path(self, room, rest=''):
        return '/api/v1/rooms/' + urllib.parse.quote(room, safe='') + rest

    def setting(self, room, name):
        status, raw = self.api('GET', self.room_path(room))
        assert status == 200, (status, raw)
        return json.loads(raw)['settings'][name]

    # --- browsers ---------------------------------------------------------------------------------------

    def browser(self, size=PHONE, lang='en', token=None):
        o = Options()
        o.add_argument('--headless=new')
        o.add_argument('--no-sandbox')
        o.add_argument('--disable-dev-shm-usage')
        # The service over TLS has a certificate the test makes for it.
        o.add_argument('--ignore-certificate-errors')
        o.add_argument('--lang=' + ('zh-CN' if lang == 'zh' else 'en-US'))
        o.add_experimental_option('prefs', {'intl.accept_languages': 'zh-CN,zh' if lang == 'zh' else 'en-US,en'})
        o.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        if self.args.chromium:
            o.binary_location = self.args.chromium
        service = Service(self.args.chromedriver) if self.args.chromedriver else None
        d = webdriver.Chrome(options=o, service=service) if service else webdriver.Chrome(options=o)
        self.drivers.append(d)
        resize(d, size)
        token = self.args.technician_token if token is None else token
        d.get(self.url + '/')
        if token:
            d.execute_script('localStorage.setItem("qrm460.token", arguments[0])', token)
        d.execute_script('localStorage.removeItem("qrm460.lang")')
        # The next page loads afresh with the token (a change of the hash alone would not reload it).
        d.get('about:blank')
        d.get_log('browser')
        return d

    def shared(self, size=PHONE, lang='en', token=None):
        # The one browser the newer cases share: set to a size, a language and a token, at the normal text size
        # and without touch, on a blank page.
        if self.one is None:
            self.one = self.browser(size, lang, token)
            self.drivers.remove(self.one)
        d = self.one
        d.get('about:blank')
        resize(d, size)
        d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
        d.execute_cdp_cmd('Page.setFontSizes', {'fontSizes': {'standard': 16, 'fixed': 13}})
        d.get(self.url + '/')
        token = self.args.technician_token if token is None else token
        d.execute_script('''localStorage.clear(); if (arguments[0]) localStorage.setItem("qrm460.token", arguments[0]);
                            localStorage.setItem("qrm460.lang", arguments[1]);''', token, lang)
        d.get('about:blank')
        d.get_log('browser')
        return d

    def open_room(self, d, room):
        d.get(self.url + '/#/room/' + urllib.parse.quote(room, safe=''))
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#room [data-setting="master.music"]'))
        wait(d, lambda: d.find_element(By.CSS_SELECTOR, '#room [data-setting="master.music"]').get_attribute('aria-valuetext'))

    def close(self, everything=False):
        if everything and self.venue is not None:
            venue, self.venue = self.venue, None
            venue.stop()
        if everything and self.one is not None:
            self.drivers.append(self.one)
            self.one = None
        for d in self.drivers:
            try:
                d.quit()
            except Exception:
                pass
        self.drivers = []

    def run(self, command, room):
        command = command.replace('{room_url}', urllib.parse.quote(room, safe='')).replace('{room}', shlex.quote(room))
        subprocess.run(command, shell=True, check=True, timeout=30)


def resize(d, size):
    width, height = size
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                      {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': width < 800})


def laid_out(d, size):
    # The page at its new size, laid out and painted: two animation frames after the window took the size.
    wait(d, lambda: d.execute_script('return [innerWidth, innerHeight]') == list(size), 5, 'the page at %dx%d' % size)
    d.execute_script('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))')


def wait(d, condition, timeout=5.0, message=''):
    # The page redraws tiles and controls as events come: an element found a moment ago may be gone.
    def check(_):
        try:
            return condition()
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    try:
        return WebDriverWait(d, timeout, poll_frequency=0.02).until(check)
    except TimeoutException:
        raise AssertionError('timed out after %.1f s: %s' % (timeout, message)) from None


def eventually(condition, timeout, what):
    # A condition outside the browser (the service's API, a socket), looked at a few times a second.
    return wait_for(condition, timeout, what, interval=0.1)


def toast(d):
    t = d.find_element(By.ID, 'toast')
    return t.text if t.is_displayed() else ''


def control(d, name):
    return d.find_element(By.CSS_SELECTOR, '#room [data-setting="%s"]' % name)


def sim_log(ctx, room):
    for entry in ctx.args.sim_log:
        name, _, path = entry.partition('=')
        if name == room:
            return path
    return None


def console_errors(d):
    return [e for e in d.get_log('browser') if e['level'] == 'SEVERE']


def count_patches(d):
    """Counts the page's PATCH requests and how many were under way at once, from now on."""
    d.execute_script('''
      window.__patches = {sent: 0, open: 0, most: 0, bodies: []};
      const real = window.fetch;
      window.fetch = async (url, init) => {
        const p = window.__patches;
        if (!init || init.method !== 'PATCH') return real(url, init);
        p.sent++; p.open++; p.most = Math.max(p.most, p.open); p.bodies.push(init.body);
        try { return await real(url, init); } finally { p.open--; }
      };''')


def sim_port(ctx, room):
    log = sim_log(ctx, room)
    with open(log) as f:
        return int(re.search(r'tcp://127\.0\.0\.1:(\d+)', f.readline()).group(1))


def unit_write(port, group, value):
    # One write frame straight to a simulated unit, as a panel on its port would send it.
    with socket.create_connection(('127.0.0.1', port), timeout=5) as c:
        c.sendall(bytes([0xCD, 0x02, group, 0, 0, value]))
        assert c.recv(1), 'the unit answers'


def frames_since(log, offset, group):
    with open(log) as f:
        f.seek(offset)
        return [line for line in f if '<- CD,02,%02X,' % group in line.upper()]


def touch(d, kind, x=0, y=0):
    d.execute_cdp_cmd('Input.dispatchTouchEvent',
                      {'type': kind, 'touchPoints': [] if kind == 'touchEnd' else [{'x': x, 'y': y}]})


def box(d, e):
    return d.execute_script('const r = arguments[0].getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height};', e)


# Every visible text against what lies behind it, by the WCAG formula over the computed styles. Inactive
# controls (disabled) are exempt, as WCAG has it.
CONTRAST = '''
  const rgba = (c) => { const m = /rgba?\\(([^)]+)\\)/.exec(c); if (!m) return null;
    const p = m[1].split(/[\\s,\\/]+/).filter(Boolean).map(Number); return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1]; };
  const over = (top, under) => { const a = top[3]; return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1); };
  const lum = (c) => { const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]); };
  const background = (e) => { const layers = []; let opacity = 1;
    for (let n = e; n; n = n.parentElement) { const cs = getComputedStyle(n); opacity *= Number(cs.opacity);
      const b = rgba(cs.backgroundColor); if (b && b[3] > 0) { layers.push(b); if (b[3] >= 1) break; } }
    let bg = [255, 255, 255, 1]; for (const l of layers.reverse()) bg = over(l, bg); return [bg, opacity]; };
  const out = [];
  for (const e of document.querySelectorAll('body *')) {
    if (!['SELECT', 'BUTTON'].includes(e.tagName) && ![...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) continue;
    if (e.closest('option, script, noscript, .sr-only, [hidden]')) continue;
    if (e.closest(':disabled') || e.closest('label') && e.closest('label').querySelector(':disabled')) continue;
    const r = e.getBoundingClientRect(); const cs = getComputedStyle(e);
    if (r.width <= 1 || r.height <= 1 || cs.visibility !== 'visible') continue;
    const [bg, opacity] = background(e); const fg = rgba(cs.color); fg[3] *= opacity;
    const text = over(fg, bg); const hi = Math.max(lum(text), lum(bg)), lo = Math.min(lum(text), lum(bg));
    const ratio = (hi + 0.05) / (lo + 0.05); const size = parseFloat(cs.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(cs.fontWeight) >= 700);
    if (ratio < (large ? 3 : 4.5)) out.push([e.tagName, (e.id || e.className || ''), e.textContent.trim().slice(0, 30), Math.round(ratio * 100) / 100]);
  }
  return out;'''

NAMED_ROLES = {'button', 'slider', 'combobox', 'checkbox', 'textbox', 'searchbox', 'radio', 'switch', 'spinbutton', 'link'}


def check_readable(d, where):
    low = d.execute_script(CONTRAST)
    assert not low, '%s: contrast below WCAG AA: %s' % (where, low[:6])
    nodes = d.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
    unnamed = [n for n in nodes if not n.get('ignored') and n.get('role', {}).get('value') in NAMED_ROLES
               and not str(n.get('name', {}).get('value', '')).strip()]
    assert not unnamed, '%s: controls without an accessible name: %s' % (
        where, [(n['role']['value'], n.get('backendDOMNodeId')) for n in unnamed[:6]])


# --- behaviours -------------------------------------------------------------------------------------------

def test_overview_tiles_and_filter(ctx):
    d = ctx.browser(PHONE)
    d.get(ctx.url + '/')
    room = ctx.args.room
    sel = '[data-room="%s"]' % room
    tile = wait(d, lambda: d.find_elements(By.CSS_SELECTOR, sel))[0]
    _, raw = ctx.api('GET', '/api/v1/rooms')
    rooms = json.loads(raw)
    assert len(d.find_elements(By.CSS_SELECTOR, '[data-room]')) == len(rooms)
    held = next(r for r in rooms if r['room'] == room)
    wait(d, lambda: str(held['master']['music']) in d.find_element(By.CSS_SELECTOR, sel).text, 3,
         'the tile shows the music volume')
    # A change elsewhere redraws the tile in place: the keyboard's focus stays on it.
    tile = d.find_element(By.CSS_SELECTOR, sel)
    d.execute_script('arguments[0].focus()', tile)
    music = held['master']['music']
    changed = music + 1 if music < 80 else music - 1
    status, _ = ctx.api('PATCH', ctx.room_path(room, '/settings'), {'master.music': changed})
    assert status == 200, status
    wait(d, lambda: d.find_element(By.CSS_SELECTOR, sel + ' .master .value').text == str(changed), 3,
         'the tile shows the change')
    assert d.switch_to.active_element == tile, 'the focus stayed on the tile'
    f = d.find_element(By.ID, 'filter')
    f.send_keys(room)
    wait(d, lambda: all(room.lower() in e.get_attribute('data-room').lower()
                        for e in d.find_elements(By.CSS_SELECTOR, '[data-room]')))
    f.send_keys('zzz-no-such-room')
    wait(d, lambda: not d.find_elements(By.CSS_SELECTOR, '[data-room]') and d.find_element(By.ID, 'empty').is_displayed())
    f.send_keys(Keys.CONTROL, 'a')
    f.send_keys(Keys.BACKSPACE)
    wait(d, lambda: len(d.find_elements(By.CSS_SELECTOR, '[data-room]')) == len(rooms))
    d.find_element(By.CSS_SELECTOR, '[data-room="%s"]' % room).click()
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#room h1') and d.find_element(By.CSS_SELECTOR, '#room h1').text == room)


def test_keyboard_slider_sends_patch(ctx):
    room = ctx.args.room
    d = ctx.browser(PHONE)
    ctx.open_room(d, room)
    s = control(d, 'master.music')
    before = int(s.get_attribute('value'))
    key = Keys.ARROW_RIGHT if before < int(s.get_attribute('max')) else Keys.ARROW_LEFT
    log = sim_log(ctx, room)
    log_size = os.path.getsize(log) if log else 0
    s.send_keys(key)
    after = before + (1 if key == Keys.ARROW_RIGHT else -1)
    wait(d, lambda: ctx.setting(room, 'master.music')['value'] == after, 3, 'the service holds the new value')
    wait(d, lambda: d.find_element(By.CSS_SELECTOR, '#room .fader.big output').text == str(after))
    if log:
        frame = 'CD,02,06,00,00,%02X' % after
        def logged():
            with open(log) as f:
                f.seek(log_size)
                return frame in f.read().upper().replace(' ', ',')
        wait(d, logged, 3, 'the unit got ' + frame)


def test_drag_sends_only_the_latest_value(ctx):
    room = ctx.args.room
    d = ctx.browser(TABLET)
    ctx.open_room(d, room)
    s = control(d, 'master.echo')
    d.execute_script('arguments[0].scrollIntoView({block: "center"})', s)
    count_patches(d)
    lo, hi = int(s.get_attribute('min')), int(s.get_attribute('max'))
    s.send_keys(Keys.HOME)
    target = min(hi, lo + 15)
    for _ in range(target - lo):
        s.send_keys(Keys.ARROW_RIGHT)
    wait(d, lambda: ctx.setting(room, 'master.echo')['value'] == target, 5, 'the last value reaches the service')
    wait(d, lambda: d.execute_script('return window.__patches.open') == 0)
    p = d.execute_script('return window.__patches')
    assert p['most'] == 1, p
    assert p['sent'] <= target - lo + 1, p
    assert json.loads(p['bodies'][-1]) == {'master.echo': target}, p
    assert s.get_attribute('value') == str(target)


def test_edit_in_one_browser_shows_in_another(ctx):
    room = ctx.args.room
    a = ctx.browser(PHONE)
    b = ctx.browser(TABLET)
    ctx.open_room(a, room)
    ctx.open_room(b, room)
    sa, sb = control(a, 'master.mic'), control(b, 'master.mic')
    before = int(sa.get_attribute('value'))
    key = Keys.ARROW_RIGHT if before < int(sa.get_attribute('max')) else Keys.ARROW_LEFT
    expected = str(before + (1 if key == Keys.ARROW_RIGHT else -1))
    sa.send_keys(key)
    started = time.monotonic()
    wait(b, lambda: sb.get_attribute('value') == expected, 1.0, 'the second browser shows the edit within a second')
    print('    seen in the second browser after %.0f ms' % ((time.monotonic() - started) * 1000))
    # A mute by the second browser shows in the first, on the tile too.
    mute_b = control(b, 'mute')
    was = mute_b.get_attribute('aria-checked')
    mute_b.click()
    wait(a, lambda: control(a, 'mute').get_attribute('aria-checked') != was, 1.0)
    control(b, 'mute').click()
    wait(a, lambda: control(a, 'mute').get_attribute('aria-checked') == was, 3.0)


def choice(d, name, value):
    """The button of one choice of a group of choices (the key, the input), by its raw value."""
    radio = d.find_element(By.CSS_SELECTOR, '#room input[data-setting="%s"][value="%d"]' % (name, value))
    return radio.find_element(By.XPATH, '..')


def test_every_kind_of_control_reaches_the_unit(ctx):
    # One of each kind of control, each moved as a person does it; the service must hold the read-out asked
    # for and the page show it. The key and the input are the same kind (a group of choices) on purpose: they
    # are the two staff choices the panel answers differently.
    room = ctx.args.other_room
    d = ctx.browser(TABLET)
    ctx.open_room(d, room)
    meta = {m['name']: m for m in json.loads(ctx.api('GET', '/api/v1/settings')[1])}
    held = lambda name: ctx.setting(room, name)['text']
    cases = [
        ('key', lambda want: choice(d, 'key', meta['key']['readouts'].index(want)).click(),
         'sharp2' if held('key') != 'sharp2' else 'flat1'),
        ('input', lambda want: choice(d, 'input', meta['input']['readouts'].index(want)).click(),
         'AUX' if held('input') != 'AUX' else 'AUTO'),
        ('select.mic', lambda want: Select(control(d, 'select.mic')).select_by_value(want),
         'MIC3' if held('select.mic') != 'MIC3' else 'MIC4'),
        ('exciter', lambda want: control(d, 'exciter').click(), 'on' if held('exciter') != 'on' else 'off'),
    ]
    for name, act, want in cases:
        d.execute_script('arguments[0].scrollIntoView({block: "center"})', control(d, name))
        act(want)
        wait(d, lambda: held(name) == want, 5, '%s becomes %s' % (name, want))
    key = meta['key']['readouts'].index(cases[0][2])
    assert d.find_element(By.CSS_SELECTOR, '#room input[data-setting="key"][value="%d"]' % key).is_selected()
    # The music preset's second page holds the centre and subwoofer settings; a fader there sends too.
    page = d.find_element(By.CSS_SELECTOR, 'input[name="musicpage"][value="csub"]').find_element(By.XPATH, '..')
    d.execute_script('arguments[0].scrollIntoView({block: "center"})', page)
    page.click()
    shown = wait(d, lambda: [e for e in d.find_elements(By.CSS_SELECTOR, '#technician input[type=range][data-setting^="music"]')
                             if 'c-bass' in e.get_attribute('data-setting')])[0]
    name = shown.get_attribute('data-setting')
    before = ctx.setting(room, name)['value']
    shown.send_keys(Keys.ARROW_LEFT if before > 0 else Keys.ARROW_RIGHT)
    wait(d, lambda: ctx.setting(room, name)['value'] != before, 3, name + ' changes')
    assert not console_errors(d)


def test_refused_value_springs_back_and_says_why(ctx):
    room = ctx.args.room
    d = ctx.browser(PHONE)
    ctx.open_room(d, room)
    select = control(d, 'select.music')
    before = select.get_attribute('value')
    # A choice the service does not have: as a stale page would offer after the service changed.
    d.execute_script('const o = document.createElement("option"); o.value = o.textContent = "MUSIC9"; arguments[0].append(o)', select)
    Select(select).select_by_value('MUSIC9')
    wait(d, lambda: toast(d), 3, 'the refusal shows')
    assert 'select.music' in toast(d) and 'MUSIC6' in toast(d), toast(d)
    wait(d, lambda: control(d, 'select.music').get_attribute('value') == before, 2, 'the choice springs back')


def test_rooms_file_read_again(ctx):
    if not (ctx.args.add_room_cmd and ctx.args.remove_room_cmd):
        return 'skipped: give --add-room-cmd and --remove-room-cmd'
    d = ctx.browser(PHONE)
    d.get(ctx.url + '/')
    added = '[data-room="%s"]' % ctx.args.added_room
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room="%s"]' % ctx.args.room))
    assert not d.find_elements(By.CSS_SELECTOR, added)
    try:
        ctx.run(ctx.args.add_room_cmd, ctx.args.added_room)
        # No unit answers there: the new tile says it is being looked for, comes first and is counted.
        wait(d, lambda: 'state-connected' not in d.find_element(By.CSS_SELECTOR, added).get_attribute('class'), 5,
             'the added room shows, not connected')
        first = d.find_element(By.CSS_SELECTOR, '#tiles [data-room]').get_attribute('data-room')
        assert first == ctx.args.added_room, first
        count = d.find_element(By.ID, 'room-count').text
        assert count.startswith('4 rooms') and '1 not connected yet' in count, count
        # Its page is open when the rooms file loses it again.
        d.find_element(By.CSS_SELECTOR, added).click()
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#room h1'), 5, 'the added room opens')
    finally:
        ctx.run(ctx.args.remove_room_cmd, ctx.args.added_room)
    gone = wait(d, lambda: d.find_elements(By.ID, 'gone'), 5, 'the page says the room is gone')[0]
    assert ctx.args.added_room in gone.text and 'taken out' in gone.text, gone.text
    assert not d.find_elements(By.ID, 'room') and d.execute_script('return location.hash') == '#/'
    wait(d, lambda: not d.find_elements(By.CSS_SELECTOR, added), 5, 'the removed room goes')
    assert d.find_elements(By.CSS_SELECTOR, '[data-room="%s"]' % ctx.args.room)


def test_lost_and_connected_room(ctx):
    if not (ctx.args.lose_cmd and ctx.args.restore_cmd):
        return 'skipped: give --lose-cmd and --restore-cmd'
    room = ctx.args.other_room
    d = ctx.browser(PHONE)
    d.get(ctx.url + '/')
    sel = '[data-room="%s"]' % room
    wait(d, lambda: 'state-connected' in d.find_element(By.CSS_SELECTOR, sel).get_attribute('class'), 20)
    ctx.run(ctx.args.lose_cmd, room)
    wait(d, lambda: 'state-lost' in d.find_element(By.CSS_SELECTOR, sel).get_attribute('class'), 20, 'the room shows lost')
    tile = d.find_element(By.CSS_SELECTOR, sel)
    assert re.search(r'lost since \d', tile.text), tile.text
    # The lost room comes first, is counted at the top, and its tile is as readable as any.
    assert d.find_element(By.CSS_SELECTOR, '#tiles [data-room]').get_attribute('data-room') == room
    assert '· 1 lost' in d.find_element(By.ID, 'room-count').text, d.find_element(By.ID, 'room-count').text
    check_readable(d, 'rooms with a lost one')
    # Inside the room: greyed, says since when, and takes no change.
    tile.click()
    wait(d, lambda: d.find_elements(By.ID, 'room-notice') and d.find_element(By.ID, 'room-notice').is_displayed())
    assert 'lost since' in d.find_element(By.ID, 'room-notice').text
    assert not control(d, 'master.music').is_enabled()
    ctx.run(ctx.args.restore_cmd, room)
    wait(d, lambda: control(d, 'master.music').is_enabled(), 30, 'the room is connected again')
    assert not d.find_element(By.ID, 'room-notice').is_displayed()


def test_staff_sees_no_technician_control_and_is_refused(ctx):
    if not ctx.args.staff_token:
        return 'skipped: give --staff-token'
    room = ctx.args.room
    d = ctx.browser(PHONE, token='')
    d.get(ctx.url + '/')
    # A wrong token is refused and asked again; the right one is kept.
    field = wait(d, lambda: d.find_elements(By.ID, 'token'))[0]
    field.send_keys('not-a-token' + Keys.ENTER)
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '.signin .error'), 5, 'a wrong token is told')
    d.find_element(By.ID, 'token').send_keys(ctx.args.staff_token + Keys.ENTER)
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'))
    ctx.open_room(d, room)
    shown = {e.get_attribute('data-setting') for e in d.find_elements(By.CSS_SELECTOR, '[data-setting]')}
    staff = {'master.music', 'master.mic', 'master.echo', 'mute', 'key', 'input', 'select.music', 'select.mic', 'select.echo'}
    assert shown == staff, shown
    assert not d.find_elements(By.ID, 'technician') and not d.find_elements(By.ID, 'read')
    # Forced from the page's own script with the staff token: the service refuses, nothing changes.
    before = ctx.setting(room, TECHNICIAN_SETTING)['value']
    status = d.execute_async_script('''
      const done = arguments[arguments.length - 1];
      fetch(arguments[0], {method: 'PATCH', headers: {'Content-Type': 'application/json',
        Authorization: 'Bearer ' + localStorage.getItem('qrm460.token')}, body: JSON.stringify({[arguments[1]]: arguments[2]})})
        .then((r) => done(r.status), () => done(0));''',
        ctx.room_path(room, '/settings'), TECHNICIAN_SETTING, 0 if before else 1)
    assert status == 403, status
    assert ctx.setting(room, TECHNICIAN_SETTING)['value'] == before
    status, _ = ctx.api('POST', ctx.room_path(room, '/read'), token=ctx.args.staff_token)
    assert status == 403, status
    # What staff may do still works.
    s = control(d, 'master.music')
    before = int(s.get_attribute('value'))
    s.send_keys(Keys.ARROW_LEFT if before > int(s.get_attribute('min')) else Keys.ARROW_RIGHT)
    wait(d, lambda: ctx.setting(room, 'master.music')['value'] != before, 3)


def test_upload_shows_the_difference_and_reaches_the_unit(ctx):
    room = ctx.args.room
    status, raw = ctx.api('GET', ctx.room_path(room, '/config'))
    assert status == 200, status
    text = raw.decode()
    # Change two settings: the diff must name exactly these, and the unit must hold the file after.
    changed = {}
    def change(m):
        key, value = m.group(1), int(m.group(2))
        if key.lower() in ('music0.0', 'mic0.1'):
            changed[key] = 12 if value != 12 else 8
            return '%s=%d' % (key, changed[key])
        return m.group(0)
    wanted = re.sub(r'(?m)^([A-Za-z]+\d*\.?\d*)=(\d+)(?=\r?$)', change, text)
    assert len(changed) == 2, changed
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False, newline='') as f:
        f.write(wanted)
        path = f.name
    d = ctx.browser(TABLET)
    ctx.open_room(d, room)
    d.execute_script('''window.__most = 0; const bar = document.getElementById('progressbar');
      new MutationObserver(() => { window.__most = Math.max(window.__most, bar.value); })
        .observe(bar, {attributes: true});''')
    d.find_element(By.ID, 'import').send_keys(path)
    rows = wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#diff tbody tr'), 5, 'the diff shows')
    names = sorted(r.find_element(By.TAG_NAME, 'th').text for r in rows)
    assert names == ['mic1.134hz', 'music1.57hz'], names
    leaked(d, 'the upload dialog')
    # Enter never uploads: on the dialog it leaves, on the upload button it does nothing.
    ActionChains(d).send_keys(Keys.ENTER).perform()
    wait(d, lambda: not d.find_element(By.ID, 'dialog').is_displayed(), 3, 'Enter leaves the dialog')
    d.find_element(By.ID, 'import').send_keys(path)
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#diff tbody tr'), 5, 'the diff shows again')
    d.find_element(By.ID, 'confirm-upload').send_keys(Keys.ENTER)
    assert d.find_element(By.ID, 'dialog').is_displayed()
    assert ctx.api('GET', ctx.room_path(room, '/config'))[1].decode() == text, 'nothing was uploaded'
    d.find_element(By.ID, 'confirm-upload').click()
    wait(d, lambda: 'Uploaded' in toast(d), 30, 'the upload ends')
    # Read back from the unit itself, not from what the service remembers of the upload.
    status, _ = ctx.api('POST', ctx.room_path(room, '/read'))
    assert status == 200, status
    status, raw = ctx.api('GET', ctx.room_path(room, '/config'))
    assert raw.decode() == wanted, 'the unit holds the file byte for byte'
    assert d.execute_script('return window.__most') > 0, 'progress was shown'
    assert control(d, 'music1.57hz').get_attribute('value') == str(changed.get('Music0.0', changed.get('music0.0')))
    os.unlink(path)
    # A value out of range is named with its line; a missing key with what it becomes; nothing can go.
    lines = wanted.split('\r\n')
    at = next(i for i, l in enumerate(lines) if l.lower().startswith('music0.1='))
    lines[at] = lines[at].split('=')[0] + '=999'
    dropped = next(i for i, l in enumerate(lines) if l.lower().startswith('vol1.1='))
    missing_key = lines[dropped].split('=')[0]
    del lines[dropped]
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False, newline='') as f:
        f.write('\r\n'.join(lines))
        path = f.name
    d.find_element(By.ID, 'import').send_keys(path)
    refused = wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#refused li'), 5, 'the refused key shows')
    assert len(refused) == 1 and 'Line %d:' % (at + 1) in refused[0].text and '999' in refused[0].text, refused[0].text
    missing = [e.text for e in d.find_elements(By.CSS_SELECTOR, '#missing li')]
    assert any(m.startswith(missing_key) and m.endswith('80') for m in missing), missing
    assert not d.find_element(By.ID, 'confirm-upload').is_enabled()
    d.find_element(By.CSS_SELECTOR, '.dialog-actions button').click()
    os.unlink(path)
    # A file of another kind is refused before anything is sent.
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.write('[Main]\nType=QRM-999\n')
        path = f.name
    d.find_element(By.ID, 'import').send_keys(path)
    wait(d, lambda: 'not a QRM-460 configuration file' in toast(d), 3)
    assert not d.find_element(By.ID, 'dialog').is_displayed()
    os.unlink(path)


def test_read_all_and_save(ctx):
    room = ctx.args.room
    d = ctx.browser(TABLET)
    ctx.open_room(d, room)
    d.find_element(By.ID, 'read').click()
    wait(d, lambda: 'Read from the unit' in toast(d), 30, 'the read ends')
    # Save downloads the file the service holds, as it is, under the name the service gives a room's file
    # (a name that needs UTF-8 too).
    folder = tempfile.mkdtemp()
    d.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
    for name in [room] + ([ctx.args.picture_room] if ctx.args.picture_room else []):
        if name != room:
            ctx.open_room(d, name)
        req = urllib.request.Request(ctx.url + ctx.room_path(name, '/config'),
                                     headers={'Authorization': 'Bearer ' + ctx.args.technician_token})
        with urllib.request.urlopen(req, timeout=30) as r:
            raw = r.read()
            disposition = r.headers['Content-Disposition'].encode('latin-1').decode('utf-8')
        proposed = re.search(r'filename="([^"]+)"', disposition).group(1)
        d.find_element(By.ID, 'save').click()
        path = os.path.join(folder, proposed)
        wait(d, lambda: os.path.exists(path) and os.path.getsize(path) > 0, 5, 'the file is downloaded as ' + proposed)
        with open(path, 'rb') as f:
            assert f.read() == raw, 'the download is the configuration file byte for byte'
    shutil.rmtree(folder)


def test_service_lost_shows_banner_and_reconnects(ctx):
    if not (ctx.args.stop_service_cmd and ctx.args.start_service_cmd):
        return 'skipped: give --stop-service-cmd and --start-service-cmd'
    d = ctx.browser(PHONE)
    room = ctx.args.room
    ctx.open_room(d, room)
    ctx.run(ctx.args.stop_service_cmd, room)
    wait(d, lambda: d.find_element(By.ID, 'banner').is_displayed(), 3, 'the banner shows at once')
    # Nothing of the room can be known meanwhile: its state says so and no control takes a change.
    wait(d, lambda: 'unknown' in d.find_element(By.ID, 'room-state').text, 3, 'the state reads unknown')
    assert 'connected' not in d.find_element(By.ID, 'room-state').text
    live = [e for e in d.find_elements(By.CSS_SELECTOR, '#room [data-setting]') if e.tag_name in ('input', 'select', 'button')]
    assert live and not any(e.is_enabled() for e in live), 'every control is off'
    # Meanwhile the unit's music volume moves (a panel on its port): the page must show that, not what it had.
    shown = int(control(d, 'master.music').get_attribute('value'))
    moved = shown - 1 if shown > 0 else shown + 1
    if sim_log(ctx, room):
        unit_write(sim_port(ctx, room), 0x06, moved)
    ctx.run(ctx.args.start_service_cmd, room)
    wait(d, lambda: not d.find_element(By.ID, 'banner').is_displayed(), 20, 'it reconnects by itself')
    # The service reads the unit again before it takes changes.
    wait(d, lambda: control(d, 'master.music').is_enabled(), 20, 'the room is connected again')
    if sim_log(ctx, room):
        wait(d, lambda: control(d, 'master.music').get_attribute('value') == str(moved), 3, 'the fresh value shows')
    # A restarted service does not know the presets in use: each picker shows the first, whose settings the
    # faders edit, and says the unit's choice is unknown.
    meta = {m['name']: m for m in json.loads(ctx.api('GET', '/api/v1/settings')[1])}
    for kind in ('music', 'mic', 'echo'):
        name = 'select.' + kind
        held = ctx.setting(room, name)
        if held is not None and held.get('text') is not None:
            continue
        picker = control(d, name)
        assert picker.get_attribute('value') == meta[name]['readouts'][0], picker.get_attribute('value')
        note = d.find_element(By.ID, picker.get_attribute('aria-describedby'))
        assert note.is_displayed() and 'unknown' in note.text, note.text
    key = ctx.setting(room, 'key')
    if key is None or key.get('value') is None:
        assert not d.find_elements(By.CSS_SELECTOR, '#room input[data-setting="key"]:checked'), 'no key is shown as set'
        assert 'unknown' in d.find_element(By.CSS_SELECTOR, '#room .keys legend').text
    s = control(d, 'master.music')
    before = int(s.get_attribute('value'))
    s.send_keys(Keys.ARROW_LEFT if before > int(s.get_attribute('min')) else Keys.ARROW_RIGHT)
    wait(d, lambda: ctx.setting(ctx.args.room, 'master.music')['value'] != before, 3)


def check_layout(d, where):
    # Nothing wider than the screen, and every control a finger can hit.
    width = d.execute_script('return document.documentElement.scrollWidth - innerWidth')
    assert width <= 0, '%s: %d px wider than the screen' % (where, width)
    small = d.execute_script('''
      const targets = [...document.querySelectorAll('button, select, input[type=range], input[type=search], .choice span, a.back')];
      return targets.filter((e) => e.offsetParent !== null).map((e) => [e.getAttribute('data-setting') || e.id || e.textContent,
        e.getBoundingClientRect().width, e.getBoundingClientRect().height]).filter(([, w, h]) => w < 44 || h < 44);''')
    assert not small, '%s: smaller than 44 px: %s' % (where, small[:5])
    unlabelled = d.execute_script('''
      return [...document.querySelectorAll('[data-setting]')].filter((e) => {
        const byLabel = e.labels && e.labels.length && e.labels[0].textContent.trim();
        return !(byLabel || e.getAttribute('aria-label') || e.textContent.trim());
      }).map((e) => e.getAttribute('data-setting'));''')
    assert not unlabelled, '%s: no label: %s' % (where, unlabelled)
    leaked(d, where)


def leaked(d, where):
    # A value the page forgot to leave out shows as a word of JavaScript's own.
    words = d.execute_script('''
      const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      const found = [];
      for (let n = walk.nextNode(); n; n = walk.nextNode())
        if (/^\\s*(null|undefined|NaN|\\[object Object\\])\\s*$/.test(n.textContent)) found.push(n.parentElement.outerHTML.slice(0, 120));
      return found;''')
    assert not words, '%s: shows JavaScript values as text: %s' % (where, words[:3])


def test_layouts_and_screenshots(ctx):
    # Staff hold phones, technicians tablets: those are the pictures; every size is checked for both.
    folder = ctx.args.screenshots
    if folder:
        os.makedirs(folder, exist_ok=True)
    room = ctx.args.picture_room or ctx.args.room
    roles = [('staff', ctx.args.staff_token, 'phone')] if ctx.args.staff_token else []
    roles.append(('technician', ctx.args.technician_token, 'tablet'))
    for role, token, pictured in roles:
        for lang in ('en', 'zh'):
            d = ctx.browser(PHONE, lang=lang, token=token)
            d.get(ctx.url + '/')
            wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'))
            assert d.execute_script('return document.documentElement.lang').startswith('zh' if lang == 'zh' else 'en')
            check_layout(d, 'rooms %s %s' % (role, lang))
            if folder and pictured == 'phone':
                d.save_screenshot(os.path.join(folder, 'web-rooms-phone-%s.png' % lang))
            ctx.open_room(d, room)
            word = '返回房间列表' if lang == 'zh' else 'Back to the rooms'
            assert word in d.find_element(By.CSS_SELECTOR, '.back').text
            for name, size in (('phone', PHONE), ('phone-landscape', PHONE[::-1]), ('tablet', TABLET),
                               ('tablet-portrait', TABLET[::-1])):
                resize(d, size)
                laid_out(d, size)
                check_layout(d, '%s %s %s' % (name, role, lang))
                if folder and name == pictured:
                    d.save_screenshot(os.path.join(folder, 'web-%s-%s.png' % (name, lang)))
            # The switch changes the language in place.
            d.find_element(By.ID, 'lang').click()
            other = 'Back to the rooms' if lang == 'zh' else '返回房间列表'
            wait(d, lambda: other in d.find_element(By.CSS_SELECTOR, '.back').text)
            errors = console_errors(d)
            assert not errors, errors
            d.quit()
            ctx.drivers.remove(d)


def test_master_sliders_run_from_zero_to_the_power_on_maximum(ctx):
    # As on the panel: a room can be turned right down, and up only as far as it may go at power-on.
    room = ctx.args.room
    d = ctx.shared(PHONE)
    ctx.open_room(d, room)
    for group in ('music', 'mic', 'echo'):
        s = control(d, 'master.' + group)
        top = ctx.setting(room, 'poweron.%s.max' % group)['value']
        assert (s.get_attribute('min'), s.get_attribute('max')) == ('0', str(top)), (group, s.get_attribute('min'), top)
    s = control(d, 'master.echo')
    before = int(s.get_attribute('value'))
    s.send_keys(Keys.HOME)
    wait(d, lambda: ctx.setting(room, 'master.echo')['value'] == 0, 5, 'the echo volume goes down to 0')
    status, _ = ctx.api('PATCH', ctx.room_path(room, '/settings'), {'master.echo': before})
    assert status == 200, status


def test_touch_scrolls_over_a_slider_and_drags_its_thumb(ctx):
    room = ctx.args.room
    d = ctx.shared(PHONE)
    d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    ctx.open_room(d, room)
    s = control(d, 'master.mic')
    held = lambda: ctx.setting(room, 'master.mic')['value']
    # Away from the thumb: the end of the track the thumb is not at.
    def off_thumb():
        b = box(d, s)
        lo, hi, v = int(s.get_attribute('min')), int(s.get_attribute('max')), int(s.get_attribute('value'))
        return b['x'] + (b['w'] * 0.9 if v - lo < (hi - lo) / 2 else b['w'] * 0.1), b['y'] + b['h'] / 2
    before = held()
    count_patches(d)
    x, y = off_thumb()
    top = d.execute_script('return scrollY')
    touch(d, 'touchStart', x, y)
    for i in range(1, 11):
        touch(d, 'touchMove', x, y - 15 * i)
    touch(d, 'touchEnd')
    wait(d, lambda: d.execute_script('return scrollY') > top + 50, 3, 'the page scrolls')
    # Once the fling has ended, the slider back in the middle of the screen for a tap.
    d.execute_script('''return new Promise((done) => { let last = -1;
      const look = () => { if (scrollY === last) done(); else { last = scrollY; setTimeout(look, 150); } }; look(); });''')
    d.execute_script('arguments[0].scrollIntoView({block: "center"})', s)
    x, y = off_thumb()
    touch(d, 'touchStart', x, y)
    touch(d, 'touchEnd')
    # The slider still shows the value from before; that nothing was sent shows once the drag below has been.
    assert s.get_attribute('value') == str(before), (s.get_attribute('value'), before)
    # The thumb itself drags.
    b = box(d, s)
    lo, hi = int(s.get_attribute('min')), int(s.get_attribute('max'))
    thumb = b['x'] + 8 + (before - lo) / (hi - lo) * (b['w'] - 16)
    step = (b['w'] - 16) / (hi - lo)
    way = 1 if before - lo < (hi - lo) / 2 else -1
    touch(d, 'touchStart', thumb, y)
    for i in range(1, 6):
        touch(d, 'touchMove', thumb + way * step * 1.2 * i, y)
    touch(d, 'touchEnd')
    wait(d, lambda: held() != before and held() == int(s.get_attribute('value')), 5, 'a drag of the thumb reaches the service')
    assert (held() - before) * way > 0, (before, held())
    # Every change the page sent is a step of the drag: the scroll and the tap sent none.
    wait(d, lambda: d.execute_script('return window.__patches.open') == 0, 5, 'the changes answered')
    sent = [json.loads(b)['master.mic'] for b in d.execute_script('return window.__patches.bodies')]
    assert sent and all(0 < (v - before) * way <= (held() - before) * way for v in sent), (before, sent)
    status, _ = ctx.api('PATCH', ctx.room_path(room, '/settings'), {'master.mic': before})
    assert status == 200, status


def test_key_and_input_keys_send_where_they_stop(ctx):
    # A held arrow passes several choices: the unit gets one frame, for the one the keys stop at; End too.
    room = ctx.args.room
    log = sim_log(ctx, room)
    if not log:
        return 'skipped: give --sim-log for the room'
    d = ctx.shared(TABLET)
    ctx.open_room(d, room)
    meta = {m['name']: m for m in json.loads(ctx.api('GET', '/api/v1/settings')[1])}
    cases = [  # setting, its frame group, where to start, the keys, where they stop
        ('key', 0x0B, 'natural', [Keys.ARROW_RIGHT] * 3, 'sharp3'),
        ('key', 0x0B, 'natural', [Keys.END], 'sharp5'),
        ('input', 0x0C, 'AUTO', [Keys.ARROW_RIGHT] * 2, 'AUX'),
    ]
    for name, group, start, keys, stop in cases:
        readouts = meta[name]['readouts']
        radio = choice(d, name, readouts.index(start))
        d.execute_script('arguments[0].scrollIntoView({block: "center"})', radio)
        radio.click()
        wait(d, lambda: ctx.setting(room, name)['text'] == start, 5, '%s starts at %s' % (name, start))
        offset = os.path.getsize(log)
        ActionChains(d).send_keys(*keys).perform()
        wait(d, lambda: ctx.setting(room, name)['text'] == stop, 5, '%s stops at %s' % (name, stop))
        assert d.find_element(By.CSS_SELECTOR, '#room input[data-setting="%s"]:checked' % name).get_attribute('value') == \
            str(readouts.index(stop))
        sent = frames_since(log, offset, group)
        assert len(sent) == 1 and sent[0].upper().rstrip().endswith('%02X' % readouts.index(stop)), (name, keys, sent)


def test_preset_picker_applies_the_choice_made_in_place(ctx):
    room = ctx.args.room
    d = ctx.shared(TABLET)
    ctx.open_room(d, room)
    readouts = [m for m in json.loads(ctx.api('GET', '/api/v1/settings')[1]) if m['name'] == 'select.music'][0]['readouts']
    picker = d.find_element(By.CSS_SELECTOR, '#technician select[data-setting="select.music"]')
    d.execute_script('arguments[0].scrollIntoView({block: "center"})', picker)
    held = lambda: ctx.setting(room, 'select.music')
    now = picker.get_attribute('value')
    at = readouts.index(now)
    way, key = (1, Keys.ARROW_DOWN) if at + 2 < len(readouts) else (-1, Keys.ARROW_UP)
    wanted = readouts[at + 2 * way]
    top = d.execute_script('return scrollY')
    count_patches(d)
    # Arrows on the closed list step through it: nothing is sent for the presets passed.
    picker.send_keys(key)
    picker.send_keys(key)
    wait(d, lambda: picker.get_attribute('value') == wanted, 2)
    # Enter makes the choice: sent once, and the faders below are the chosen preset's, built in place. Once its
    # answer is in, the count shows that the presets passed sent nothing.
    picker.send_keys(Keys.ENTER)
    wait(d, lambda: held() and held()['text'] == wanted, 5, 'the chosen preset reaches the service')
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#faders-music [data-setting^="%s."]' % wanted.lower()), 3,
         'the faders edit the chosen preset')
    wait(d, lambda: d.execute_script('return window.__patches.open') == 0, 5, 'the choice answered')
    p = d.execute_script('return window.__patches')
    assert p['sent'] == 1 and json.loads(p['bodies'][0]) == {'select.music': wanted}, p
    assert d.switch_to.active_element == picker, 'the picker keeps the focus'
    assert abs(d.execute_script('return scrollY') - top) < 2, 'the page stays where it was'
    # Stepping and then leaving the list makes the choice too.
    back = Keys.ARROW_UP if way == 1 else Keys.ARROW_DOWN
    picker.send_keys(back)
    picker.send_keys(Keys.TAB)
    wait(d, lambda: held()['text'] == readouts[at + way], 5, 'the choice is made on leaving the list')
    assert d.execute_script('return window.__patches.sent') == 2
    # A pick with the mouse is the choice at once.
    Select(picker).select_by_value(now)
    wait(d, lambda: held()['text'] == now, 5, 'a picked preset is sent at once')


def test_unit_timeout_says_what_happened_in_sentences(ctx):
    if not (ctx.args.pause_unit_cmd and ctx.args.resume_unit_cmd):
        return 'skipped: give --pause-unit-cmd and --resume-unit-cmd'
    room = ctx.args.other_room
    # A change says what the unit took; a read took nothing of the page's, so it says nothing of values.
    for lang, what, took in (('en', 'change', 'It took none of the values.'), ('zh', 'change', '没有接受任何值。'),
                             ('en', 'read', 'check its power and cable, then try again.')):
        # Found again after the case before, the unit is read before the room takes anything: the service says
        # connected only once that read ended (the page shows connected for a moment before it).
        eventually(lambda: room_now(ctx, room)['state'] == 'connected', 30, 'the room connected and read')
        d = ctx.shared(PHONE, lang=lang)
        ctx.open_room(d, room)
        s = control(d, 'master.music')
        before = int(s.get_attribute('value'))
        ctx.run(ctx.args.pause_unit_cmd, room)
        try:
            if what == 'change':
                s.send_keys(Keys.ARROW_LEFT if before > 0 else Keys.ARROW_RIGHT)
            else:
                button = d.find_element(By.ID, 'read')
                d.execute_script('arguments[0].scrollIntoView({block: "center"})', button)
                ActionChains(d).move_to_element(button).click().perform()
            text = wait(d, lambda: toast(d), 15, 'the time-out is told')
        finally:
            ctx.run(ctx.args.resume_unit_cmd, room)
        assert text.endswith(took) and (what == 'change' or 'took' not in text), text
        if lang == 'en':
            # Each sentence starts with a capital and ends with a full stop before the next one.
            assert text[0].isupper() and not re.search(r'[a-z] [A-Z]', text), text
        else:
            assert not re.search(r'[^。] *没有接受', text), text
        wait(d, lambda: control(d, 'master.music').is_enabled(), 30, 'the room is connected again')


def test_large_text_reflows_on_a_phone(ctx):
    # At twice the browser's text size a phone shows one column and every control stays on the screen.
    roles = [('staff', ctx.args.staff_token)] if ctx.args.staff_token else []
    roles.append(('technician', ctx.args.technician_token))
    for role, token in roles:
        d = ctx.shared(PHONE, token=token)
        d.execute_cdp_cmd('Page.setFontSizes', {'fontSizes': {'standard': 32, 'fixed': 26}})
        for where in ('rooms', 'room'):
            if where == 'rooms':
                d.get(ctx.url + '/')
                wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'))
            else:
                ctx.open_room(d, ctx.args.picture_room or ctx.args.room)
            assert d.execute_script('return parseFloat(getComputedStyle(document.body).fontSize)') == 32
            outside = d.execute_script('''
              const wide = document.documentElement.scrollWidth - innerWidth;
              const controls = [...document.querySelectorAll('button, select, input, a, output, label, legend, h1, h2, p')]
                .filter((e) => e.getClientRects().length && e.getBoundingClientRect().width > 1);
              return [wide, controls.filter((e) => { const r = e.getBoundingClientRect(); return r.left < -0.5 || r.right > innerWidth + 0.5; })
                .map((e) => [e.tagName, e.getAttribute('data-setting') || e.id || e.textContent.trim().slice(0, 20), Math.round(e.getBoundingClientRect().right)])];''')
            assert outside[0] <= 0 and not outside[1], '%s %s at 200 %%: %d px too wide, outside: %s' % (
                where, role, outside[0], outside[1][:6])
            check_layout(d, '%s %s at 200 %%' % (where, role))


def test_every_text_readable_and_every_control_named(ctx):
    room = ctx.args.picture_room or ctx.args.room
    for lang in ('en', 'zh'):
        d = ctx.shared(TABLET, lang=lang)
        d.get(ctx.url + '/')
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'))
        check_readable(d, 'rooms %s' % lang)
        ctx.open_room(d, room)
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#technician [data-setting]'))
        check_readable(d, 'room and technician section %s' % lang)
        resize(d, PHONE)
        check_readable(d, 'room on a phone %s' % lang)


def raw_port(ctx, room):
    for entry in ctx.args.raw_port:
        name, _, port = entry.rpartition('=')
        if name == room:
            return int(port)
    return None


def room_now(ctx, room):
    status, raw = ctx.api('GET', ctx.room_path(room))
    assert status == 200, (status, raw)
    return json.loads(raw)


def clock(iso):
    # A time of the service as the page shows a time of today: hours and minutes, local time.
    return datetime.datetime.fromisoformat(iso.replace('Z', '+00:00')).astimezone().strftime('%H:%M')


def closed_by_peer(client):
    try:
        return client.recv(64) == b''
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_held_room_says_since_when_and_who_holds_it_and_is_released(ctx):
    room = ctx.args.picture_room or ctx.args.room
    port = raw_port(ctx, room)
    if not port:
        return 'skipped: give --raw-port for the room'
    client = socket.create_connection(('127.0.0.1', port), timeout=10)
    client.settimeout(0.2)
    try:
        holder = '127.0.0.1:%d' % client.getsockname()[1]
        held = eventually(lambda: (lambda r: r['state'] == 'passthrough' and r)(room_now(ctx, room)), 5, 'the room is held')
        assert held['heldBy'] == holder, held
        # The state's start and the connection's start, each where it belongs: on the tile and on the room's page.
        since, connected = clock(held['since']), clock(held['connectedSince'])
        for lang, state, connected_text in (('en', 'passthrough · since %s' % since, 'connected since %s' % connected),
                                            ('zh', '面板直连中 · 自 %s 起' % since, '设备自 %s 起连接' % connected)):
            d = ctx.shared(PHONE, lang=lang)
            d.get(ctx.url + '/')
            tile = lambda: d.find_element(By.CSS_SELECTOR, '[data-room="%s"]' % room).text
            wait(d, lambda: state in tile() and connected_text in tile(), 5,
                 'the tile says "%s" and "%s"' % (state, connected_text))
            ctx.open_room(d, room)
            shown = lambda: (d.find_element(By.ID, 'room-state').text, d.find_element(By.ID, 'room-connected').text)
            wait(d, lambda: state in shown()[0] and connected_text not in shown()[0] and connected_text in shown()[1], 5,
                 'the room says "%s", and "%s" apart' % (state, connected_text))
            wait(d, lambda: holder in d.find_element(By.ID, 'room-held-text').text and d.find_element(By.ID, 'release').is_displayed(),
                 5, 'the technician sees %s beside the release button' % holder)
            check_readable(d, 'a held room %s' % lang)
        if ctx.args.staff_token:
            d = ctx.shared(PHONE, token=ctx.args.staff_token)
            ctx.open_room(d, room)
            assert 'passthrough' in d.find_element(By.ID, 'room-state').text
            assert not d.find_elements(By.ID, 'release'), 'staff get no release button'
        d = ctx.shared(PHONE)
        ctx.open_room(d, room)
        release = d.find_element(By.ID, 'release')
        d.execute_script('arguments[0].scrollIntoView({block: "center"})', release)
        ActionChains(d).move_to_element(release).click().perform()
        wait(d, lambda: closed_by_peer(client), 5, "the raw client's socket is closed")
        wait(d, lambda: not d.find_element(By.ID, 'room-held').is_displayed(), 5, 'the holder is no longer shown')
        wait(d, lambda: control(d, 'master.music').is_enabled(), 10, 'the room is connected again')
        assert 'connected' in d.find_element(By.ID, 'room-state').text
        assert not d.find_element(By.ID, 'room-connected').is_displayed()
        assert room_now(ctx, room)['heldBy'] is None
    finally:
        client.close()


def test_cut_off_upload_is_told_until_a_whole_upload(ctx):
    if not (ctx.args.silence_unit_cmd and ctx.args.lose_cmd and ctx.args.restore_cmd):
        return 'skipped: give --silence-unit-cmd, --lose-cmd and --restore-cmd'
    room = ctx.args.other_room
    status, raw = ctx.api('GET', ctx.room_path(room, '/config'))
    assert status == 200, status
    with tempfile.NamedTemporaryFile('wb', suffix='.txt', delete=False) as f:
        f.write(raw)
        path = f.name
    def connected_anew(before):
        r = room_now(ctx, room)
        return r['state'] == 'connected' and r['master'] is not None and r['connectedSince'] != before and r
    def upload(d):
        d.find_element(By.ID, 'import').send_keys(path)
        # The dialog of an earlier import stays in the page, closed: the new one is the one shown.
        button = wait(d, lambda: d.find_element(By.ID, 'dialog').is_displayed() and d.find_element(By.ID, 'confirm-upload'),
                      5, 'the upload dialog')
        ActionChains(d).move_to_element(button).click().perform()
    before = room_now(ctx, room)['connectedSince']
    # The unit answers its connection and read (about 215 frames), then falls silent a hundred frames into
    # the upload's 212.
    ctx.run(ctx.args.silence_unit_cmd.replace('{frames}', '315'), room)
    try:
        eventually(lambda: connected_anew(before), 30, 'the silent-to-be unit connected and read')
        d = ctx.shared(TABLET)
        ctx.open_room(d, room)
        upload(d)
        # Under way, the room is busy: since when, and since when its unit is connected.
        wait(d, lambda: 'connected since' in d.find_element(By.ID, 'room-connected').text, 5, 'busy, connected since')
        told = lambda: d.find_element(By.ID, 'room-upload').is_displayed() and d.find_element(By.ID, 'room-upload').text
        text = wait(d, told, 20, 'the cut-off upload is told')
        assert 'some new values and some old ones' in text and 'Upload a whole configuration file' in text, text
        # The message of the failed upload says the unit stopped answering, and never that it took nothing.
        said = wait(d, lambda: toast(d), 5, 'the failed upload is told')
        assert 'stopped answering' in said and 'none of the values' not in said, said
        d.find_element(By.ID, 'lang').click()
        wait(d, lambda: '新旧数值混杂' in (told() or ''), 5, 'the notice in Chinese')
        d.find_element(By.ID, 'lang').click()
        wait(d, lambda: 'some new values' in (told() or ''), 5, 'the notice in English again')
    finally:
        ctx.run(ctx.args.lose_cmd, room)
        ctx.run(ctx.args.restore_cmd, room)
    before = eventually(lambda: connected_anew(before), 30, 'the unit connected and read again')['connectedSince']
    # A read cannot tell which values the unit took: the notice stays until a whole upload.
    wait(d, lambda: control(d, 'master.music').is_enabled(), 10, 'the page shows the room connected')
    assert wait(d, told, 3, 'the notice stays')
    upload(d)
    wait(d, lambda: 'Uploaded' in toast(d), 30, 'the whole upload ends')
    wait(d, lambda: not d.find_element(By.ID, 'room-upload').is_displayed(), 3, 'the notice goes')
    assert room_now(ctx, room)['upload'] is None
    os.unlink(path)


def fill_queue(ctx, room):
    """Changes of distinct settings from this address (the browser's too) until the room's queue takes no more;
    returns their threads."""
    held = room_now(ctx, room)['settings']
    names = [m['name'] for m in json.loads(ctx.api('GET', '/api/v1/settings')[1])
             if m['live'] and not m['staff'] and held.get(m['name']) and held[m['name']]['value'] is not None]
    answers, threads = [], []
    for name in names[:12]:
        t = threading.Thread(target=lambda n=name: answers.append(
            ctx.api('PATCH', ctx.room_path(room, '/settings'), {n: held[n]['value']})[0]), daemon=True)
        t.start()
        threads.append(t)
    eventually(lambda: 429 in answers, 3, 'the queue is full')
    return threads


def test_a_change_turned_away_says_why_and_what_to_do(ctx):
    if not (ctx.args.pause_unit_cmd and ctx.args.resume_unit_cmd and ctx.args.drop_other_room_cmd
            and ctx.args.restore_rooms_cmd):
        return 'skipped: give --pause-unit-cmd, --resume-unit-cmd, --drop-other-room-cmd and --restore-rooms-cmd'
    room = ctx.args.other_room
    cases = [  # language, what happens to the change, what the message must say
        ('en', 'queue-full', ['Too many changes are waiting for this room', 'Wait a moment, then make it again.']),
        ('zh', 'queue-full', ['等待执行的修改太多', '请稍等片刻后再修改一次。']),
        ('en', 'room-removed', ['taken out of the service’s rooms', 'ask for it to be put back in the rooms file']),
        ('zh', 'room-removed', ['已从服务的房间列表中移除', '请让管理员把它加回房间文件']),
    ]
    for lang, what, said in cases:
        eventually(lambda: room_now(ctx, room)['state'] == 'connected', 30, 'the room is connected')
        d = ctx.shared(PHONE, lang=lang)
        ctx.open_room(d, room)
        s = control(d, 'master.music')
        before = s.get_attribute('value')
        count_patches(d)
        threads = []
        ctx.run(ctx.args.pause_unit_cmd, room)
        try:
            if what == 'queue-full':
                threads = fill_queue(ctx, room)
                s.send_keys(Keys.ARROW_LEFT if int(before) > 0 else Keys.ARROW_RIGHT)
            else:
                s.send_keys(Keys.ARROW_LEFT if int(before) > 0 else Keys.ARROW_RIGHT)
                wait(d, lambda: d.execute_script('return window.__patches.open') == 1, 3, 'the change waits for the unit')
                ctx.run(ctx.args.drop_other_room_cmd, room)
            text = wait(d, lambda: toast(d), 5, 'the page tells what happened')
        finally:
            ctx.run(ctx.args.resume_unit_cmd, room)
            if what == 'room-removed':
                ctx.run(ctx.args.restore_rooms_cmd, room)
            for t in threads:
                t.join(30)
        assert all(part in text for part in said), (lang, what, text)
        if what == 'queue-full':
            assert control(d, 'master.music').get_attribute('value') == before, 'the slider springs back'
        else:
            wait(d, lambda: d.find_elements(By.ID, 'gone'), 5, 'the page of the removed room closes')


def test_clear_text_tokens_warn_the_technician(ctx):
    # On loopback nothing crosses a network: no warning. On a network address without TLS, in a network
    # namespace of the test's own with a browser of its own there, the technician's page warns.
    d = ctx.shared(TABLET)
    ctx.open_room(d, ctx.args.room)
    wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '#technician [data-setting]'), 5)
    assert not d.find_elements(By.ID, 'cleartext'), 'no warning on loopback'
    if not (ctx.args.qrm460d and ctx.args.tokens_file and shutil.which('unshare') and shutil.which('ip')):
        return 'skipped in part: give --qrm460d and --tokens-file, and have unshare and ip'
    command = ['unshare', '-Urn', sys.executable, os.path.abspath(__file__), '--in-namespace',
               '--qrm460d', ctx.args.qrm460d, '--tokens-file', ctx.args.tokens_file,
               '--technician-token=' + ctx.args.technician_token]
    if ctx.args.chromium:
        command += ['--chromium', ctx.args.chromium]
    if ctx.args.chromedriver:
        command += ['--chromedriver', ctx.args.chromedriver]
    run = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if run.returncode == 77:
        return 'skipped in part: no network namespace here: ' + run.stderr.strip()[-200:]
    assert run.returncode == 0, run.stdout + run.stderr
    print(run.stdout.rstrip())


def test_a_lower_power_on_maximum_narrows_the_master_slider(ctx):
    # Uploaded by another panel or a script while the page is open: the slider ends where the unit now stops.
    room = ctx.args.room
    status, config = ctx.api('GET', ctx.room_path(room, '/config'))
    assert status == 200, status
    top = ctx.setting(room, 'poweron.music.max')['value']
    lowered = re.sub(rb'(?m)^VOL0\.1=\d+', b'VOL0.1=30', config)
    assert lowered != config and top != 30, top
    d = ctx.shared(PHONE)
    ctx.open_room(d, room)
    assert control(d, 'master.music').get_attribute('max') == str(top)
    try:
        status, raw = ctx.api('PUT', ctx.room_path(room, '/config'), lowered.decode(), content_type='text/plain')
        assert status == 200, raw
        wait(d, lambda: control(d, 'master.music').get_attribute('max') == '30' and control(d, 'master.music').is_enabled(),
             10, 'the slider ends at the lowered maximum')
        control(d, 'master.music').send_keys(Keys.END)
        wait(d, lambda: ctx.setting(room, 'master.music')['value'] == 30, 5, 'End sends the lowered maximum')
    finally:
        status, raw = ctx.api('PUT', ctx.room_path(room, '/config'), config.decode(), content_type='text/plain')
        assert status == 200, raw
    wait(d, lambda: control(d, 'master.music').get_attribute('max') == str(top), 10, 'the slider widens again')


def test_a_withdrawn_token_signs_the_page_out_and_says_why(ctx):
    if not (ctx.args.qrm460d and ctx.args.tokens_file and ctx.args.restore_rooms_cmd):
        return 'skipped: give --qrm460d, --tokens-file and --restore-rooms-cmd'
    tokens, room = ctx.args.tokens_file, ctx.args.room

    def lines():
        with open(tokens, encoding='utf-8') as f:
            return f.read().splitlines()

    def add():
        old = set(lines())
        run = subprocess.run([ctx.args.qrm460d, '--add-token', 'staff', '--tokens', tokens],
                             capture_output=True, text=True, timeout=10, check=True)
        return run.stdout.strip().splitlines()[-1], next(l for l in lines() if l not in old)

    def withdraw(*gone):
        kept = [l for l in lines() if l not in gone]
        with open(tokens, 'w', encoding='utf-8') as f:  # in place: the file keeps its owner and mode
            f.write(''.join(l + '\n' for l in kept))
        ctx.run(ctx.args.restore_rooms_cmd, room)  # SIGHUP: the service reads its files again

    (a, line_a), (b, line_b) = add(), add()
    ctx.run(ctx.args.restore_rooms_cmd, room)
    signin_says = lambda: (lambda e: e[0].text if e else '')(d.find_elements(By.CSS_SELECTOR, '.signin .error'))
    try:
        d = ctx.shared(PHONE, token=a)
        ctx.open_room(d, room)
        page = d.current_window_handle
        # Someone signs in with another token in a second tab: this page's requests carry that one now, while its
        # event stream was begun with the first.
        d.switch_to.new_window('tab')
        d.get(ctx.url + '/')
        wait(d, lambda: d.find_element(By.ID, 'signout').is_displayed(), 5, 'signed in')
        d.find_element(By.ID, 'signout').click()
        wait(d, lambda: d.find_elements(By.ID, 'token'), 5, 'the sign-in')[0].send_keys(b + Keys.ENTER)
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'), 5, 'the rooms, signed in anew')
        d.close()
        d.switch_to.window(page)
        withdraw(line_b)
        # A change with the withdrawn token is refused (401): the page signs out and says why; nothing is sent.
        before = ctx.setting(room, 'master.music')['value']
        control(d, 'master.music').send_keys(Keys.ARROW_LEFT if before > 0 else Keys.ARROW_RIGHT)
        why = wait(d, signin_says, 10, 'a refused change signs the page out')
        assert 'no longer accepted' in why and 'Enter a valid token' in why, why
        assert ctx.setting(room, 'master.music')['value'] == before
        # Signed in with the first token, in the room; it is withdrawn in turn. The page sends nothing now: only
        # its event stream, closed by the service (4401), can bring the sign-in back.
        d.find_element(By.ID, 'token').send_keys(a + Keys.ENTER)
        wait(d, lambda: d.find_elements(By.CSS_SELECTOR, '[data-room]'), 5, 'the rooms, signed in again')
        ctx.open_room(d, room)
        withdraw(line_a)
        why = wait(d, signin_says, 10, 'the closed event stream signs the page out')
        assert 'no longer accepted' in why, why
        assert not d.find_elements(By.ID, 'room'), 'the room is no longer shown'
    finally:
        if line_a in lines() or line_b in lines():
            withdraw(line_a, line_b)


class Venue:
    """A service of the test's own as deployed with TLS, its certificate made here, with one unit that refuses
    the music key and answers 10 ms late (a read runs for seconds). Its address may be locked out by a test."""
    ROOM = 'Hall'

    def __init__(self, args):
        self.folder = tempfile.mkdtemp(prefix='qrm460-tls-')
        cert, key = self.path('cert.pem'), self.path('key.pem')
        subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
                        '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert],
                       check=True, capture_output=True, timeout=60)
        self.ssl = ssl.create_default_context(cafile=cert)
        self.processes = []
        sim_log = self.start('qrm460-sim', [args.sim, '--tcp', '0', '--log', '--refuse-key', '--answer-delay', '10'])
        found = lambda: re.search(r'tcp://127\.0\.0\.1:\d+', first_line_of(sim_log))
        unit = eventually(found, 10, 'the unit of the TLS service listens').group(0)
        rooms = self.path('rooms.conf')
        with open(rooms, 'w', encoding='utf-8') as f:
            f.write('%s %s\n' % (unit, self.ROOM))
        with socket.socket() as s:
            s.bind(('127.0.0.1', 0))
            port = s.getsockname()[1]
        self.start('qrm460d', [args.qrm460d, '--rooms', rooms, '--tokens', args.tokens_file,
                               '--listen', '127.0.0.1:%d' % port, '--cert', cert, '--key', key])
        self.url = 'https://127.0.0.1:%d' % port

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, name, argv):
        log = self.path(name + '.log')
        with open(log, 'w') as out:
            self.processes.append((name, subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT), log))
        return log

    def stop(self):
        # Each program must end as asked, with no sanitizer report.
        faults = []
        for name, process, log in reversed(self.processes):
            process.send_signal(signal.SIGINT if name == 'qrm460-sim' else signal.SIGTERM)
            try:
                process.wait(15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            text = open(log, encoding='utf-8', errors='replace').read()
            if process.returncode != 0 or SANITIZER_REPORT.search(text):
                faults.append('%s ended with %d:\n%s' % (name, process.returncode, text[-3000:]))
        shutil.rmtree(self.folder, ignore_errors=True)
        assert not faults, '\n'.join(faults)


SANITIZER_REPORT = re.compile(r'ERROR: (Address|Leak)Sanitizer|runtime error: |SUMMARY: UndefinedBehaviorSanitizer')


def first_line_of(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.readline()
    except FileNotFoundError:
        return ''


class at_venue:
    """The context's URL and trust turned to the TLS service for a case, and back after; the service started
    when first needed. None when the test cannot start it."""

    def __init__(self, ctx):
        self.ctx = ctx

    def __enter__(self):
        ctx = self.ctx
        if not (ctx.args.qrm460d and ctx.args.sim and ctx.args.tokens_file and shutil.which('openssl')):
            return None
        if ctx.venue is None:
            ctx.venue = Venue(ctx.args)
        self.saved = ctx.url, ctx.ssl
        ctx.url, ctx.ssl = ctx.venue.url, ctx.venue.ssl

        def ready():
            try:
                status, raw = ctx.api('GET', ctx.room_path(Venue.ROOM))
            except OSError:
                return False
            return status == 200 and json.loads(raw)['state'] == 'connected' and json.loads(raw)['master'] is not None
        eventually(ready, 30, 'the room of the TLS service connected and read')
        return ctx.venue

    def __exit__(self, *_):
        if hasattr(self, 'saved'):
            self.ctx.url, self.ctx.ssl = self.saved
        return False


VENUE_NEEDS = 'skipped: give --qrm460d, --sim and --tokens-file, and have openssl'


def test_tls_as_deployed_serves_the_page_and_a_wss_event_stream(ctx):
    with at_venue(ctx) as venue:
        if not venue:
            return VENUE_NEEDS
        d = ctx.shared(PHONE)
        d.get(ctx.url + '/')
        tile = '[data-room="%s"]' % Venue.ROOM
        # Connected is shown only once the event stream said hello: over HTTPS the page can only have it by wss:.
        wait(d, lambda: 'state-connected' in d.find_element(By.CSS_SELECTOR, tile).get_attribute('class'), 10,
             'the room shows connected')
        assert d.execute_script('return location.protocol') == 'https:'
        music = room_now(ctx, Venue.ROOM)['master']['music']
        changed = music - 1 if music > 0 else 1
        status, raw = ctx.api('PATCH', ctx.room_path(Venue.ROOM, '/settings'), {'master.music': changed})
        assert status == 200, raw
        wait(d, lambda: d.find_element(By.CSS_SELECTOR, tile + ' .master .value').text == str(changed), 5,
             'a change made elsewhere comes through the stream')
        assert not d.find_element(By.ID, 'banner').is_displayed() and not console_errors(d)


def test_a_music_key_the_unit_refuses_is_put_back(ctx):
    with at_venue(ctx) as venue:
        if not venue:
            return VENUE_NEEDS
        d = ctx.shared(TABLET)
        ctx.open_room(d, Venue.ROOM)
        readouts = [m for m in json.loads(ctx.api('GET', '/api/v1/settings')[1]) if m['name'] == 'key'][0]['readouts']
        checked = lambda: [e.get_attribute('value') for e in d.find_elements(By.CSS_SELECTOR, '#room input[data-setting="key"]:checked')]
        assert checked() == [], 'the key is unknown until set'
        button = choice(d, 'key', readouts.index('sharp2'))
        d.execute_script('arguments[0].scrollIntoView({block: "center"})', button)
        ActionChains(d).move_to_element(button).click().perform()
        text = wait(d, lambda: toast(d), 5, 'the refusal is told')
        assert 'refused the music key' in text, text
        wait(d, lambda: checked() == [], 3, 'the key the unit keeps is shown again: unknown')
        assert 'unknown' in d.find_element(By.CSS_SELECTOR, '#room .keys legend').text
        assert ctx.setting(Venue.ROOM, 'key') == {'value': None, 'text': None}


def test_a_transfer_under_way_holds_the_controls_and_sends_nothing(ctx):
    with at_venue(ctx) as venue:
        if not venue:
            return VENUE_NEEDS
        d = ctx.shared(TABLET)
        ctx.open_room(d, Venue.ROOM)
        count_patches(d)
        before = int(control(d, 'master.music').get_attribute('value'))
        answer = []
        # A read started by another technician: the unit answers late, so it runs for seconds.
        reader = threading.Thread(target=lambda: answer.append(ctx.api('POST', ctx.room_path(Venue.ROOM, '/read'))),
                                  daemon=True)
        reader.start()
        notice = wait(d, lambda: d.find_element(By.ID, 'room-notice').is_displayed() and d.find_element(By.ID, 'room-notice').text,
                      5, 'the running read is told')
        assert 'A transfer runs' in notice, notice
        live = [e for e in d.find_elements(By.CSS_SELECTOR, '#room [data-setting], #read, #import') if e.tag_name in ('input', 'select', 'button')]
        assert live and not any(e.is_enabled() for e in live), [e.get_attribute('data-setting') for e in live if e.is_enabled()]
        # A click on the held slider meanwhile changes nothing.
        s = control(d, 'master.music')
        ActionChains(d).move_to_element_with_offset(s, -s.size['width'] // 3, 0).click().perform()
        assert room_now(ctx, Venue.ROOM)['state'] == 'busy', 'the read still ran'
        reader.join(60)
        assert answer and answer[0][0] == 200, answer
        wait(d, lambda: control(d, 'master.music').is_enabled(), 10, 'the controls come back when the read ends')
        assert control(d, 'master.music').get_attribute('value') == str(before)
        # A change now goes; once it is answered, it is the only one the page sent.
        control(d, 'master.music').send_keys(Keys.ARROW_LEFT if before > 0 else Keys.ARROW_RIGHT)
        after = before - 1 if before > 0 else 1
        wait(d, lambda: ctx.setting(Venue.ROOM, 'master.music')['value'] == after, 5, 'the change after the read')
        wait(d, lambda: d.execute_script('return window.__patches.open') == 0, 5, 'the change answered')
        assert [json.loads(b) for b in d.execute_script('return window.__patches.bodies')] == [{'master.music': after}]


def test_wrong_tokens_lock_the_address_out_and_the_page_says_so(ctx):
    # Last of the TLS service's cases: its address is locked out for a minute after this one, so it is stopped.
    try:
        with at_venue(ctx) as venue:
            if not venue:
                return VENUE_NEEDS
            d = ctx.shared(PHONE)
            ctx.open_room(d, Venue.ROOM)
            before = control(d, 'master.music').get_attribute('value')
            for _ in range(11):
                ctx.api('GET', '/api/v1/whoami', token='not-a-token')
            control(d, 'master.music').send_keys(Keys.ARROW_LEFT if int(before) > 0 else Keys.ARROW_RIGHT)
            text = wait(d, lambda: toast(d), 5, 'the lock-out is told')
            assert 'Too many wrong tokens came from this address' in text and 'Try again in a minute' in text, text
            wait(d, lambda: control(d, 'master.music').get_attribute('value') == before, 3, 'the slider springs back')
            assert ctx.api('GET', '/api/v1/whoami')[0] == 429
    finally:
        if ctx.venue is not None:
            venue, ctx.venue = ctx.venue, None
            venue.stop()


NAMESPACE_ADDRESS = '10.46.0.1'


def cleartext_in_namespace(args):
    """Inside a network namespace of its own: a service on a network address without TLS, and a browser there."""
    up = subprocess.run(['sh', '-c', 'ip link set lo up && ip addr add %s/32 dev lo' % NAMESPACE_ADDRESS],
                        capture_output=True, text=True)
    if up.returncode != 0:
        sys.stderr.write(up.stderr)
        return 77
    folder = tempfile.mkdtemp(prefix='qrm460-ns-')
    rooms = os.path.join(folder, 'rooms.conf')
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        nobody = s.getsockname()[1]
    with open(rooms, 'w', encoding='utf-8') as f:
        f.write('tcp://127.0.0.1:%d Room 1\n' % nobody)
    with socket.socket() as s:
        s.bind((NAMESPACE_ADDRESS, 0))
        port = s.getsockname()[1]
    log = open(os.path.join(folder, 'qrm460d.log'), 'w+')
    service = subprocess.Popen([args.qrm460d, '--rooms', rooms, '--tokens', args.tokens_file,
                                '--listen', '%s:%d' % (NAMESPACE_ADDRESS, port)], stdout=log, stderr=subprocess.STDOUT)
    args.url = 'http://%s:%d' % (NAMESPACE_ADDRESS, port)
    ctx = Context(args)
    try:
        def answers():
            try:
                return ctx.api('GET', '/api/v1/whoami')[0] == 200
            except OSError:
                return False
        eventually(answers, 10, 'the service in the namespace answers')
        for lang, said in (('en', 'unencrypted'), ('zh', '没有加密')):
            d = ctx.shared(TABLET, lang=lang)
            d.get(ctx.url + '/#/room/' + urllib.parse.quote('Room 1'))
            warning = wait(d, lambda: d.find_element(By.ID, 'cleartext'), 10, 'the technician is warned (%s)' % lang)
            assert said in warning.text and 'HTTPS' in warning.text, warning.text
            check_readable(d, 'the clear-text warning %s' % lang)
            print('    %s: %s' % (lang, warning.text))
    finally:
        ctx.close(everything=True)
        service.terminate()
        service.wait(10)
        log.seek(0)
        journal = log.read()
        log.close()
        shutil.rmtree(folder, ignore_errors=True)
    assert 'without TLS' in journal, journal
    return 0


def main():
    env = os.environ.get
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--url', default=env('QRM_WEB_URL', 'http://127.0.0.1:8460'))
    p.add_argument('--room', default=env('QRM_WEB_ROOM', 'Room 1'), help='the room most tests use')
    p.add_argument('--other-room', default=env('QRM_WEB_OTHER_ROOM', 'Room 2'), help='the room that is lost and back')
    p.add_argument('--sim-log', action='append', default=[s for s in env('QRM_WEB_SIM_LOGS', '').split(';') if s],
                   help='ROOM=PATH of a simulated unit started with --log')
    p.add_argument('--lose-cmd', default=env('QRM_WEB_LOSE_CMD'), help='stops the unit of {room}')
    p.add_argument('--restore-cmd', default=env('QRM_WEB_RESTORE_CMD'), help='starts the unit of {room} again')
    p.add_argument('--add-room-cmd', default=env('QRM_WEB_ADD_ROOM_CMD'), help='adds --added-room to the rooms file')
    p.add_argument('--remove-room-cmd', default=env('QRM_WEB_REMOVE_ROOM_CMD'), help='takes it out again')
    p.add_argument('--added-room', default=env('QRM_WEB_ADDED_ROOM', 'Room 4'))
    p.add_argument('--pause-unit-cmd', default=env('QRM_WEB_PAUSE_UNIT_CMD'), help='makes the unit of {room} fall silent')
    p.add_argument('--resume-unit-cmd', default=env('QRM_WEB_RESUME_UNIT_CMD'), help='lets it answer again')
    p.add_argument('--stop-service-cmd', default=env('QRM_WEB_STOP_SERVICE_CMD'))
    p.add_argument('--start-service-cmd', default=env('QRM_WEB_START_SERVICE_CMD'))
    p.add_argument('--staff-token', default=env('QRM_STAFF_TOKEN', ''))
    p.add_argument('--technician-token', default=env('QRM_TECHNICIAN_TOKEN', ''))
    p.add_argument('--screenshots', default=env('QRM_WEB_SCREENSHOTS', ''), help='folder for the screenshots')
    p.add_argument('--picture-room', default=env('QRM_WEB_PICTURE_ROOM', ''),
                   help='the room of the layout checks and screenshots (default: --room)')
    p.add_argument('--drop-other-room-cmd', default=env('QRM_WEB_DROP_OTHER_ROOM_CMD'),
                   help='reads the rooms file again without --other-room')
    p.add_argument('--restore-rooms-cmd', default=env('QRM_WEB_RESTORE_ROOMS_CMD'), help='reads it again with every room')
    p.add_argument('--silence-unit-cmd', default=env('QRM_WEB_SILENCE_UNIT_CMD'),
                   help='starts the unit of {room} again to fall silent after {frames} request frames')
    p.add_argument('--raw-port', action='append', default=[], help="ROOM=PORT: a room's raw port (--passthrough)")
    p.add_argument('--qrm460d', default=env('QRM460D', ''), help='the service program, for a service of its own')
    p.add_argument('--sim', default=env('QRM460_SIM', ''), help='the simulator, for units of a service of its own')
    p.add_argument('--tokens-file', default=env('QRM_WEB_TOKENS_FILE', ''), help="the service's tokens file")
    p.add_argument('--in-namespace', action='store_true', help=argparse.SUPPRESS)
    p.add_argument('--only', default='', help='comma-separated parts of test names to run')
    p.add_argument('--chromium', default=env('CHROMIUM', ''))
    p.add_argument('--chromedriver', default=env('CHROMEDRIVER', '/usr/bin/chromedriver' if os.path.exists('/usr/bin/chromedriver') else ''))
    args = p.parse_args()
    if args.in_namespace:
        return cleartext_in_namespace(args)
    ctx = Context(args)
    tests = [(n, f) for n, f in globals().items() if n.startswith('test_') and callable(f)]
    if args.only:
        tests = [(n, f) for n, f in tests if any(o in n for o in args.only.split(','))]
        if not tests:
            print('FAIL: --only %s names no test; the tests are:\n  %s' % (
                args.only, '\n  '.join(n for n in globals() if n.startswith('test_'))))
            return 1
    # In CI (CI set) a test that could not do its work fails: what it left out was not tested.
    ci = bool(env('CI'))
    failed = 0
    for name, test in tests:
        started = time.monotonic()
        try:
            note = test(ctx)
            if note and ci:
                failed += 1
            print('%s %s (%.1f s)%s' % (('FAIL' if ci else 'SKIP') if note else 'PASS', name,
                                        time.monotonic() - started, ': ' + note if note else ''))
        except Exception:
            failed += 1
            print('FAIL %s' % name)
            traceback.print_exc()
        finally:
            ctx.close()
    try:
        ctx.close(everything=True)
    except Exception:
        failed += 1
        print('FAIL stopping what the tests started')
        traceback.print_exc()
    print('%d of %d failed' % (failed, len(tests)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
