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

// A fader: a native range input (arrow keys, Page Up/Down, Home/End) with its read-out.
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
  input.addEventListener('input', () => {
    showText(Number(input.value));
    binding.change(Number(input.value));
  });
  input.addEventListener('pointerdown', () => { binding.holding = true; });
  for (const ev of ['pointerup', 'pointercancel', 'blur']) input.addEventListener(ev, () => binding.release());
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

// One of a few choices as big buttons: native radio inputs, so arrow keys move within the group.
export function choices(name, legend, options, binding, { cls = '' } = {}) {
  const group = uid('g');
  const inputs = [];
  const labels = options.map((o) => {
    const input = el('input', {
      type: 'radio', name: group, value: String(o.value), 'data-setting': name, 'aria-label': o.aria || o.text,
    });
    inputs.push(input);
    input.addEventListener('change', () => {
      if (input.checked) binding.change(o.value);
    });
    return el('label', { class: 'choice' }, [input, el('span', { text: o.text, 'aria-hidden': o.aria ? 'true' : null })]);
  });
  const set = el('fieldset', { class: `choices ${cls}` }, [el('legend', { text: legend }), ...labels]);
  binding.show = (v) => {
    for (const input of inputs) input.checked = input.value === String(v);
  };
  binding.root = set;
  return set;
}

// A drop-down list of choices (the presets in use).
export function dropdown(name, label, options, binding, placeholder) {
  const id = uid('d');
  const select = el('select', { id, 'data-setting': name }, [
    el('option', { value: '', text: placeholder, disabled: true, hidden: true }),
    ...options.map((o) => el('option', { value: o, text: o })),
  ]);
  select.addEventListener('change', () => binding.change(select.value));
  binding.show = (v) => {
    select.value = v === null || v === undefined ? '' : String(v);
  };
  binding.root = select;
  return el('div', { class: 'dropdown' }, [el('label', { for: id, text: label }), select]);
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
