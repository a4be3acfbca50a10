// The web panel: the rooms of the venue, and one room's controls for staff and technicians, all through the
// service's API and its event stream.

import { chooseLanguage, formatSince, language, setLanguage, tr } from './i18n.js';
import { Events, request, roomPath, setToken, token } from './api.js';
import { Binding, choices, dropdown, el, fixed, slider, toggle, valueOf } from './controls.js';

const GROUPS = ['music', 'mic', 'echo'];
const GROUP_WORDS = { music: 'MUSIC', mic: 'MIC', echo: 'ECHO' };
const MUSIC_EQ = 8; // the first eight music settings are the EQ page (seven bands and the output), the rest C/SUB
const MAX_FILE = 64 * 1024;

const state = {
  role: null,
  tokenRequired: false,
  meta: [],
  metaBy: new Map(),
  rooms: new Map(),
  roomName: null,
  detail: null,
  bindings: new Map(),
  musicPage: 'eq',
  shown: { music: null, mic: null, echo: null }, // presets picked here and not yet answered
  progress: null,
  filter: '',
  events: null,
  prefetch: null,
  reachable: true, // the event stream is up: what the page shows of the rooms is current
  gone: null, // a room the rooms file no longer has, whose page was left
};

const $ = (id) => document.getElementById(id);
const view = () => $('view');

// ---- messages ---------------------------------------------------------------------------------------------

let toastTimer = 0;
function toast(text, kind = 'error') {
  const t = $('toast');
  t.textContent = text;
  t.className = `toast ${kind}`;
  t.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => { t.hidden = true; }, kind === 'error' ? 8000 : 3000);
}

// What to tell of a failed request, in the language shown.
function failureText(result) {
  const e = result.error || {};
  if (e.error === 'unreachable') return tr('The service cannot be reached. Check the network, then try again.');
  if (result.status === 403 && !e.message) return tr('Your role may not do this.');
  if (e.error === 'queue-full') {
    return sentences(tr('Too many changes are waiting for this room, so this one was not sent.'),
      tr('Wait a moment, then make it again.'));
  }
  if (e.error === 'room-removed') {
    const applied = Object.keys(e.applied || {});
    return sentences(tr('The room was taken out of the service’s rooms while this waited, so it was not done.'),
      applied.length ? tr('Values the unit took before: %1.', applied.join(', ')) : '',
      tr('If the room should be there, ask for it to be put back in the rooms file.'));
  }
  if (e.error === 'unit-timeout') {
    // Only a change's answer says what the unit took; a read sends no values, and an upload cut off is told
    // on the room's page (the unit holds some new values and some old ones).
    if (!e.applied) return sentences(e.message || tr('The unit did not answer.'));
    const applied = Object.keys(e.applied);
    const took = applied.length ? tr('Values it took before: %1.', applied.join(', ')) : tr('It took none of the values.');
    return sentences(e.message || tr('The unit did not answer.'), took);
  }
  if (e.setting) {
    // Name the setting and what it takes: the service's message alone does not say which one of a request.
    const why = tr('The service refused %1: %2', e.setting, e.message || `HTTP ${result.status}`);
    return e.takes ? sentences(why, tr('It takes %1.', e.takes)) : why;
  }
  return e.message ? tr('The service refused: %1', e.message) : `HTTP ${result.status}`;
}

// Sentences joined as the language writes them: the service's own message may lack a capital or a full stop.
function sentences(...parts) {
  const zh = language() === 'zh';
  return parts.map((p) => String(p).trim()).filter(Boolean).map((p) => {
    const capital = p.charAt(0).toLocaleUpperCase() + p.slice(1);
    return /[.!?。！？]$/.test(capital) ? capital : `${capital}${zh ? '。' : '.'}`;
  }).join(zh ? '' : ' ');
}

function refused(result) {
  if (result.status === 401) {
    signOut(WITHDRAWN);
    return;
  }
  toast(failureText(result));
}

function setBanner(show) {
  const b = $('banner');
  b.textContent = tr('The service cannot be reached. Reconnecting…');
  b.hidden = !show;
}

// ---- the header -------------------------------------------------------------------------------------------

function renderHeader() {
  const lang = $('lang');
  lang.textContent = language() === 'zh' ? 'English' : '中文';
  lang.setAttribute('aria-label', `${tr('Language')}: ${language() === 'zh' ? 'English' : '中文'}`);
  lang.setAttribute('lang', language() === 'zh' ? 'en' : 'zh-CN');
  const out = $('signout');
  out.textContent = tr('Sign out');
  out.hidden = !token();
  // The role alone fits a phone's header; a screen reader hears the whole sentence.
  const signedIn = state.role && state.tokenRequired;
  $('who').replaceChildren(...(signedIn ? [el('span', { class: 'sr-only', text: `${tr('Signed in as')} ` }), tr(state.role)] : []));
  $('brand').setAttribute('aria-label', `QRM-460 — ${tr('Rooms')}`);
  if (!$('banner').hidden) setBanner(true);
}

