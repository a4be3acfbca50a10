// Controls bound to one setting each. A control shows what the service holds; a change goes out at once, and
// while it is answered only the latest value waits (a drag never builds a queue). A refused value springs
// back to what the service holds.

let nextId = 0;
const uid = (stem) => `${stem}-${++nextId}`;

export function el(tag, attrs = {}, children = []) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'text') e.textContent = v;
    else if (k === 'class') e.className = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const c of [].concat(children)) if (c) e.append(c);
  return e;
}

// The sending side of one control. `send(wire)` resolves to the request's result; `show(value)` puts a
// value on the control; `toWire(value)` is what PATCH carries.
export class Binding {
  constructor(name, { send, show, toWire = (v) => v, onRefused = () => {} }) {
    this.name = name;
    this.send = send;
    this.show = show;
    this.toWire = toWire;
    this.onRefused = onRefused;
    this.held = undefined;
    this.wanted = undefined;
    this.busy = false;
    this.holding = false; // a finger or the mouse is on the control
    this.root = null;
  }

  // The service's value (from a room, an answer or an event).
  update(value) {
    this.held = value;
    if (!this.busy && !this.holding) this.show(value);
  }

  change(value) {
    this.wanted = value;
    if (!this.busy) this.flush();
  }

  async flush() {
    this.busy = true;
    while (this.wanted !== undefined) {
      const value = this.wanted;
      this.wanted = undefined;
      if (value === this.held) continue;
      const result = await this.send(this.toWire(value));
      if (result.ok) {
        const entry = result.data && result.data.settings && result.data.settings[this.name];
        this.held = entry ? valueOf(this.name, entry) : value;
      } else {
        this.wanted = undefined;
        this.busy = false;
        this.show(this.held);
        this.onRefused(result, this);
        return;
      }
    }
    this.busy = false;
    if (!this.holding) this.show(this.held);
  }

  release() {
    this.holding = false;
    if (!this.busy) this.show(this.held);
  }
}

// A setting's value as its control compares it: the choice's text for a chosen preset, the raw number else.
export function valueOf(name, entry) {
  if (entry === null || entry === undefined) return null;
  if (name.startsWith('select.')) return entry.text;
  return entry.value;
}

