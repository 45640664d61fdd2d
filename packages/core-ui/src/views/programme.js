// The programme: days, then time slots; sessions that run at the same time
// in different rooms stand side by side.
import { h } from '../dom.js';
import { href } from '../nav.js';
import { hhmm, dayOf, instant, isLive, formatDay, minutesLabel } from '../times.js';
import { typeBadge, QUIET_TYPES } from './common.js';

// Groups events that overlap in time. A slot ends at the earliest end of
// its members, so one long event does not swallow the whole day.
export function slots(events) {
  const sorted = events
    .map((e, i) => ({ e, i, s: instant(e.start), t: instant(e.end) }))
    .sort((a, b) => (a.e.start < b.e.start ? -1 : a.e.start > b.e.start ? 1 : a.i - b.i));
  const out = [];
  let cur = null;
  for (const x of sorted) {
    const timed = !Number.isNaN(x.s);
    if (cur && timed && !Number.isNaN(cur.end) && x.s < cur.end) {
      cur.items.push(x.e);
      if (!Number.isNaN(x.t)) cur.end = Math.min(cur.end, x.t);
    } else {
      cur = { items: [x.e], end: timed && !Number.isNaN(x.t) ? x.t : NaN };
      out.push(cur);
    }
  }
  return out.map((s) => s.items);
}

export function groupByDay(events) {
  const days = new Map();
  for (const e of events) {
    const d = dayOf(e.start) || 'unscheduled';
    if (!days.has(d)) days.set(d, []);
    days.get(d).push(e);
  }
  return [...days.entries()].sort(([a], [b]) => (a === 'unscheduled' ? 1 : b === 'unscheduled' ? -1 : a < b ? -1 : a > b ? 1 : 0));
}

export function renderProgramme(conf, slug, now = Date.now()) {
  const offset = conf.schedule_offset_minutes || 0;
  const roomOrder = new Map((conf.rooms || []).flatMap((r, i) => [[r.id, i], [r.name, i]]));
  const roomName = new Map((conf.rooms || []).map((r) => [r.id, r.name]));
  const days = groupByDay(conf.events || []);
  const nodes = [];
  if (offset) {
    nodes.push(h('div', { class: 'shift-banner', role: 'note' },
      `Running ${minutesLabel(offset)} — the times below are shifted by ${offset > 0 ? '+' : ''}${offset} min.`));
  }
  if (!days.length) nodes.push(h('p', { class: 'muted' }, 'This conference has no sessions.'));
  for (const [day, events] of days) {
    const list = h('ol', { class: 'slots', role: 'list' });
    for (const items of slots(events)) {
      items.sort((a, b) => (roomOrder.get(a.room) ?? 999) - (roomOrder.get(b.room) ?? 999));
      const first = items[0];
      const quiet = items.every((e) => QUIET_TYPES.has(e.type));
      const live = items.some((e) => isLive(e, now));
      list.append(h('li', { class: `slot${quiet ? ' slot-quiet' : ''}${live ? ' slot-live' : ''}` },
        h('div', { class: 'slot-time' }, timeText(first, offset)),
        h('div', { class: `slot-items cols-${Math.min(items.length, 4)}` }, items.map((e) => sessionCard(e, slug, offset, roomName, now, items.length > 1)))));
    }
    nodes.push(h('section', { class: 'day', 'aria-label': day === 'unscheduled' ? 'Unscheduled' : formatDay(day) },
      h('h2', { class: 'day-head' }, day === 'unscheduled' ? 'Unscheduled' : formatDay(day, { weekday: 'long', day: 'numeric', month: 'long' })),
      list));
  }
  return nodes;
}

function timeText(e, offset) {
  const a = hhmm(e.start);
  const b = hhmm(e.end);
  return h('time', { class: offset ? 'shifted' : null, datetime: e.start || null, title: offset ? `Shifted by ${offset > 0 ? '+' : ''}${offset} min` : null },
    a || '—', b ? h('span', { class: 'slot-end' }, `–${b}`) : null,
    offset ? h('span', { class: 'shift-dot', 'aria-label': `shifted ${offset > 0 ? '+' : ''}${offset} min` }, offset > 0 ? `+${offset}` : String(offset)) : null);
}

function sessionCard(e, slug, offset, roomName, now, parallel) {
  const live = isLive(e, now);
  const inner = [
    h('div', { class: 'session-top' },
      typeBadge(e.type),
      live ? h('span', { class: 'badge badge-live' }, 'Live now') : null,
      e.has_notes ? h('span', { class: 'notes-mark', title: 'Has notes' }, h('span', { 'aria-hidden': 'true' }, '✎'), ' Notes') : null,
      parallel ? h('span', { class: 'session-time' }, `${hhmm(e.start)}–${hhmm(e.end)}`) : null),
    h('h3', { class: 'session-title' }, e.title || 'Untitled'),
    e.speakers?.length ? h('p', { class: 'session-speakers' }, e.speakers.join(' · ')) : null,
    (e.room || e.track) ? h('p', { class: 'session-where' },
      e.room ? h('span', { class: 'room' }, roomName.get(e.room) || e.room) : null,
      e.track ? h('span', { class: 'track' }, e.track) : null) : null,
  ];
  const cls = `session type-${e.type || 'other'}${live ? ' is-live' : ''}${e.has_notes ? ' has-notes' : ''}`;
  if (e.note) {
    return h('a', { class: `${cls} session-link`, href: href.note(slug, e.note), dataset: { note: e.note } }, inner);
  }
  return h('div', { class: cls }, inner);
}
