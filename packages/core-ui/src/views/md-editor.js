// A Markdown text area with a rendered preview beside or instead of it.
import { h, setTextKeepingCaret, debounce } from '../dom.js';
import { renderInto } from '../markdown.js';

let uid = 0;

export function markdownEditor({ label, value = '', slug, placeholder = '', modeKey, defaultMode = 'write', rows = 12, onInput = () => {}, emptyPreview = 'Nothing written yet.', split = true }) {
  const id = `md-${++uid}`;
  const textarea = h('textarea', { id, class: 'md-input', rows, placeholder, spellcheck: 'true', 'aria-label': label, value });
  const preview = h('div', { class: 'md-preview prose', 'aria-label': `${label} preview`, tabindex: '0' });
  const modes = [['write', 'Write'], ['preview', 'Preview'], ...(split ? [['split', 'Side by side']] : [])];
  const stored = modeKey ? localStorage.getItem(`mode:${modeKey}`) : null;
  let mode = modes.some(([m]) => m === stored) ? stored : defaultMode;

  const buttons = modes.map(([m, text]) => h('button', {
    type: 'button', class: 'seg-btn', 'aria-pressed': String(m === mode), onclick: () => setMode(m, true),
  }, text));
  const bar = h('div', { class: 'seg', role: 'group', 'aria-label': `${label}: view` }, buttons);
  const body = h('div', { class: 'md-body' }, textarea, preview);
  const el = h('div', { class: 'md-editor' }, bar, body);

  const refresh = () => { if (mode !== 'write') renderInto(preview, textarea.value, { slug, empty: emptyPreview }); };
  const refreshSoon = debounce(refresh, 150);

  function setMode(m, save) {
    mode = m;
    el.dataset.mode = m;
    buttons.forEach((b, i) => b.setAttribute('aria-pressed', String(modes[i][0] === m)));
    textarea.hidden = m === 'preview';
    preview.hidden = m === 'write';
    if (save && modeKey) localStorage.setItem(`mode:${modeKey}`, m);
    refresh();
    if (save && m !== 'preview') textarea.focus();
  }

  textarea.addEventListener('input', () => { onInput(textarea.value); refreshSoon(); });
  setMode(mode, false);

  return {
    el,
    textarea,
    bar,
    get value() { return textarea.value; },
    setValue(text) { setTextKeepingCaret(textarea, text); refresh(); },
    setMode,
    focus() { if (mode === 'preview') setMode('write', true); textarea.focus(); },
    refresh,
  };
}
