// Ctrl/Cmd+K: jump to any conference or session by typing part of its name.
import { h, replace } from '../dom.js';
import { href } from '../nav.js';
import { loadConferenceList, loadConference, sessionsOf, roomLabel } from '../store.js';
import { hhmm, formatDay } from '../times.js';
import { loading, failure } from './common.js';

let openDialog = null;

const fold = (s) => (s || '').normalize('NFKD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

export function matches(entry, query) {
  const words = fold(query).split(/\s+/).filter(Boolean);
  return words.every((w) => entry.hay.includes(w));
}

async function loadEntries() {
  const list = await loadConferenceList();
  const confs = await Promise.all(list.map((c) => loadConference(c.slug).catch(() => null)));
  const entries = [];
  list.forEach((c, i) => {
    entries.push({ kind: 'conference', label: c.name, detail: formatDay(c.date), href: href.conference(c.slug), hay: fold(`${c.name} ${c.date} ${c.venue} ${c.tagline}`) });
    for (const e of sessionsOf(confs[i])) {
      const room = roomLabel(confs[i], e.room);
      entries.push({
        kind: 'session', label: e.title, detail: `${c.name} · ${formatDay(e.start.slice(0, 10), { weekday: 'short' })} ${hhmm(e.start)}${room ? ` · ${room}` : ''}`,
        href: href.note(c.slug, e.note), hay: fold(`${e.title} ${e.speakers.join(' ')} ${room} ${c.name} ${e.type}`),
      });
    }
  });
  return entries;
}

export function openJump() {
  if (openDialog) { openDialog.querySelector('input')?.focus(); return; }
  let entries = null;
  let shown = [];
  let active = 0;
  const input = h('input', { type: 'search', class: 'jump-input', placeholder: 'Jump to a conference or session…', 'aria-label': 'Search conferences and sessions', role: 'combobox', 'aria-expanded': 'true', 'aria-controls': 'jump-list', 'aria-autocomplete': 'list', autocomplete: 'off' });
  const list = h('ul', { class: 'jump-list', id: 'jump-list', role: 'listbox', 'aria-label': 'Matches' });
  const body = h('div', { class: 'jump-body' }, loading('Gathering sessions…'));
  const dialog = h('dialog', { class: 'modal jump', 'aria-label': 'Jump to' }, input, body);

  function render() {
    const q = input.value.trim();
    shown = (q ? entries.filter((e) => matches(e, q)) : entries.filter((e) => e.kind === 'conference')).slice(0, 50);
    active = Math.min(active, Math.max(0, shown.length - 1));
    if (!shown.length) {
      replace(body, h('p', { class: 'muted empty-line' }, entries.length ? 'No match.' : 'No conferences yet.'));
      return;
    }
    replace(list, shown.map((e, i) => h('li', {
      id: `jump-${i}`, role: 'option', class: `jump-item${i === active ? ' is-active' : ''}`, 'aria-selected': String(i === active),
      onclick: () => go(e), onmousemove: () => { if (active !== i) { active = i; mark(); } },
    }, h('span', { class: `jump-kind kind-${e.kind}` }, e.kind === 'conference' ? 'Conference' : 'Session'),
    h('span', { class: 'jump-label' }, e.label),
    h('span', { class: 'jump-detail' }, e.detail))));
    replace(body, list);
    mark();
  }
  function mark() {
    [...list.children].forEach((li, i) => { li.classList.toggle('is-active', i === active); li.setAttribute('aria-selected', String(i === active)); });
    input.setAttribute('aria-activedescendant', shown.length ? `jump-${active}` : '');
    list.children[active]?.scrollIntoView({ block: 'nearest' });
  }
  function go(e) {
    dialog.close();
    location.hash = e.href;
  }

  input.addEventListener('input', () => { active = 0; if (entries) render(); });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!shown.length) return;
      active = (active + (e.key === 'ArrowDown' ? 1 : shown.length - 1)) % shown.length;
      mark();
    } else if (e.key === 'Enter' && shown[active]) {
      e.preventDefault();
      go(shown[active]);
    }
  });
  dialog.addEventListener('click', (e) => { if (e.target === dialog) dialog.close(); });
  dialog.addEventListener('close', () => { dialog.remove(); openDialog = null; });
  document.body.append(dialog);
  openDialog = dialog;
  dialog.showModal();
  input.focus();

  const fetchAll = () => loadEntries().then((all) => { entries = all; render(); }).catch((err) => {
    replace(body, failure('Could not gather the sessions', err, () => { replace(body, loading()); fetchAll(); }));
  });
  fetchAll();
}
