// One session's note. Your notes are the main editor; the side panel holds
// the other sections, the assistant's sections (read-only) and the files.
import { h, replace, insertAtCursor } from '../dom.js';
import { get, put, post } from '../api.js';
import { href, setCrumbs } from '../nav.js';
import { loadConference, sessionsOf, roomLabel } from '../store.js';
import { hhmm, formatDay, isLive } from '../times.js';
import { renderInto } from '../markdown.js';
import { toast, showError } from '../toast.js';
import { NoteSync, AGENT } from '../note-sync.js';
import { loading, failure, typeBadge } from './common.js';
import { markdownEditor } from './md-editor.js';
import { checklistEditor } from './checklist-editor.js';
import { saveIndicator } from './save-indicator.js';
import { filesPanel } from './files.js';

const POLL_MS = 10000;
const SIDE_TABS = [
  ['actions', 'Actions'],
  ['links', 'Links'],
  ['scratchpad', 'Scratchpad'],
  ['transcript', 'Transcript'],
  ['assistant', 'Assistant'],
  ['files', 'Files'],
];

export function mountNote(root, route) {
  const { slug, file } = route;
  let sync = null;
  let poll = null;
  let closed = false;
  const view = {
    save() { if (sync) sync.flush().then((ok) => { if (ok) toast('Saved.', { timeout: 1500, kind: 'ok' }); }); },
    hasUnsaved: () => !!sync && (sync.dirty().length > 0 || !!sync.inflight),
    async leave() {
      if (!sync) return true;
      const ok = await sync.flush();
      if (ok && !sync.dirty().length) return true;
      return window.confirm('Your latest notes are not saved yet. Leave anyway?');
    },
    unmount() {
      closed = true;
      clearInterval(poll);
      sync?.close();
      window.removeEventListener('focus', onFocus);
    },
  };
  const onFocus = () => sync?.refresh().catch(() => {});
  root.append(loading('Opening note…'));
  setCrumbs({ label: 'Conferences', href: '#/' }, { label: '…', href: href.conference(slug) }, { label: '…' });

  const loadNote = () => get('/api/note', { slug, file });

  async function start() {
    let note;
    let conf;
    try {
      [note, conf] = await Promise.all([loadNote(), loadConference(slug)]);
    } catch (err) {
      const gone = err.status === 404;
      replace(root, failure(gone ? 'No such note' : 'Could not open this note', err, gone ? null : () => { replace(root, loading()); start(); }));
      root.firstChild.append(h('a', { class: 'btn', href: href.conference(slug) }, 'Back to the programme'));
      return;
    }
    if (closed) return;
    build(note, conf);
  }

  function build(note, conf) {
    const c = conf.conference || {};
    const sessions = sessionsOf(conf);
    const idx = sessions.findIndex((e) => e.note === file);
    const ev = idx >= 0 ? sessions[idx] : null;
    const title = note.title || ev?.title || file;
    document.title = `${title} · marquill`;
    setCrumbs({ label: 'Conferences', href: '#/' }, { label: c.name || slug, href: href.conference(slug) }, { label: title });

    const status = saveIndicator();
    const offset = conf.schedule_offset_minutes || 0;

    // Header
    const when = ev
      ? h('time', { class: offset ? 'shifted' : null, datetime: ev.start, title: offset ? `Shifted by ${offset > 0 ? '+' : ''}${offset} min` : null },
        `${formatDay(ev.start.slice(0, 10))} · ${hhmm(ev.start)}–${hhmm(ev.end)}`,
        offset ? h('span', { class: 'shift-dot' }, offset > 0 ? `+${offset}` : String(offset)) : null)
      : (note.frontmatter?.time ? h('span', {}, note.frontmatter.time) : null);
    const prev = idx > 0 ? sessions[idx - 1] : null;
    const next = idx >= 0 && idx < sessions.length - 1 ? sessions[idx + 1] : null;
    const head = h('header', { class: 'note-head' },
      h('div', { class: 'note-nav' },
        h('a', { class: 'btn btn-ghost btn-small', href: href.conference(slug) }, '← Programme'),
        h('span', { class: 'spacer' }),
        prev ? h('a', { class: 'btn btn-ghost btn-small nav-prev', href: href.note(slug, prev.note), title: prev.title, 'aria-label': `Previous session: ${prev.title}` }, '‹ ', h('span', { class: 'nav-title' }, prev.title)) : null,
        next ? h('a', { class: 'btn btn-ghost btn-small nav-next', href: href.note(slug, next.note), title: next.title, 'aria-label': `Next session: ${next.title}` }, h('span', { class: 'nav-title' }, next.title), ' ›') : null),
      h('div', { class: 'note-title-row' },
        h('h1', {}, title),
        status.el),
      h('p', { class: 'note-meta' },
        ev ? typeBadge(ev.type) : null,
        ev && isLive(ev) ? h('span', { class: 'badge badge-live' }, 'Live now') : null,
        when,
        ev?.room ? h('span', { class: 'room' }, roomLabel(conf, ev.room)) : null,
        ev?.speakers?.length ? h('span', { class: 'speakers' }, ev.speakers.join(' · ')) : null));

    // Main editor: Human notes
    let lastSelection = null;
    const human = markdownEditor({
      label: 'Your notes', value: note.sections['Human notes'] || '', slug, modeKey: 'note', rows: 20,
      placeholder: 'Type your notes. Links you mention are collected under Links; paste or drop images to attach them.',
      emptyPreview: 'No notes yet.',
      onInput: (v) => sync.set('Human notes', v),
    });
    human.textarea.addEventListener('blur', () => { lastSelection = [human.textarea.selectionStart, human.textarea.selectionEnd]; });

    // Side panel
    const actions = checklistEditor({ label: 'Actions', value: note.sections.Actions || '', onChange: (v) => { sync.set('Actions', v); counts(); } });
    const links = markdownEditor({ label: 'Links', value: note.sections.Links || '', slug, modeKey: 'links', split: false, defaultMode: 'preview', rows: 10, emptyPreview: 'Links in your notes are collected here when they are saved.', onInput: (v) => { sync.set('Links', v); counts(); } });
    const scratch = markdownEditor({ label: 'Scratchpad', value: note.sections.Scratchpad || '', slug, modeKey: 'scratch', split: false, rows: 14, placeholder: 'Half-thoughts, questions to ask, things to look up…', onInput: (v) => sync.set('Scratchpad', v) });
    const transcript = markdownEditor({ label: 'Transcript', value: note.sections.Transcript || '', slug, modeKey: 'transcript', split: false, rows: 16, placeholder: 'Transcripts of recordings land here; you can also paste or write one.', onInput: (v) => sync.set('Transcript', v) });
    const agentEls = Object.fromEntries(AGENT.map((n) => [n, h('div', { class: 'prose agent-body' })]));
    const assistant = h('div', { class: 'assistant' },
      h('p', { class: 'hint' }, 'Written by the assistant. Read-only here.'),
      AGENT.map((n) => h('section', { class: 'agent-section' }, h('h3', {}, n), agentEls[n])));
    const renderAgent = (n, text) => renderInto(agentEls[n], text, { slug, empty: 'Nothing yet.' });
    AGENT.forEach((n) => renderAgent(n, note.sections[n] || ''));

    const files = filesPanel({ slug, file, upload, insert: insertFile, onCount: (n) => setCount('files', n) });

    const panels = { actions: actions.el, links: links.el, scratchpad: scratch.el, transcript: transcript.el, assistant, files: files.el };
    const tabBtns = {};
    const counters = {};
    const sideTabs = h('div', { class: 'tabs tabs-small', role: 'tablist', 'aria-label': 'Other sections' }, SIDE_TABS.map(([id, label]) => {
      counters[id] = h('span', { class: 'tab-count', hidden: true });
      tabBtns[id] = h('button', { class: 'tab', type: 'button', role: 'tab', id: `side-${id}`, 'aria-controls': 'side-panel', onclick: () => showSide(id) }, label, counters[id]);
      return tabBtns[id];
    }));
    sideTabs.addEventListener('keydown', (e) => {
      if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
      const ids = SIDE_TABS.map(([id]) => id);
      const i = ids.indexOf(side);
      const n = ids[(i + (e.key === 'ArrowRight' ? 1 : ids.length - 1)) % ids.length];
      showSide(n);
      tabBtns[n].focus();
    });
    const sidePanel = h('div', { class: 'side-panel', id: 'side-panel', role: 'tabpanel' });
    let side = localStorage.getItem('note-side') || 'actions';
    if (!panels[side]) side = 'actions';
    function showSide(id) {
      side = id;
      localStorage.setItem('note-side', id);
      for (const [t] of SIDE_TABS) {
        tabBtns[t].setAttribute('aria-selected', String(t === id));
        tabBtns[t].tabIndex = t === id ? 0 : -1;
        tabBtns[t].classList.toggle('is-active', t === id);
      }
      sidePanel.setAttribute('aria-labelledby', `side-${id}`);
      replace(sidePanel, panels[id]);
      if (id === 'files') files.reload();
    }
    function setCount(id, n) {
      counters[id].hidden = !n;
      counters[id].textContent = String(n);
    }
    function counts() {
      setCount('actions', actions.openCount());
      setCount('links', (sync.get('Links').match(/^\s*[-*]\s+\S/gm) || []).length);
    }

    const page = h('div', { class: 'page note' }, head,
      h('div', { class: 'note-body' },
        h('section', { class: 'note-main', 'aria-label': 'Your notes' }, human.el),
        h('aside', { class: 'note-side', 'aria-label': 'Other sections' }, sideTabs, sidePanel)));
    replace(root, page);

    const editors = { 'Human notes': human, Links: links, Scratchpad: scratch, Transcript: transcript };
    sync = new NoteSync({
      load: loadNote,
      save: (sections) => put('/api/note', { slug, file }, { sections }),
      onStatus: (state, err) => status.set(state, err),
      onNotice: (msg) => toast(msg, { kind: 'warn', timeout: 8000 }),
      onSection: (name, text) => {
        if (AGENT.includes(name)) renderAgent(name, text);
        else if (name === 'Actions') actions.setValue(text);
        else editors[name]?.setValue(text);
        counts();
      },
    });
    sync.reset(note);
    counts();
    showSide(side);

    // Images pasted or dropped into the notes are uploaded and linked.
    human.textarea.addEventListener('paste', (e) => {
      const imgs = [...(e.clipboardData?.items || [])].filter((i) => i.kind === 'file').map((i) => i.getAsFile()).filter(Boolean);
      if (!imgs.length) return;
      e.preventDefault();
      upload(imgs, { insert: true });
    });
    human.textarea.addEventListener('dragover', (e) => { if (e.dataTransfer?.types?.includes('Files')) e.preventDefault(); });
    human.textarea.addEventListener('drop', (e) => {
      const dropped = [...(e.dataTransfer?.files || [])];
      if (!dropped.length) return;
      e.preventDefault();
      upload(dropped, { insert: true });
    });

    async function upload(list, { insert }) {
      let done = 0;
      for (const f of list) {
        try {
          const data = await readAsDataUrl(f);
          const res = await post('/api/asset', { slug, file }, { data, filename: uploadName(f) });
          done += 1;
          const isImage = (f.type || '').startsWith('image/');
          if (insert) insertMarkdown(isImage ? res.markdown : `[${f.name || 'file'}](${res.markdown.slice(4, -1)})`);
        } catch (err) {
          showError(`Could not attach ${f.name || 'the file'}`, err);
        }
      }
      if (done) {
        files.reload();
        if (!insert) toast(`${done} file${done === 1 ? '' : 's'} attached.`, { kind: 'ok' });
      }
    }

    function insertMarkdown(md) {
      const ta = human.textarea;
      if (document.activeElement !== ta) {
        human.focus();
        if (lastSelection) [ta.selectionStart, ta.selectionEnd] = lastSelection;
      }
      const before = ta.value.slice(0, ta.selectionStart);
      const pad = before && !before.endsWith('\n') ? '\n' : '';
      insertAtCursor(ta, `${pad}${md}\n`);
    }

    function insertFile(f) {
      insertMarkdown(f.is_image ? `![](${f.rel})` : `[${f.name}](${f.rel})`);
      toast(`Inserted ${f.name} into your notes.`, { kind: 'ok', timeout: 2000 });
    }

    poll = setInterval(() => {
      if (document.hidden) return;
      sync.refresh()
        .then(() => { if (status.el.dataset.state === 'offline') status.set(sync.dirty().length ? 'dirty' : 'saved'); })
        .catch((err) => { if (!sync.inflight && sync.state === 'saved') status.set('offline', err); });
    }, POLL_MS);
    window.addEventListener('focus', onFocus);
    if (!human.value) human.focus();
  }

  start();
  return view;
}

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(r.error || new Error('The file could not be read.'));
    r.readAsDataURL(file);
  });
}

function uploadName(f) {
  const name = f.name || '';
  if (name && name !== 'image.png') return name;
  const d = new Date();
  const p = (n) => String(n).padStart(2, '0');
  const ext = (f.type || 'image/png').split('/')[1]?.replace('jpeg', 'jpg').replace('svg+xml', 'svg') || 'png';
  return `pasted-${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}.${ext}`;
}
