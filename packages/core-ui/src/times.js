// Agenda times are shown as written: the hour and minute of the ISO text,
// in the conference's own time zone, never converted to the browser's.

export const hhmm = (iso) => (typeof iso === 'string' && iso.length >= 16 ? iso.slice(11, 16) : '');
export const dayOf = (iso) => (typeof iso === 'string' && iso.length >= 10 ? iso.slice(0, 10) : '');

const HAS_OFFSET = /(?:[zZ]|[+-]\d{2}:?\d{2})$/;

// Milliseconds since the epoch, or NaN. A time without offset counts as UTC,
// as the server does.
export function instant(iso) {
  if (typeof iso !== 'string' || !iso.trim()) return NaN;
  let s = iso.trim().replace(' ', 'T');
  if (/^\d{4}-\d{2}-\d{2}$/.test(s)) s += 'T00:00';
  if (!HAS_OFFSET.test(s)) s += 'Z';
  return Date.parse(s);
}

export function formatDay(date, opts = { weekday: 'short', day: 'numeric', month: 'short', year: 'numeric' }) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return date || '';
  const d = new Date(`${date}T12:00:00Z`);
  if (Number.isNaN(d.getTime())) return date;
  return d.toLocaleDateString(undefined, { ...opts, timeZone: 'UTC' });
}

export function formatRange(first, last) {
  if (!first) return '';
  if (!last || last === first) return formatDay(first);
  const sameYear = first.slice(0, 4) === last.slice(0, 4);
  const a = formatDay(first, { day: 'numeric', month: 'short', ...(sameYear ? {} : { year: 'numeric' }) });
  return `${a} – ${formatDay(last, { day: 'numeric', month: 'short', year: 'numeric' })}`;
}

export function isLive(ev, now = Date.now()) {
  const s = instant(ev.start);
  const e = instant(ev.end);
  return s <= now && now < e;
}

export function minutesLabel(m) {
  const a = Math.abs(m);
  const text = a >= 60 ? `${Math.floor(a / 60)} h${a % 60 ? ` ${a % 60} min` : ''}` : `${a} min`;
  return m < 0 ? `${text} early` : `${text} late`;
}

// UTC offset "+HH:MM" of an IANA zone (or an offset written as such) at a
// wall-clock date and time, or null when the zone is unknown.
export function utcOffset(zone, date, time = '12:00') {
  const z = (zone || '').trim();
  if (/^[+-]\d{2}:\d{2}$/.test(z)) return z;
  if (/^(utc|gmt|z)$/i.test(z)) return '+00:00';
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date || '');
  const t = /^(\d{2}):(\d{2})/.exec(time || '');
  if (!m || !t || !z) return null;
  let fmt;
  try {
    fmt = new Intl.DateTimeFormat('en-US', { timeZone: z, timeZoneName: 'longOffset' });
  } catch {
    return null;
  }
  const minutesAt = (ms) => {
    const name = fmt.formatToParts(ms).find((p) => p.type === 'timeZoneName')?.value || 'GMT';
    const o = /GMT([+-])(\d{1,2})(?::(\d{2}))?/.exec(name);
    return o ? (o[1] === '-' ? -1 : 1) * (Number(o[2]) * 60 + Number(o[3] || 0)) : 0;
  };
  const wall = Date.UTC(+m[1], +m[2] - 1, +m[3], +t[1], +t[2]);
  const first = minutesAt(wall);
  const off = minutesAt(wall - first * 60000);
  const sign = off < 0 ? '-' : '+';
  const a = Math.abs(off);
  return `${sign}${String(Math.floor(a / 60)).padStart(2, '0')}:${String(a % 60).padStart(2, '0')}`;
}

export function localZone() {
  try { return Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch { return ''; }
}
