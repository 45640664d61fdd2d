// A tiny element builder. Text always goes in as text nodes; the only HTML
// that reaches the page is sanitised Markdown (see markdown.js).

const PROPS = new Set(['value', 'checked', 'disabled', 'selected', 'hidden', 'indeterminate', 'open', 'readOnly']);

export function h(tag, props, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(props || {})) {
    if (v == null || v === false) continue;
    if (k === 'class') el.className = v;
    else if (k === 'dataset') Object.assign(el.dataset, v);
    else if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
    else if (PROPS.has(k)) el[k] = v;
    else el.setAttribute(k, v === true ? '' : String(v));
  }
  append(el, children);
  return el;
}

export function append(el, children) {
  for (const c of children.flat(Infinity)) {
    if (c == null || c === false || c === true) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return el;
}

export function clear(el) {
  while (el.firstChild) el.firstChild.remove();
  return el;
}

export function replace(el, ...children) {
  clear(el);
  return append(el, children);
}

// Inserts text into a textarea at its selection, keeping undo history
// where the browser supports it, and fires an input event.
export function insertAtCursor(textarea, text) {
  textarea.focus();
  const ok = typeof document.execCommand === 'function' && document.execCommand('insertText', false, text);
  if (!ok) {
    const { selectionStart: s, selectionEnd: e, value } = textarea;
    textarea.value = value.slice(0, s) + text + value.slice(e);
    textarea.selectionStart = textarea.selectionEnd = s + text.length;
    textarea.dispatchEvent(new Event('input', { bubbles: true }));
  }
}

// Sets a textarea's text without moving the caret when the change is
// elsewhere (for example text appended at the end by another writer).
export function setTextKeepingCaret(textarea, text) {
  if (textarea.value === text) return;
  const { selectionStart: s, selectionEnd: e } = textarea;
  const focused = document.activeElement === textarea;
  textarea.value = text;
  if (focused) {
    textarea.selectionStart = Math.min(s, text.length);
    textarea.selectionEnd = Math.min(e, text.length);
  }
}

export function formatBytes(n) {
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(n < 10240 ? 1 : 0)} KB`;
  return `${(n / 1024 / 1024).toFixed(1)} MB`;
}

export function debounce(fn, ms) {
  let t = null;
  const d = (...args) => { clearTimeout(t); t = setTimeout(() => { t = null; fn(...args); }, ms); };
  d.cancel = () => { clearTimeout(t); t = null; };
  d.pending = () => t !== null;
  return d;
}