// ---- sign-in ----------------------------------------------------------------------------------------------

function askToken(why) {
  return new Promise((resolve) => {
    const input = el('input', { id: 'token', type: 'password', autocomplete: 'current-password', required: true, spellcheck: 'false' });
    const form = el('form', { class: 'signin', onsubmit: (e) => {
      e.preventDefault();
      if (!input.value.trim()) return;
      setToken(input.value.trim());
      resolve();
    } }, [
      el('h1', { text: tr('Sign in') }),
      el('p', { text: tr('Enter the token you were given for this panel.') }),
      why ? el('p', { class: 'error', role: 'alert', text: why }) : null,
      el('label', { for: 'token', text: tr('Token') }),
      input,
      el('button', { type: 'submit', class: 'primary', text: tr('Sign in') }),
    ]);
    view().replaceChildren(form);
    input.focus();
  });
}

async function signIn(first) {
  // Signed out by the service, the page was loaded afresh: the sign-in says why.
  let why = sessionStorage.getItem(SIGNED_OUT) ? tr(sessionStorage.getItem(SIGNED_OUT)) : '';
  sessionStorage.removeItem(SIGNED_OUT);
  for (let attempt = 0; ; ++attempt) {
    const r = attempt === 0 && first ? await first : await request('GET', '/api/v1/whoami');
    if (r.ok) {
      state.role = r.data.role;
      state.tokenRequired = !!r.data.tokenRequired;
      state.cleartext = !!r.data.cleartext;
      renderHeader();
      return;
    }
    if (r.status === 401) {
      if (token()) why = tr('The token was not accepted. Check it and enter it again.');
      setToken('');
      renderHeader();
      await askToken(why);
    } else if (r.status === 429) {
      setToken('');
      await askToken(tr('Too many failed attempts. Wait a minute, then try again.'));
    } else {
      setBanner(true);
      await new Promise((res) => setTimeout(res, 2000));
    }
  }
}

// Why the service signed the page out, kept across the reload that follows (untranslated: the sign-in
// translates it in the language shown then).
const SIGNED_OUT = 'qrm460.signedOut';
const WITHDRAWN = 'Your token is no longer accepted, so you were signed out. Enter a valid token to sign in again.';

function signOut(why) {
  if (typeof why === 'string') sessionStorage.setItem(SIGNED_OUT, why);
  setToken('');
  if (state.events) state.events.stop();
  location.hash = '#/';
  location.reload();
}

// ---- rooms overview ---------------------------------------------------------------------------------------

// What the page can say of a room's state: nothing while the service cannot be reached.
function shownState(room) {
  return state.reachable ? room.state || 'searching' : 'unknown';
}

function stateText(room) {
  if (!state.reachable) return tr('state unknown: the service cannot be reached');
  const word = tr(room.state || 'searching');
  if (room.state === 'lost') return tr('lost since %1', formatSince(room.since));
  return room.since ? `${word} · ${tr('since %1', formatSince(room.since))}` : word;
}

// Rooms that need someone first (lost, then not ready yet), then by name.
function rank(room) {
  switch (shownState(room)) {
  case 'lost': return 0;
  case 'searching': return 1;
  default: return 2;
  }
}

function sortedRooms(rooms) {
  const locale = language() === 'zh' ? 'zh-CN' : 'en';
  return rooms.sort((a, b) => rank(a) - rank(b) || a.room.localeCompare(b.room, locale, { numeric: true }));
}

function countText() {
  const all = [...state.rooms.values()];
  const parts = [tr(all.length === 1 ? '%1 room' : '%1 rooms', all.length)];
  if (state.reachable) {
    const lost = all.filter((r) => r.state === 'lost').length;
    const waiting = all.filter((r) => r.state === 'searching').length;
    if (lost) parts.push(tr('%1 lost', lost));
    if (waiting) parts.push(tr('%1 not connected yet', waiting));
  }
  return parts.join(' · ');
}

function tileContent(room) {
  const masters = GROUPS.map((g) => el('span', { class: 'master' }, [
    el('span', { class: 'group', text: GROUP_WORDS[g] }),
    el('span', { class: 'value', text: room.master && room.master[g] !== null && room.master[g] !== undefined ? String(room.master[g]) : '–' }),
  ]));
  return [
    el('span', { class: 'tile-name', text: room.room }),
    el('span', { class: 'tile-state', text: stateText(room) }),
    connectedText(room) ? el('span', { class: 'tile-state', text: connectedText(room) }) : null,
    el('span', { class: 'masters' }, masters),
    room.mute ? el('span', { class: 'badge mute', text: tr('Mute') }) : null,
  ].filter(Boolean);
}

function tile(room) {
  return el('li', {}, el('button', { type: 'button', class: `tile state-${shownState(room)}`, 'data-room': room.room,
    onclick: () => { location.hash = `#/room/${encodeURIComponent(room.room)}`; } }, tileContent(room)));
}

