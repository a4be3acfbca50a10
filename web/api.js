// The service's API: requests with the token, errors as values, and the event stream that reconnects by
// itself.

import { language } from './i18n.js';

const TOKEN_KEY = 'qrm460.token';

export function token() {
  return localStorage.getItem(TOKEN_KEY) || '';
}

export function setToken(value) {
  if (value) localStorage.setItem(TOKEN_KEY, value);
  else localStorage.removeItem(TOKEN_KEY);
}

export function roomPath(room, rest = '') {
  return `/api/v1/rooms/${encodeURIComponent(room)}${rest}`;
}

// Resolves to {ok, status, data, error, headers}: `error` is the service's {error, message, …} or, when the service
// could not be reached, {error: 'unreachable'}. Never rejects.
export async function request(method, path, body, contentType = 'application/json') {
  const headers = { 'Accept-Language': language() === 'zh' ? 'zh-CN,zh' : 'en' };
  const t = token();
  if (t) headers.Authorization = `Bearer ${t}`;
  const init = { method, headers, cache: 'no-store' };
  if (body !== undefined) {
    headers['Content-Type'] = contentType;
    init.body = typeof body === 'string' ? body : JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch(path, init);
  } catch (e) {
    return { ok: false, status: 0, error: { error: 'unreachable', message: String(e) } };
  }
  const text = await response.text().catch(() => '');
  let data = text;
  if ((response.headers.get('Content-Type') || '').includes('json')) {
    try {
      data = JSON.parse(text);
    } catch (e) {
      data = null;
    }
  }
  const answered = response.headers;
  if (response.ok) return { ok: true, status: response.status, data, headers: answered };
  const error = data && typeof data === 'object' ? data : { error: 'http', message: `HTTP ${response.status}` };
  return { ok: false, status: response.status, data, error, headers: answered };
}

// The event stream. Calls onMessage for each message, onState(true|false) when the stream opens or is lost,
// onRefused when the service closed it for a bad token. Reconnects with a growing pause (0.5 s … 8 s).
export class Events {
  constructor({ onMessage, onState, onRefused }) {
    this.onMessage = onMessage;
    this.onState = onState;
    this.onRefused = onRefused;
    this.socket = null;
    this.delay = 500;
    this.timer = 0;
    this.stopped = false;
    this.up = null;
  }

  start() {
    this.stopped = false;
    this.connect();
  }

  stop() {
    this.stopped = true;
    clearTimeout(this.timer);
    if (this.socket) this.socket.close();
    this.socket = null;
  }

  connect() {
    clearTimeout(this.timer);
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let socket;
    try {
      socket = new WebSocket(`${scheme}//${location.host}/api/v1/events`);
    } catch (e) {
      this.lost();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      const t = token();
      if (t) socket.send(JSON.stringify({ token: t }));
    };
    socket.onmessage = (event) => {
      let message;
      try {
        message = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      if (message.type === 'hello') {
        this.delay = 500;
        this.setUp(true);
      }
      this.onMessage(message);
    };
    socket.onclose = (event) => {
      if (socket !== this.socket) return;
      this.socket = null;
      if (event.code === 4401) {
        this.setUp(false);
        this.onRefused();
        return;
      }
      this.lost();
    };
  }

  lost() {
    this.setUp(false);
    if (this.stopped) return;
    this.timer = setTimeout(() => this.connect(), this.delay);
    this.delay = Math.min(this.delay * 2, 8000);
  }

  setUp(up) {
    if (this.up === up) return;
    this.up = up;
    this.onState(up);
  }
}