// A fader: a native range input (arrow keys, Page Up/Down, Home/End) with its read-out. On a touch screen the
// thumb is dragged: a finger put down elsewhere on the track scrolls the page or does nothing, so a scroll or
// a tap never changes a guest's volume.
export function slider(meta, label, binding, { min = 0, max = meta.max, big = false } = {}) {
  const id = uid('s');
  const readout = (v) => (meta.readouts && meta.readouts[v] !== undefined ? meta.readouts[v] : String(v));
  const input = el('input', {
    type: 'range', id, min, max, step: 1, 'data-setting': meta.name, 'aria-valuetext': '',
  });
  const out = el('output', { for: id, class: 'readout' });
  const row = el('div', { class: big ? 'fader big' : 'fader' }, [
    el('label', { for: id, text: label }), input, out,
  ]);
  const showText = (v) => {
    out.dataset.value = String(v);
    const text = readout(v);
    out.textContent = text;
    input.setAttribute('aria-valuetext', text);
  };
  let range = [min, max];
  binding.show = (v) => {
    if (v === null || v === undefined) {
      out.textContent = '–';
      return;
    }
    // A value set elsewhere outside the range (by a panel, say) is shown where it is, not at an end.
    input.min = String(Math.min(range[0], v));
    input.max = String(Math.max(range[1], v));
    input.value = String(v);
    showText(Number(input.value));
  };
  const moved = (v) => {
    input.value = String(v);
    showText(Number(input.value));
    binding.change(Number(input.value));
  };
  // The browser's own touch handling of a range input puts the value where a finger lands, even when the
  // finger goes on to scroll: a value it sets under a finger that is not on the thumb is taken back at once,
  // before anything is sent. The thumb is dragged here instead.
  let drag = null;
  let guard = false;
  let guardTimer = 0;
  input.addEventListener('input', (e) => {
    if (guard && !drag) {
      e.stopImmediatePropagation();
      input.value = out.dataset.value ?? input.value;
      return;
    }
    moved(Number(input.value));
  });
  input.addEventListener('change', (e) => { if (guard && !drag) e.stopImmediatePropagation(); });
  input.addEventListener('pointerdown', (e) => { if (e.pointerType !== 'touch') binding.holding = true; });
  for (const ev of ['pointerup', 'pointercancel', 'blur']) input.addEventListener(ev, () => { if (!drag) binding.release(); });

  const thumbAt = () => {
    const r = input.getBoundingClientRect();
    const lo = Number(input.min);
    const hi = Number(input.max);
    const thumb = 16;
    const ratio = hi > lo ? (Number(input.value) - lo) / (hi - lo) : 0;
    return { r, lo, hi, x: r.left + thumb / 2 + ratio * (r.width - thumb), travel: Math.max(1, r.width - thumb) };
  };
  input.addEventListener('touchstart', (e) => {
    if (e.touches.length !== 1 || input.disabled) return;
    const t = e.touches[0];
    const at = thumbAt();
    clearTimeout(guardTimer);
    guard = true;
    if (Math.abs(t.clientX - at.x) > 22) return; // not the thumb: a scroll or a tap
    e.preventDefault();
    binding.holding = true;
    drag = { x: t.clientX, value: Number(input.value), ...at };
  }, { passive: false });
  input.addEventListener('touchmove', (e) => {
    if (!drag) return;
    e.preventDefault();
    const t = [...e.changedTouches][0];
    const v = Math.round(drag.value + ((t.clientX - drag.x) / drag.travel) * (drag.hi - drag.lo));
    const clamped = Math.max(drag.lo, Math.min(drag.hi, v));
    if (clamped !== Number(input.value)) moved(clamped);
  }, { passive: false });
  for (const ev of ['touchend', 'touchcancel']) {
    input.addEventListener(ev, (e) => {
      // A tap leaves the value alone: no click follows it, the browser's or the page's.
      if (e.cancelable) e.preventDefault();
      clearTimeout(guardTimer);
      guardTimer = setTimeout(() => { guard = false; }, 400);
      if (!drag) return;
      drag = null;
      binding.release();
    }, { passive: false });
  }
  binding.root = row;
  binding.setRange = (lo, hi) => {
    range = [lo, hi];
    input.min = String(lo);
    input.max = String(hi);
    if (binding.held !== undefined && !binding.busy) binding.show(binding.held);
  };
  return row;
}

// An on/off switch. The read-outs say which raw value shows "on" (one switch of the unit is inverted).
export function toggle(meta, label, binding, { big = false } = {}) {
  const onRaw = Math.max(0, (meta.readouts || []).indexOf('on'));
  const offRaw = onRaw === 0 ? 1 : 0;
  const button = el('button', {
    type: 'button', role: 'switch', 'aria-checked': 'false', 'data-setting': meta.name,
    class: big ? 'toggle big' : 'toggle',
  }, [el('span', { class: 'toggle-label', text: label }), el('span', { class: 'toggle-state', 'aria-hidden': 'true' })]);
  binding.show = (v) => {
    const on = v === onRaw;
    button.setAttribute('aria-checked', on ? 'true' : 'false');
    button.querySelector('.toggle-state').textContent = v === null || v === undefined ? '–' : on ? 'ON' : 'OFF';
  };
  button.addEventListener('click', () => {
    const on = button.getAttribute('aria-checked') === 'true';
    binding.show(on ? offRaw : onRaw);
    binding.change(on ? offRaw : onRaw);
  });
  binding.root = button;
  return button;
}

// Keys stepping through a list send only where they stop: a held arrow would otherwise send a frame for each
// choice it passes.
const SETTLE_MS = 350;

