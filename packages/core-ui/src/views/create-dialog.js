// Creating a conference: a short form, or a pasted (or dropped) agenda
// manifest. Validate shows the server's errors and warnings word for word.
import { h, replace } from '../dom.js';
import { postForBody } from '../api.js';
import { href } from '../nav.js';
import { toast, showError } from '../toast.js';
import { utcOffset, localZone } from '../times.js';
import { TYPE_LABEL } from './common.js';

const SCHEMA = 'marquill.agenda.v1';
let open = null;

export function openCreateDialog({ onClose = () => {} } = {}) {
  if (open) { open.showModal?.(); return; }
  let mode = 'form';
  const zones = (() => { try { return Intl.supportedValuesOf('timeZone'); } catch { return []; } })();
  const zoneList = h('datalist', { id: 'tz-list' }, zones.map((z) => h('option', { value: z })));
  const roomList = h('datalist', { id: 'room-list' });

  // Form
  const name = h('input', { type: 'text', id: 'cf-name', required: true, autocomplete: 'off', placeholder: 'Harbour Summit 2026' });
  const date = h('input', { type: 'date', id: 'cf-date', required: true });
  const tz = h('input', { type: 'text', id: 'cf-tz', list: 'tz-list', value: localZone(), placeholder: 'Europe/Lisbon', autocomplete: 'off' });
  const venue = h('input', { type: 'text', id: 'cf-venue', placeholder: 'Harbour Hall, Lisbon', autocomplete: 'off' });
  const rows = h('tbody');
  const addRow = h('button', { class: 'btn btn-small', type: 'button', onclick: () => { rows.append(sessionRow()); rows.lastChild.querySelector('input').focus(); } }, '+ Add session');
  const field = (label, input, hint) => h('div', { class: 'field' }, h('label', { for: input.id }, label), input, hint ? h('span', { class: 'hint' }, hint) : null);
  const formPanel = h('div', { class: 'create-form' },
    h('div', { class: 'field-grid' },
      field('Name', name),
      field('First day', date),
      field('Time zone', tz, 'Session times are in this zone.'),
      field('Venue', venue)),
    h('h3', { class: 'sessions-head' }, 'Sessions'),
    h('div', { class: 'table-wrap' },
      h('table', { class: 'sessions-table' },
        h('thead', {}, h('tr', {}, ['Title', 'Day', 'Start', 'End', 'Type', 'Room', 'Speakers', ''].map((t) => h('th', { scope: 'col' }, t)))),
        rows)),
    addRow, zoneList, roomList);
  rows.append(sessionRow());

  function sessionRow() {
    const prev = rows.lastElementChild;
    const get = (cls) => prev?.querySelector(`.${cls}`)?.value || '';
    const cell = (input) => h('td', {}, input);
    const title = h('input', { type: 'text', class: 's-title', 'aria-label': 'Session title', placeholder: 'Opening keynote' });
    const day = h('input', { type: 'date', class: 's-day', 'aria-label': 'Day', value: get('s-day') || date.value });
    const start = h('input', { type: 'time', class: 's-start', 'aria-label': 'Start', value: get('s-end') });
    const end = h('input', { type: 'time', class: 's-end', 'aria-label': 'End' });
    const type = h('select', { class: 's-type', 'aria-label': 'Type' }, Object.entries(TYPE_LABEL).map(([v, l]) => h('option', { value: v }, l)));
    const room = h('input', { type: 'text', class: 's-room', list: 'room-list', 'aria-label': 'Room', placeholder: 'Main hall' });
    const speakers = h('input', { type: 'text', class: 's-speakers', 'aria-label': 'Speakers, separated by commas', placeholder: 'Ada Lovelace, Alan Kay' });
    room.addEventListener('change', refreshRooms);
    const tr = h('tr', {}, cell(title), cell(day), cell(start), cell(end), cell(type), cell(room), cell(speakers),
      h('td', {}, h('button', { class: 'icon-btn', type: 'button', 'aria-label': 'Remove this session', onclick: () => { tr.remove(); if (!rows.childElementCount) rows.append(sessionRow()); } }, '×')));
    return tr;
  }

  function refreshRooms() {
    const names = new Set([...rows.querySelectorAll('.s-room')].map((i) => i.value.trim()).filter(Boolean));
    replace(roomList, [...names].map((n) => h('option', { value: n })));
  }

  date.addEventListener('change', () => {
    for (const d of rows.querySelectorAll('.s-day')) if (!d.value) d.value = date.value;
  });

  // Builds the manifest from the form; problems the server cannot word
  // (an unknown time zone) are reported here.
  function formManifest() {
    const zone = tz.value.trim();
    const speakers = {};
    const events = [];
    const problems = [];
    const slug = (s) => s.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
    for (const tr of rows.children) {
      const v = (cls) => tr.querySelector(`.${cls}`).value.trim();
      const [title, day, start, end, type, room, who] = ['s-title', 's-day', 's-start', 's-end', 's-type', 's-room', 's-speakers'].map(v);
      if (!title && !start && !end && !room && !who) continue;
      const iso = (time) => {
        if (!day || !time) return '';
        const off = zone ? utcOffset(zone, day, time) : '';
        if (off === null) return `${day}T${time}:00`;
        return `${day}T${time}:00${off}`;
      };
      const ids = [];
      for (const person of who.split(',').map((s) => s.trim()).filter(Boolean)) {
        const id = slug(person) || `speaker-${Object.keys(speakers).length + 1}`;
        speakers[id] = { name: person };
        ids.push(id);
      }
      events.push({ title, type, start: iso(start), end: iso(end), room, speakers: ids });
    }
    if (zone && events.length && utcOffset(zone, date.value || '2026-01-01') === null) {
      problems.push(`Time zone “${zone}” is unknown: pick one from the list (for example Europe/Lisbon) or write an offset such as +01:00.`);
    }
    const manifest = {
      schema_version: SCHEMA,
      conference: { name: name.value.trim(), date: date.value, timezone: zone, venue: { name: venue.value.trim() } },
      speakers,
      events,
    };
    return { manifest, problems };
  }

  // JSON
  const json = h('textarea', { class: 'json-input', id: 'cf-json', spellcheck: 'false', rows: 16, placeholder: `{\n  "schema_version": "${SCHEMA}",\n  "conference": { "name": "…", "date": "2026-05-19", "timezone": "Europe/Lisbon" },\n  "events": [ … ]\n}` });
  const filePick = h('input', { type: 'file', accept: '.json,application/json', hidden: true, 'aria-label': 'Open an agenda file' });
  const jsonPanel = h('div', { class: 'create-json', hidden: true },
    h('label', { for: 'cf-json' }, `Paste a ${SCHEMA} agenda, or drop a .json file here.`),
    json,
    h('div', { class: 'panel-tools' }, h('button', { class: 'btn btn-small', type: 'button', onclick: () => filePick.click() }, 'Open a .json file…'), filePick));
  const readFile = async (f) => {
    try { json.value = await f.text(); clearResults(); } catch (err) { showError(`Could not read ${f.name}`, err); }
  };
  filePick.addEventListener('change', () => { if (filePick.files[0]) readFile(filePick.files[0]); filePick.value = ''; });
  jsonPanel.addEventListener('dragover', (e) => { if (e.dataTransfer?.types?.includes('Files')) { e.preventDefault(); jsonPanel.classList.add('dragging'); } });
  jsonPanel.addEventListener('dragleave', () => jsonPanel.classList.remove('dragging'));
  jsonPanel.addEventListener('drop', (e) => {
    jsonPanel.classList.remove('dragging');
    const f = e.dataTransfer?.files?.[0];
    if (!f) return;
    e.preventDefault();
    readFile(f);
  });

  // Tabs, results, buttons
  const tabForm = h('button', { class: 'tab is-active', type: 'button', role: 'tab', 'aria-selected': 'true', onclick: () => setMode('form') }, 'Form');
  const tabJson = h('button', { class: 'tab', type: 'button', role: 'tab', 'aria-selected': 'false', onclick: () => setMode('json') }, 'Paste JSON');
  function setMode(m) {
    mode = m;
    formPanel.hidden = m !== 'form';
    jsonPanel.hidden = m !== 'json';
    tabForm.classList.toggle('is-active', m === 'form');
    tabJson.classList.toggle('is-active', m === 'json');
    tabForm.setAttribute('aria-selected', String(m === 'form'));
    tabJson.setAttribute('aria-selected', String(m === 'json'));
    clearResults();
    (m === 'form' ? name : json).focus();
  }

  const results = h('div', { class: 'results', 'aria-live': 'polite' });
  const clearResults = () => replace(results);
  const validateBtn = h('button', { class: 'btn', type: 'button', onclick: () => submit(false) }, 'Validate');
  const createBtn = h('button', { class: 'btn btn-primary', type: 'button', onclick: () => submit(true) }, 'Create conference');
  const closeBtn = h('button', { class: 'icon-btn', type: 'button', 'aria-label': 'Close', onclick: () => dialog.close() }, '×');

  const dialog = h('dialog', { class: 'modal create-dialog', 'aria-labelledby': 'create-title' },
    h('header', { class: 'modal-head' }, h('h2', { id: 'create-title' }, 'Create a conference'), closeBtn),
    h('div', { class: 'tabs', role: 'tablist', 'aria-label': 'How to describe the conference' }, tabForm, tabJson),
    h('div', { class: 'modal-body' }, formPanel, jsonPanel, results),
    h('footer', { class: 'modal-foot' },
      h('button', { class: 'btn btn-ghost', type: 'button', onclick: () => dialog.close() }, 'Cancel'),
      h('span', { class: 'spacer' }), validateBtn, createBtn));

  function payload() {
    if (mode === 'json') {
      if (!json.value.trim()) return { problems: ['Paste an agenda first, or drop a .json file.'] };
      return { body: { agenda: json.value }, problems: [] };
    }
    const { manifest, problems } = formManifest();
    return { body: { agenda: manifest }, problems };
  }

  async function submit(create) {
    const { body, problems } = payload();
    if (problems.length) { showResults({ errors: problems }); return; }
    validateBtn.disabled = createBtn.disabled = true;
    try {
      const res = await postForBody(create ? '/api/conferences' : '/api/conference/validate', body);
      if (create && !res.error && res.data?.ok) {
        dialog.close();
        const w = res.data.warnings?.length ? ` ${res.data.warnings.length} warning${res.data.warnings.length === 1 ? '' : 's'}.` : '';
        const n = res.data.summary?.notable_count ?? res.data.summary?.event_count;
        toast(`Created “${res.data.summary?.name || 'the conference'}”${n != null ? ` with ${n} session note${n === 1 ? '' : 's'}` : ''}.${w}`, { kind: 'ok', timeout: 6000 });
        location.hash = href.conference(res.data.slug);
        return;
      }
      showResults(res.data, { validated: !create });
    } catch (err) {
      showResults({ errors: [err.message] });
    } finally {
      validateBtn.disabled = createBtn.disabled = false;
    }
  }

  function showResults(data, { validated = false } = {}) {
    const errors = [...(data.errors || [])];
    if (data.error && !errors.includes(data.error)) errors.push(data.error);
    const warnings = data.warnings || [];
    const s = data.summary || {};
    const parts = [];
    if (errors.length) {
      parts.push(h('div', { class: 'result result-errors', role: 'alert' },
        h('h3', {}, `${errors.length} problem${errors.length === 1 ? '' : 's'} to fix`),
        h('ul', {}, errors.map((e) => h('li', {}, e)))));
    } else if (validated) {
      parts.push(h('div', { class: 'result result-ok' }, h('h3', {}, 'Ready to create'), s.slug ? h('p', {}, 'Folder: ', h('code', {}, `${s.slug}/`)) : null));
    }
    if (warnings.length) {
      parts.push(h('div', { class: 'result result-warnings' },
        h('h3', {}, `${warnings.length} warning${warnings.length === 1 ? '' : 's'} (creation still possible)`),
        h('ul', {}, warnings.map((w) => h('li', {}, w)))));
    }
    if (s && Object.keys(s).length && 'event_count' in s) {
      parts.push(h('dl', { class: 'summary' },
        [['Sessions', s.event_count], ['Speakers', s.speaker_count], ['Rooms', s.room_count], ['Tracks', s.track_count]]
          .flatMap(([k, v]) => [h('div', {}, h('dt', {}, k), h('dd', {}, String(v ?? 0)))])));
    }
    replace(results, parts);
    results.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }

  dialog.addEventListener('close', () => {
    dialog.remove();
    open = null;
    onClose();
  });
  document.body.append(dialog);
  open = dialog;
  dialog.showModal();
  name.focus();
}