function renderTiles() {
  const list = $('tiles');
  if (!list) return;
  const needle = state.filter.trim().toLowerCase();
  const rooms = sortedRooms([...state.rooms.values()].filter((r) => r.room.toLowerCase().includes(needle)));
  // The same rooms in the same order (a value or a state changed): the tiles are filled again in place, so the
  // one with the keyboard's focus keeps it; moved, the focus goes with its room.
  const buttons = [...list.children].map((li) => li.firstElementChild);
  if (buttons.length === rooms.length && buttons.every((b, i) => b.getAttribute('data-room') === rooms[i].room)) {
    rooms.forEach((room, i) => {
      buttons[i].className = `tile state-${shownState(room)}`;
      buttons[i].replaceChildren(...tileContent(room));
    });
  } else {
    const focused = document.activeElement && list.contains(document.activeElement)
      ? document.activeElement.getAttribute('data-room') : null;
    list.replaceChildren(...rooms.map(tile));
    if (focused !== null) {
      const again = [...list.querySelectorAll('[data-room]')].find((b) => b.getAttribute('data-room') === focused);
      if (again) again.focus();
    }
  }
  const count = $('room-count');
  if (count) count.textContent = countText();
  if (rooms.length) markOnce('rooms-usable');
  const empty = $('empty');
  empty.hidden = rooms.length > 0;
  empty.textContent = state.rooms.size === 0 ? tr('No rooms are configured in the service.') : tr('No room matches “%1”.', state.filter);
}

function renderOverview() {
  state.roomName = null;
  state.detail = null;
  state.bindings.clear();
  document.title = `QRM-460 — ${tr('Rooms')}`;
  const filter = el('input', { type: 'search', id: 'filter', value: state.filter, 'aria-label': tr('Filter rooms by name'),
    placeholder: tr('Filter rooms by name'), oninput: (e) => { state.filter = e.target.value; renderTiles(); } });
  const gone = state.gone;
  state.gone = null;
  view().replaceChildren(el('section', { class: 'overview' }, [
    el('h1', { text: tr('Rooms') }),
    gone ? el('p', { class: 'notice', id: 'gone', role: 'alert',
      text: tr('The room %1 was taken out of the service’s rooms, so its page was closed.', gone) }) : null,
    el('p', { class: 'count', id: 'room-count' }),
    filter,
    el('ul', { class: 'tiles', id: 'tiles' }),
    el('p', { class: 'empty', id: 'empty', hidden: true }),
  ]));
  renderTiles();
}

async function loadRooms() {
  const r = await request('GET', '/api/v1/rooms');
  if (!r.ok) return r;
  state.rooms = new Map(r.data.map((room) => [room.room, room]));
  return r;
}

// The room whose page is open was taken out of the rooms file: say so, and go back to the rooms.
function leaveGoneRoom() {
  if (!state.roomName || state.rooms.has(state.roomName)) return false;
  state.gone = state.roomName;
  state.roomName = null;
  if ($('dialog').open) $('dialog').close();
  if (location.hash === '#/' || location.hash === '') renderOverview();
  else location.hash = '#/';
  return true;
}

// ---- one room ---------------------------------------------------------------------------------------------

function patch(name) {
  return (wire) => request('PATCH', roomPath(state.roomName, '/settings'), { [name]: wire });
}

function bind(name) {
  const binding = new Binding(name, { send: patch(name), show: () => {}, onRefused: refused });
  if (!state.bindings.has(name)) state.bindings.set(name, []);
  state.bindings.get(name).push(binding);
  return binding;
}

function settingValue(name) {
  const s = state.detail && state.detail.settings ? state.detail.settings[name] : undefined;
  return valueOf(name, s);
}

function fillBindings() {
  for (const [name, list] of state.bindings) for (const b of list) b.update(settingValue(name));
  updateRanges();
  for (const kind of GROUPS) syncFaders(kind);
}

// The master volumes run from 0 to their power-on maximum, as the panel's master faders do (the power-on
// minimum is where a unit starts, not a floor).
function updateRanges() {
  for (const g of GROUPS) {
    const name = `master.${g}`;
    const hi = settingValue(`poweron.${g}.max`);
    for (const b of state.bindings.get(name) || []) {
      if (b.setRange) b.setRange(0, Number.isInteger(hi) ? hi : meta(name).max);
    }
  }
}

function meta(name) {
  return state.metaBy.get(name) || { name, max: 80, readouts: null, live: true };
}

function choiceList(name) {
  const m = state.metaBy.get(name);
  return m && m.readouts ? m.readouts : [];
}

