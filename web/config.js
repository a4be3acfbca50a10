// The configuration file as the panel saves it: one section [Main], "Type=QRM-460", then a key per setting
// holding its raw value. Keys match whatever their letter case.

const BANK_KEYS = { music: 'Music', mic: 'Mic', ktv: 'Ktv', eff: 'Eff' };
const DEVICE_KEYS = { input: 'INPUTSELECT', exciter: 'EX', mute: 'MUTE', lock: 'LOCK' };
const GROUPS = ['music', 'mic', 'echo'];
const POWER_ON = ['min', 'max', 'mode'];

// Setting name → file key, from the settings list (a preset's settings in list order are its slots).
export function fileKeys(settings) {
  const keys = new Map();
  const slots = new Map();
  for (const s of settings) {
    let m = /^(music|mic|ktv|eff)(\d)\.(.+)$/.exec(s.name);
    if (m) {
      const preset = `${m[1]}${m[2]}`;
      const slot = slots.get(preset) || 0;
      slots.set(preset, slot + 1);
      keys.set(s.name, `${BANK_KEYS[m[1]]}${Number(m[2]) - 1}.${slot}`);
      continue;
    }
    if (DEVICE_KEYS[s.name]) {
      keys.set(s.name, DEVICE_KEYS[s.name]);
      continue;
    }
    m = /^poweron\.(music|mic|echo)\.(min|max|mode)$/.exec(s.name);
    if (m) keys.set(s.name, `VOL${GROUPS.indexOf(m[1])}.${POWER_ON.indexOf(m[2])}`);
  }
  return keys;
}

// The [Main] section's values by lower-case key.
export function parseConfig(text) {
  const values = new Map();
  let section = '';
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line || line.startsWith(';')) continue;
    const header = /^\[(.*)\]$/.exec(line);
    if (header) {
      section = header[1].trim().toLowerCase();
      continue;
    }
    const eq = line.indexOf('=');
    if (section !== 'main' || eq < 0) continue;
    const key = line.slice(0, eq).trim().toLowerCase();
    if (!values.has(key)) values.set(key, line.slice(eq + 1).trim());
  }
  return values;
}

// What differs between a file and the unit's settings: [{name, unit, file}] in list order, read-outs where
// the value is one the setting takes. `type` is the file's Type value.
export function diffConfig(text, settings, unitSettings) {
  const values = parseConfig(text);
  const keys = fileKeys(settings);
  const rows = [];
  for (const s of settings) {
    const key = keys.get(s.name);
    if (!key) continue;
    // A missing key stands for 0, the maximum volumes for 80, as an import takes it.
    const fallback = /^poweron\.\w+\.max$/.test(s.name) ? '80' : '0';
    const fileText = values.has(key.toLowerCase()) ? values.get(key.toLowerCase()) : fallback;
    const fileValue = /^\d+$/.test(fileText) ? Number(fileText) : NaN;
    const entry = unitSettings[s.name];
    const unitValue = entry ? entry.value : undefined;
    if (fileValue === unitValue) continue;
    const shown = (v) => (Number.isInteger(v) && v >= 0 && v <= s.max ? s.readouts[v] : v === undefined ? '–' : String(v));
    rows.push({ name: s.name, unit: entry ? entry.text ?? shown(unitValue) : '–', file: Number.isNaN(fileValue) ? fileText : shown(fileValue) });
  }
  return { type: values.get('type'), rows, compared: keys.size };
}

// The file with some settings' values replaced (keys added when missing), for sending settings that travel
// only with an upload.
export function withValues(text, settings, changes) {
  const keys = fileKeys(settings);
  const wanted = new Map();
  for (const [name, value] of Object.entries(changes)) wanted.set(keys.get(name).toLowerCase(), [keys.get(name), value]);
  let section = '';
  const lines = text.split(/\r?\n/);
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  const out = [];
  for (const line of lines) {
    const header = /^\s*\[(.*)\]\s*$/.exec(line);
    if (header) section = header[1].trim().toLowerCase();
    const eq = line.indexOf('=');
    const key = eq > 0 ? line.slice(0, eq).trim().toLowerCase() : '';
    if (section === 'main' && wanted.has(key)) {
      out.push(`${wanted.get(key)[0]}=${wanted.get(key)[1]}`);
      wanted.delete(key);
    } else out.push(line);
  }
  for (const [k, v] of wanted.values()) out.push(`${k}=${v}`);
  return `${out.join('\r\n')}\r\n`;
}