// One of a few choices as big buttons: native radio inputs, so arrow keys move within the group (Home and
// End go to the first and the last). A click sends at once; keys send the choice they rest on.
export function choices(name, legend, options, binding, { cls = '', unknown = '' } = {}) {
  const group = uid('g');
  const inputs = [];
  let keyed = false;
  let settle = 0;
  let pending;
  const send = () => {
    clearTimeout(settle);
    if (pending === undefined) return;
    const v = pending;
    pending = undefined;
    binding.change(v);
    binding.release();
  };
  const picked = (value) => {
    if (!keyed) {
      pending = value;
      send();
      return;
    }
    keyed = false;
    pending = value;
    binding.holding = true;
    clearTimeout(settle);
    settle = setTimeout(send, SETTLE_MS);
  };
  const labels = options.map((o) => {
    const input = el('input', {
      type: 'radio', name: group, value: String(o.value), 'data-setting': name, 'aria-label': o.aria || o.text,
    });
    inputs.push(input);
    input.addEventListener('change', () => {
      if (input.checked) picked(o.value);
    });
    return el('label', { class: 'choice' }, [input, el('span', { text: o.text, 'aria-hidden': o.aria ? 'true' : null })]);
  });
  const note = el('span', { class: 'unknown-note', hidden: true, text: unknown });
  const set = el('fieldset', { class: `choices ${cls}` }, [el('legend', {}, [legend, note]), ...labels]);
  set.addEventListener('keydown', (e) => {
    if (['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'].includes(e.key)) {
      keyed = true;
      return;
    }
    if (e.key !== 'Home' && e.key !== 'End') return;
    e.preventDefault();
    const target = e.key === 'Home' ? inputs[0] : inputs[inputs.length - 1];
    target.focus();
    if (target.checked) return;
    target.checked = true;
    keyed = true;
    picked(options[inputs.indexOf(target)].value);
  });
  // Leaving the group is the choice made: no need to wait.
  set.addEventListener('focusout', (e) => {
    if (!set.contains(e.relatedTarget)) send();
  });
  binding.show = (v) => {
    for (const input of inputs) input.checked = input.value === String(v);
    note.hidden = !(unknown && (v === null || v === undefined));
  };
  binding.root = set;
  return set;
}

// A drop-down list of choices (the presets in use). With the list closed, arrow keys step through the choices
// without sending each: the choice is made with Enter or by leaving the list; a pick with the mouse or from
// the open list is sent at once. While the service does not know the unit's choice, `fallback()` is shown
// and `unknown` said beside it.
export function dropdown(name, label, options, binding, { unknown = '', fallback = () => options[0], onPick = null } = {}) {
  const id = uid('d');
  const noteId = uid('n');
  const select = el('select', { id, 'data-setting': name, 'aria-describedby': noteId },
    options.map((o) => el('option', { value: o, text: o })));
  const note = el('p', { class: 'unknown-note', id: noteId, hidden: true, text: unknown });
  let stepping = false;
  let pending = false;
  const commit = () => {
    pending = false;
    if (onPick) onPick(select.value);
    binding.change(select.value);
  };
  select.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      if (pending) {
        e.preventDefault();
        commit();
      }
      return;
    }
    stepping = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'].includes(e.key)
      || (e.key.length === 1 && e.key !== ' ' && !e.altKey && !e.ctrlKey && !e.metaKey);
  });
  select.addEventListener('pointerdown', () => { stepping = false; });
  select.addEventListener('change', () => {
    if (stepping) {
      stepping = false;
      pending = true;
      binding.holding = true;
      return;
    }
    commit();
  });
  select.addEventListener('blur', () => {
    if (pending) commit();
    binding.release();
  });
  binding.show = (v) => {
    const known = v !== null && v !== undefined && options.includes(String(v));
    select.value = known ? String(v) : fallback();
    note.hidden = known || !unknown;
  };
  binding.root = select;
  return el('div', { class: 'dropdown' }, [el('label', { for: id, text: label }), select, note]);
}

// A value shown but not sent from here.
export function fixed(meta, label, binding) {
  const value = el('span', { class: 'readout' });
  binding.show = (v) => {
    value.textContent = v === null || v === undefined ? '–' : meta.readouts ? meta.readouts[v] ?? String(v) : String(v);
  };
  const row = el('div', { class: 'fixed', 'data-setting-shown': meta.name }, [el('span', { text: label }), value]);
  binding.root = row;
  return row;
}