function keyOptions() {
  const readouts = meta('key').readouts || [];
  const options = readouts.map((text, value) => {
    const m = /^(flat|sharp)(\d)$/.exec(text);
    if (!m) return { value, text: '♮', aria: tr('music key %1', tr('natural')), order: 0 };
    const n = Number(m[2]);
    return m[1] === 'flat'
      ? { value, text: `♭${n}`, aria: tr('music key %1', tr('flat %1', n)), order: -n }
      : { value, text: `♯${n}`, aria: tr('music key %1', tr('sharp %1', n)), order: n };
  });
  return options.sort((a, b) => a.order - b.order);
}

function staffSection() {
  const masters = GROUPS.map((g) => {
    const name = `master.${g}`;
    const row = slider(meta(name), GROUP_WORDS[g], bind(name), { big: true });
    row.querySelector('label').append(el('span', { class: 'sr-only', text: ` ${tr('master volume')}` }));
    return row;
  });
  const mute = toggle(meta('mute'), tr('Mute'), bind('mute'), { big: true });
  const selects = GROUPS.map((kind) => presetPicker(kind, tr('The unit’s choice is unknown.')));
  const key = choices('key', tr('Key'), keyOptions(), bind('key'), { cls: 'keys', unknown: tr('unknown') });
  const input = choices('input', tr('Input'), (meta('input').readouts || []).map((text, value) => ({ value, text })),
    bind('input'), { cls: 'inputs', unknown: tr('unknown') });
  return el('section', { class: 'staff', 'aria-label': tr('master volume') }, [
    el('div', { class: 'masters-block' }, [...masters, mute]),
    el('div', { class: 'selects-block' }, [...selects, key, input]),
  ]);
}

const PICKER_LABELS = { music: 'Music preset', mic: 'Microphone preset', echo: 'Echo program' };

// The preset whose settings a block's faders edit: one picked here and not yet answered, else the one in use,
// else (the service does not know the unit's choice) the first, as the unit's preset pages start.
function shownPreset(kind) {
  const list = choiceList(`select.${kind}`);
  if (state.shown[kind] && list.includes(state.shown[kind])) return state.shown[kind];
  const chosen = settingValue(`select.${kind}`);
  return chosen && list.includes(chosen) ? chosen : list[0];
}

function presetSettings(preset) {
  const prefix = `${String(preset).toLowerCase()}.`;
  return state.meta.filter((m) => m.name.startsWith(prefix));
}

function settingControl(m) {
  const label = m.parameter || m.name;
  if (!m.live) return fixed(m, label, bind(m.name));
  if (m.max === 1 && m.readouts && m.readouts.includes('on')) return toggle(m, label, bind(m.name));
  return slider(m, label, bind(m.name));
}

// Choosing a preset also puts it in use, as the panel's drop-down does; the faders of the technician's block
// follow at once, in place.
function presetPicker(kind, unknown) {
  const name = `select.${kind}`;
  const binding = bind(name);
  binding.onRefused = (result) => {
    state.shown[kind] = null;
    syncFaders(kind);
    refused(result);
  };
  return dropdown(name, tr(PICKER_LABELS[kind]), choiceList(name), binding, {
    unknown,
    fallback: () => shownPreset(kind),
    onPick: (preset) => {
      state.shown[kind] = preset;
      syncFaders(kind);
    },
  });
}

function dropBindingsIn(host) {
  for (const [name, list] of state.bindings) {
    const kept = list.filter((b) => !host.contains(b.root));
    if (kept.length) state.bindings.set(name, kept);
    else state.bindings.delete(name);
  }
}

// The faders of one block, for the preset it shows (and, for music, the page of it). Only they are built
// again: the picker, the focus and the scroll stay as they are.
function fillFaders(kind) {
  const host = $(`faders-${kind}`);
  if (!host) return;
  dropBindingsIn(host);
  const preset = shownPreset(kind);
  let settings = presetSettings(preset);
  if (kind === 'music') {
    settings = state.musicPage === 'eq' ? settings.slice(0, MUSIC_EQ) : settings.slice(MUSIC_EQ);
    $('musicpage-legend').textContent = `${preset} ${tr('page')}`;
  }
  host.dataset.preset = `${preset}/${kind === 'music' ? state.musicPage : ''}`;
  host.replaceChildren(...settings.map(settingControl));
  for (const m of settings) for (const b of state.bindings.get(m.name) || []) b.update(settingValue(m.name));
}

function syncFaders(kind) {
  const host = $(`faders-${kind}`);
  if (host && host.dataset.preset !== `${shownPreset(kind)}/${kind === 'music' ? state.musicPage : ''}`) fillFaders(kind);
}

function techUnknown() {
  return tr('The unit’s choice is unknown: the settings below are those of the preset shown.');
}

function musicBlock() {
  const page = state.musicPage;
  const pageButton = (value, label) => el('label', { class: 'choice' }, [
    el('input', { type: 'radio', name: 'musicpage', value, checked: page === value,
      onchange: () => { state.musicPage = value; fillFaders('music'); } }),
    el('span', { text: label }),
  ]);
  return el('section', { class: 'block', 'aria-labelledby': 'music-h' }, [
    el('h2', { id: 'music-h', text: 'MUSIC' }),
    presetPicker('music', techUnknown()),
    el('fieldset', { class: 'choices pages' }, [el('legend', { class: 'sr-only', id: 'musicpage-legend' }), pageButton('eq', tr('EQ')), pageButton('csub', tr('C/SUB'))]),
    el('div', { class: 'faders', id: 'faders-music' }),
  ]);
}

