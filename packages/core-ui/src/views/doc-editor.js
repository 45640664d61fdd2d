// Editor of a conference document (brief or debrief). Saves itself with
// the modification time it loaded; when the file changed meanwhile, the
// user chooses between the newer file and their own text.
import { h, replace } from '../dom.js';
import { put } from '../api.js';
import { markdownEditor } from './md-editor.js';
import { saveIndicator } from './save-indicator.js';

const PERMANENT = new Set([400, 403, 404, 413]);

export function docEditor({ slug, name, label, text, mtime, hint }) {
  let base = text;
  let loadedMtime = mtime;
  let timer = null;
  let inflight = null;
  let conflict = null;
  let retryDelay = 2000;

  const status = saveIndicator();
  const conflictBox = h('div', { class: 'conflict', hidden: true, role: 'alert' });
  const editor = markdownEditor({
    label, value: text, slug, modeKey: 'doc', defaultMode: 'split', rows: 24,
    placeholder: hint, emptyPreview: 'Nothing written yet.',
    onInput: () => { if (!conflict) { status.set(dirty() ? 'dirty' : 'saved'); schedule(900); } },
  });
  const el = h('section', { class: 'doc-editor', 'aria-label': label },
    h('div', { class: 'doc-toolbar' }, editor.bar, status.el),
    conflictBox,
    editor.el);

  const dirty = () => editor.value !== base;

  function schedule(ms) {
    clearTimeout(timer);
    timer = setTimeout(() => { timer = null; save(); }, ms);
  }

  async function save({ force = false } = {}) {
    clearTimeout(timer);
    timer = null;
    if (conflict && !force) return false;
    if (inflight) { await inflight; if (!dirty()) return true; }
    if (!dirty() && !force) { status.set('saved'); return true; }
    const sent = editor.value;
    status.set('saving');
    inflight = put('/api/conf-doc', { slug, name }, { text: sent, mtime: loadedMtime })
      .then((res) => {
        base = sent;
        loadedMtime = res.mtime;
        retryDelay = 2000;
        status.set(dirty() ? 'dirty' : 'saved');
        if (dirty()) schedule(900);
        return true;
      })
      .catch((err) => {
        if (err.status === 409 && err.body) {
          showConflict(err.body);
          status.set('conflict');
        } else if (PERMANENT.has(err.status)) {
          status.set('failed', err);
        } else {
          status.set('retrying', err);
          schedule(retryDelay);
          retryDelay = Math.min(retryDelay * 2, 30000);
        }
        return false;
      })
      .finally(() => { inflight = null; });
    return inflight;
  }

  function showConflict(body) {
    conflict = { text: body.text ?? '', mtime: body.mtime };
    replace(conflictBox,
      h('p', {}, h('strong', {}, `${name} was changed by someone else`), ` since you opened it — perhaps the concierge or another window. Your text is not saved yet.`),
      h('div', { class: 'conflict-actions' },
        h('button', { class: 'btn', type: 'button', onclick: takeTheirs }, 'Take the newer text'),
        h('button', { class: 'btn btn-danger', type: 'button', onclick: keepMine }, 'Overwrite with mine')),
      h('details', {}, h('summary', {}, 'Show the newer text'), h('pre', { class: 'conflict-text' }, conflict.text)));
    conflictBox.hidden = false;
  }

  function resolved() {
    conflict = null;
    conflictBox.hidden = true;
    replace(conflictBox);
  }

  function takeTheirs() {
    base = conflict.text;
    loadedMtime = conflict.mtime;
    editor.setValue(conflict.text);
    resolved();
    status.set('saved');
  }

  function keepMine() {
    loadedMtime = conflict.mtime;
    resolved();
    save({ force: true });
  }

  return {
    el,
    save: () => save({ force: false }),
    hasUnsaved: () => dirty() || !!conflict,
    // The file as the server now has it; taken over when the user has no
    // unsaved text and no save is running.
    external(textNow, mtimeNow) {
      if (mtimeNow === loadedMtime || conflict || inflight || timer || dirty()) return;
      base = textNow;
      loadedMtime = mtimeNow;
      editor.setValue(textNow);
    },
    close() { clearTimeout(timer); },
  };
}
