// Runs as soon as it and the two modules it needs are in, while the rest of the page's code still loads: asks
// the service at once for everything the first page shows. app.js imports this module (the same instance) and
// takes these answers instead of asking again.

import { request, roomPath } from './api.js';
import { chooseLanguage, setLanguage } from './i18n.js';

export function roomInHash() {
  const m = /^#\/room\/(.+)$/.exec(location.hash);
  try {
    return m ? decodeURIComponent(m[1]) : null;
  } catch (e) {
    return null;
  }
}

setLanguage(chooseLanguage());
const room = roomInHash();

export const early = {
  room: room ? { name: room, result: request('GET', roomPath(room)) } : null,
  settings: request('GET', '/api/v1/settings'),
  rooms: request('GET', '/api/v1/rooms'),
  whoami: request('GET', '/api/v1/whoami'),
};