function presetBlock(kind, title) {
  return el('section', { class: 'block', 'aria-labelledby': `${kind}-h` }, [
    el('h2', { id: `${kind}-h`, text: title }),
    presetPicker(kind, techUnknown()),
    el('div', { class: 'faders', id: `faders-${kind}` }),
  ]);
}

function powerOnBlock() {
  const rows = GROUPS.map((g) => el('div', { class: 'poweron-row' }, [
    el('h3', { text: GROUP_WORDS[g] }),
    ...['min', 'max', 'mode'].map((k) => fixed(meta(`poweron.${g}.${k}`), tr({ min: 'Min', max: 'Max', mode: 'Mode' }[k]), bind(`poweron.${g}.${k}`))),
  ]));
  return el('section', { class: 'block', 'aria-labelledby': 'poweron-h' }, [
    el('h2', { id: 'poweron-h', text: tr('Power-on') }),
    ...rows,
    el('p', { class: 'note', text: tr('Sent only with an upload: import a file with the new value, or save, edit and upload.') }),
  ]);
}

function deviceBlock() {
  return el('section', { class: 'block', 'aria-labelledby': 'device-h' }, [
    el('h2', { id: 'device-h', text: tr('Device') }),
    toggle(meta('exciter'), tr('Exciter'), bind('exciter')),
    fixed(meta('lock'), tr('Lock'), bind('lock')),
  ]);
}

function transferBlock() {
  // The file input stays out of the way (and out of the tab order); a real button opens it, so the focus
  // ring shows where a keyboard user is.
  const file = el('input', { type: 'file', id: 'import', accept: '.txt,text/plain', class: 'sr-only', tabindex: '-1',
    'aria-hidden': 'true', onchange: (e) => { const f = e.target.files[0]; e.target.value = ''; if (f) importFile(f); } });
  const progress = el('div', { class: 'progress', id: 'progress', hidden: true }, [
    el('label', { for: 'progressbar', id: 'progress-label' }),
    el('progress', { id: 'progressbar', max: 100, value: 0, 'aria-label': tr('transfer progress') }),
  ]);
  return el('section', { class: 'block transfer' }, [
    el('div', { class: 'actions' }, [
      el('button', { type: 'button', id: 'read', class: 'action', text: tr('Read'), onclick: readAll }),
      el('button', { type: 'button', id: 'save', class: 'action', text: tr('Save'), onclick: saveConfig }),
      el('button', { type: 'button', id: 'import-button', class: 'action', text: tr('Import'), onclick: () => file.click() }),
      file,
    ]),
    progress,
  ]);
}

function renderTechnician() {
  const host = $('technician');
  if (!host) return;
  for (const [name, list] of state.bindings) {
    const kept = list.filter((b) => !host.contains(b.root));
    if (kept.length) state.bindings.set(name, kept);
    else state.bindings.delete(name);
  }
  // replaceChildren would write a null as the text "null": the warning is left out, not passed as nothing.
  host.replaceChildren(...[
    el('h2', { class: 'sr-only', text: tr('All settings') }),
    state.cleartext ? el('p', { class: 'notice', id: 'cleartext',
      text: tr('This page reaches the service unencrypted: a token can be read on the network. Ask for the service to be served over HTTPS (TLS).') }) : null,
    transferBlock(),
    el('div', { class: 'blocks' }, [musicBlock(), presetBlock('mic', 'MIC'), presetBlock('echo', 'ECHO'), powerOnBlock(), deviceBlock()]),
  ].filter(Boolean));
  for (const kind of GROUPS) fillFaders(kind);
  fillBindings();
  showProgress();
  applyRoomState();
}

function roomNotice(room) {
  switch (room.state) {
  case 'connected': return '';
  case 'lost': return tr('The unit of this room is lost since %1. Changes are not possible until it is back.', formatSince(room.since));
  case 'busy': return tr('A transfer runs. Changes are possible when it ends.');
  case 'passthrough': return tr('A panel holds this unit. Changes are possible when it lets go.');
  default: return tr('The unit of this room is not connected. Changes are not possible until it is.');
  }
}

function connectedText(room) {
  // `since` tells when a connected room's state began; for a room held or busy, since when its unit is there.
  if (!state.reachable || !room.connectedSince || room.state === 'connected' || room.state === 'lost') return '';
  return tr('unit connected since %1', formatSince(room.connectedSince));
}

