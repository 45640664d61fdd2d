// Conference payloads shared by the views, fetched afresh when asked.
import { get } from './api.js';

const conferences = new Map();

export async function loadConference(slug, { fresh = true } = {}) {
  if (!fresh && conferences.has(slug)) return conferences.get(slug);
  const data = await get('/api/conference', { slug });
  conferences.set(slug, data);
  return data;
}

export function cachedConference(slug) {
  return conferences.get(slug) || null;
}

export function rememberConference(slug, data) {
  conferences.set(slug, data);
}

export function loadConferenceList() {
  return get('/api/conferences');
}

// The display name of an event's room (events may name a room by id).
export function roomLabel(conf, room) {
  if (!room) return '';
  const r = (conf?.rooms || []).find((x) => x.id === room || x.name === room);
  return r?.name || room;
}

// Notable rows (those that have a note), in programme order.
export function sessionsOf(conf) {
  return (conf?.events || []).filter((e) => e.note);
}

export function confDays(conf) {
  const days = new Set();
  for (const e of conf?.events || []) if (e.start?.length >= 10) days.add(e.start.slice(0, 10));
  if (conf?.conference?.date) days.add(conf.conference.date);
  return [...days].sort();
}