function applyRoomState() {
  const room = state.rooms.get(state.roomName);
  const box = $('room');
  if (!room || !box) return;
  const shown = shownState(room);
  box.className = `room state-${shown}`;
  $('room-state').textContent = stateText(room);
  const connected = $('room-connected');
  connected.textContent = connectedText(room);
  connected.hidden = !connected.textContent;
  const notice = $('room-notice');
  notice.textContent = state.reachable ? roomNotice(room)
    : tr('The service cannot be reached, so the state of this room is unknown. Changes are not possible until it is back.');
  notice.hidden = !notice.textContent;
  const live = $('controls');
  if (live) live.disabled = shown !== 'connected';
  // An upload cut off leaves the unit with some new values and some old ones; only a whole upload tells.
  const cut = room.upload && room.upload.interrupted ? room.upload : null;
  const upload = $('room-upload');
  upload.textContent = cut ? tr('An upload to this unit was cut off at %1 (%2): the unit holds some new values and some old ones. Upload a whole configuration file to clear this.',
    formatSince(cut.since), tr(cut.reason === 'timeout' ? 'the unit stopped answering' : 'the unit was lost')) : '';
  upload.hidden = !cut;
  const held = $('room-held');
  if (held) {
    held.hidden = !(state.reachable && room.heldBy);
    $('room-held-text').textContent = room.heldBy ? tr('%1 holds this unit through its raw port.', room.heldBy) : '';
  }
}

async function releaseRoom() {
  const r = await request('POST', roomPath(state.roomName, '/release'));
  if (!r.ok) return refused(r);
  toast(tr('The unit was released.'), 'info');
  return undefined;
}

async function renderRoom(name) {
  state.roomName = name;
  state.gone = null;
  state.bindings.clear();
  document.title = `QRM-460 — ${name}`;
  const prefetched = state.prefetch && state.prefetch.name === name ? state.prefetch.result : null;
  state.prefetch = null;
  let r = prefetched ? await prefetched : null;
  if (!r || !r.ok) r = await request('GET', roomPath(name));
  if (state.roomName !== name) return;
  if (!r.ok) {
    if (r.status === 401) return signOut(WITHDRAWN);
    view().replaceChildren(el('p', { class: 'error', role: 'alert', text: failureText(r) }),
      el('a', { href: '#/', class: 'back', text: `← ${tr('Back to the rooms')}` }));
    return;
  }
  state.detail = r.data;
  state.rooms.set(name, { ...(state.rooms.get(name) || {}), ...summaryOf(r.data) });
  view().replaceChildren(el('section', { id: 'room' }, [
    el('a', { href: '#/', class: 'back', text: `← ${tr('Back to the rooms')}` }),
    el('h1', { text: name }),
    el('p', { class: 'room-state', id: 'room-state' }),
    el('p', { class: 'room-state', id: 'room-connected', hidden: true }),
    el('p', { class: 'notice', id: 'room-notice', role: 'status', hidden: true }),
    el('p', { class: 'notice', id: 'room-upload', hidden: true }),
    state.role === 'technician' ? el('div', { class: 'notice held', id: 'room-held', hidden: true }, [
      el('span', { id: 'room-held-text' }),
      el('button', { type: 'button', id: 'release', text: tr('Release'), onclick: releaseRoom }),
    ]) : null,
    el('fieldset', { id: 'controls', class: 'controls' }, [
      el('legend', { class: 'sr-only', text: name }),
      staffSection(),
      state.role === 'technician' ? el('div', { id: 'technician', class: 'technician' }) : null,
    ]),
  ]));
  if (state.role === 'technician') renderTechnician();
  else fillBindings();
  applyRoomState();
  markOnce('room-usable');
}

// For measuring how soon a page is usable (Performance API).
function markOnce(name) {
  if (!performance.getEntriesByName(name, 'mark').length) performance.mark(name);
}

function summaryOf(detail) {
  const { settings, ...summary } = detail;
  return summary;
}

// ---- transfers --------------------------------------------------------------------------------------------

function showProgress() {
  const p = state.progress;
  const box = $('progress');
  if (!box) return;
  if (!p || p.room !== state.roomName) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  $('progress-label').textContent = p.transfer === 'upload' ? tr('Uploading…') : tr('Reading…');
  const bar = $('progressbar');
  bar.max = p.total || 1;
  bar.value = p.done;
  bar.setAttribute('aria-valuetext', `${p.done} / ${p.total}`);
}

async function readAll() {
  const name = state.roomName;
  const r = await request('POST', roomPath(name, '/read'));
  if (!r.ok) return refused(r);
  if (state.roomName === name) {
    await refreshRoom();
    toast(tr('Read from the unit.'), 'info');
  }
}

async function saveConfig() {
  const name = state.roomName;
  const r = await request('GET', roomPath(name, '/config'));
  if (!r.ok) return refused(r);
  const blob = new Blob([r.data], { type: 'text/plain' });
  const url = URL.createObjectURL(blob);
  const a = el('a', { href: url, download: attachmentName(r.headers) || 'qrm460.txt', class: 'sr-only' });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The file name the service proposes (Content-Disposition), the one the panel and qrm460-ctl give a room's
// file. Header values reach a script as Latin-1: a UTF-8 name is decoded again.
function attachmentName(headers) {
  const value = headers && headers.get('Content-Disposition');
  if (!value) return '';
  const extended = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(value);
  if (extended) {
    try {
      return decodeURIComponent(extended[1]);
    } catch (e) { /* the plain name below */ }
  }
  const plain = /filename\s*=\s*"((?:[^"\\]|\\.)*)"/i.exec(value) || /filename\s*=\s*([^;]+)/i.exec(value);
  if (!plain) return '';
  const raw = plain[1].replace(/\\(.)/g, '$1').trim();
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(raw, (c) => c.charCodeAt(0) & 0xff));
  } catch (e) {
    return raw;
  }
}

// What an upload of the file would do, as the service works it out by the rule every import follows: nothing is
// sent until the upload button is pressed.
async function importFile(file) {
  if (file.size > MAX_FILE) return toast(tr('The file is larger than a configuration file can be.'));
  let text;
  try {
    text = await file.text();
  } catch (e) {
    return toast(tr('The file could not be read: %1', e.message));
  }
  const name = state.roomName;
  const r = await request('POST', roomPath(name, '/config/compare'), text, 'text/plain; charset=utf-8');
  if (state.roomName !== name) return undefined;
  if (!r.ok) {
    if (r.status === 401) return signOut(WITHDRAWN);
    if (r.error && r.error.error === 'bad-file') {
      return toast(sentences(tr('The file you imported is not a %1 configuration file.', 'QRM-460'), r.error.message || ''));
    }
    return refused(r);
  }
  confirmUpload(file.name, text, r.data);
  return undefined;
}

function confirmUpload(fileName, text, answer) {
  const dialog = $('dialog');
  const changes = answer.changes || [];
  const refusedKeys = answer.refused || [];
  const missing = answer.missing || [];
  const shown = (v) => (v && (v.text ?? v.value) !== null && (v.text ?? v.value) !== undefined ? String(v.text ?? v.value) : '–');
  const rows = changes.map((c) => el('tr', {}, [el('th', { scope: 'row', text: c.setting }), el('td', { text: shown(c.now) }), el('td', { text: shown(c.file) })]));
  const upload = el('button', { type: 'button', class: 'primary', id: 'confirm-upload', text: tr('Upload'),
    disabled: refusedKeys.length > 0,
    // Enter is how a dialog is often left: only a deliberate press (a click, the space bar) uploads.
    onkeydown: (e) => { if (e.key === 'Enter') e.preventDefault(); },
    onclick: async () => {
      dialog.close();
      const name = state.roomName;
      const r = await request('PUT', roomPath(name, '/config'), text, 'text/plain; charset=utf-8');
      if (!r.ok) return refused(r);
      if (state.roomName === name) await refreshRoom();
      toast(tr('Uploaded to the unit.'), 'info');
      return undefined;
    } });
  const cancel = el('button', { type: 'button', text: tr('Cancel'), onclick: () => dialog.close() });
  const summary = refusedKeys.length
    ? tr('The file cannot be uploaded: %1 of its values are not ones their settings take. Correct them in the file, then import it again.', refusedKeys.length)
    : changes.length ? tr('%1 settings would change.', changes.length) : tr('No setting differs: uploading changes nothing.');
  dialog.replaceChildren(...[
    el('h2', { id: 'dialog-title', text: tr('Upload %1 to %2?', fileName, state.roomName) }),
    el('p', { id: 'dialog-summary', class: refusedKeys.length ? 'error' : '', text: summary }),
    refusedKeys.length ? el('ul', { id: 'refused' }, refusedKeys.map((k) => el('li', {
      text: tr('Line %1: %2=%3 (it takes %4)', k.line, k.key, k.value, k.takes) }))) : null,
    missing.length ? el('div', {}, [
      el('p', { text: tr('Missing from the file, so they become:') }),
      el('ul', { id: 'missing' }, missing.map((k) => el('li', { text: `${k.key} → ${k.becomes}` }))),
    ]) : null,
    changes.length ? el('div', { class: 'difftable' }, el('table', { id: 'diff' }, [
      el('thead', {}, el('tr', {}, [el('th', { scope: 'col', text: tr('Setting') }), el('th', { scope: 'col', text: tr('Unit') }), el('th', { scope: 'col', text: tr('File') })])),
      el('tbody', {}, rows),
    ])) : null,
    el('div', { class: 'dialog-actions' }, [cancel, upload]),
  ].filter(Boolean));
  dialog.setAttribute('aria-labelledby', 'dialog-title');
  dialog.setAttribute('aria-describedby', 'dialog-summary');
  dialog.showModal();
  cancel.focus();
}

async function refreshRoom() {
  const name = state.roomName;
  if (!name) return;
  const r = await request('GET', roomPath(name));
  if (state.roomName !== name) return;
  if (r.status === 404) {
    await loadRooms();
    leaveGoneRoom();
    return;
  }
  if (!r.ok) return;
  state.detail = r.data;
  state.rooms.set(name, { ...(state.rooms.get(name) || {}), ...summaryOf(r.data) });
  fillBindings();
  applyRoomState();
}

// ---- events -----------------------------------------------------------------------------------------------

function onSettings(message) {
  const room = state.rooms.get(message.room);
  if (room) {
    for (const [name, entry] of Object.entries(message.settings || {})) {
      const m = /^master\.(\w+)$/.exec(name);
      if (m && entry) room.master = { ...(room.master || {}), [m[1]]: entry.value };
      if (name === 'mute' && entry) room.mute = entry.value === 1;
    }
  }
  if (message.room === state.roomName && state.detail) {
    Object.assign(state.detail.settings, message.settings);
    for (const [name, entry] of Object.entries(message.settings || {})) {
      for (const b of state.bindings.get(name) || []) b.update(valueOf(name, entry));
    }
    if (Object.keys(message.settings || {}).some((n) => n.startsWith('poweron.'))) updateRanges();
    for (const kind of GROUPS) {
      if (!(`select.${kind}` in (message.settings || {}))) continue;
      state.shown[kind] = null;
      syncFaders(kind);
    }
  }
  if (!state.roomName) renderTiles();
}

function onEvent(message) {
  switch (message.type) {
  case 'hello':
    if (message.role && message.role !== state.role) {
      state.role = message.role;
      renderHeader();
      route();
    }
    break;
  case 'room': {
    const { type, ...room } = message;
    const before = state.rooms.get(room.room) || {};
    state.rooms.set(room.room, { ...before, ...room });
    if (state.roomName === room.room) {
      applyRoomState();
      // Connected again (found anew, a transfer or a hold ended): the unit's values may have moved meanwhile.
      if (room.state === 'connected' && before.state && before.state !== 'connected' && state.reachable) refreshRoom();
    } else if (!state.roomName) renderTiles();
    break;
  }
  case 'settings':
    onSettings(message);
    break;
  case 'progress':
    state.progress = message;
    showProgress();
    if (message.done >= message.total) {
      setTimeout(() => {
        if (state.progress === message) {
          state.progress = null;
          showProgress();
        }
      }, 800);
    }
    break;
  case 'rooms':
    loadRooms().then((r) => {
      if (!r.ok) return;
      if (!state.roomName) renderTiles();
      else leaveGoneRoom();
    });
    break;
  default:
    break;
  }
}

// While the stream is down nothing the page shows of the rooms can be trusted: their states read unknown and
// the controls are off. Back, the whole picture is taken again before anything can be changed.
async function onStreamState(up) {
  setBanner(!up);
  if (!up) {
    state.reachable = false;
    if (state.roomName) applyRoomState();
    else renderTiles();
    return;
  }
  if (state.reachable) return;
  const rooms = await loadRooms();
  if (state.events && state.events.up === false) return;
  if (!rooms.ok) {
    setTimeout(() => { if (state.events && state.events.up) onStreamState(true); }, 1000);
    return;
  }
  state.reachable = true;
  if (leaveGoneRoom()) return;
  if (state.roomName) await refreshRoom();
  else renderTiles();
  applyRoomState();
}

// ---- routing and start ------------------------------------------------------------------------------------

function roomInHash() {
  const m = /^#\/room\/(.+)$/.exec(location.hash);
  try {
    return m ? decodeURIComponent(m[1]) : null;
  } catch (e) {
    return null;
  }
}

function route() {
  const room = roomInHash();
  if (room) renderRoom(room);
  else renderOverview();
  renderHeader();
}

async function start() {
  setLanguage(chooseLanguage());
  $('lang').addEventListener('click', () => {
    setLanguage(language() === 'zh' ? 'en' : 'zh', true);
    renderHeader();
    route();
  });
  $('signout').addEventListener('click', signOut);
  renderHeader();
  // Everything the first page needs at once: with a token needed but missing, all of it is asked again after
  // the sign-in.
  const room = roomInHash();
  if (room) state.prefetch = { name: room, result: request('GET', roomPath(room)) };
  const early = [request('GET', '/api/v1/settings'), loadRooms()];
  const whoami = request('GET', '/api/v1/whoami');
  await signIn(whoami);
  let [settings, rooms] = await Promise.all(early);
  if (!settings.ok || !rooms.ok) [settings] = await Promise.all([request('GET', '/api/v1/settings'), loadRooms()]);
  if (settings.ok) {
    state.meta = settings.data;
    state.metaBy = new Map(settings.data.map((m) => [m.name, m]));
  }
  state.events = new Events({ onMessage: onEvent, onState: onStreamState, onRefused: () => signOut(WITHDRAWN) });
  state.events.start();
  window.addEventListener('hashchange', route);
  route();
}

start();
