// A section of action items shown as a checklist, with the raw Markdown
// one click away. Every change goes back as the section's full text.
import { h, replace, setTextKeepingCaret } from '../dom.js';
import { parseItems, setDone, addItem, removeItem } from '../checklist.js';
import { renderInline } from '../markdown.js';

export function checklistEditor({ label, value, onChange }) {
  let text = value || '';
  let raw = false;
  const list = h('ul', { class: 'checklist', role: 'list' });
  const input = h('input', { type: 'text', class: 'add-input', placeholder: 'Add an action…', 'aria-label': `New item for ${label}` });
  const form = h('form', { class: 'add-form' }, input, h('button', { class: 'btn btn-small', type: 'submit' }, 'Add'));
  const textarea = h('textarea', { class: 'md-input', rows: 10, 'aria-label': `${label} as Markdown`, hidden: true });
  const rawToggle = h('button', { class: 'btn btn-ghost btn-small', type: 'button', 'aria-pressed': 'false' }, 'Edit as text');
  const el = h('div', { class: 'checklist-editor' }, h('div', { class: 'panel-tools' }, rawToggle), list, form, textarea);

  const change = (next) => { text = next; onChange(next); };

  function render() {
    const items = parseItems(text);
    const extra = text.split('\n').filter((l, i) => l.trim() && !items.some((it) => it.line === i)).length;
    replace(list,
      items.length ? null : h('li', { class: 'muted empty-line' }, 'No actions yet.'),
      items.map((it) => {
        const box = h('input', { type: 'checkbox', checked: it.done });
        box.addEventListener('change', () => { change(setDone(text, it.line, box.checked)); render(); });
        const t = h('span', { class: 'item-text' });
        t.innerHTML = renderInline(it.text);
        const del = h('button', { class: 'icon-btn remove', type: 'button', 'aria-label': `Remove “${it.text}”`, onclick: () => { change(removeItem(text, it.line)); render(); } }, '×');
        return h('li', { class: it.done ? 'done' : '' }, h('label', {}, box, t), del);
      }),
      extra ? h('li', { class: 'muted empty-line' }, `${extra} other line${extra === 1 ? '' : 's'} — see “Edit as text”.`) : null);
  }

  form.addEventListener('submit', (e) => {
    e.preventDefault();
    if (!input.value.trim()) return;
    change(addItem(text, input.value));
    input.value = '';
    render();
  });
  textarea.addEventListener('input', () => change(textarea.value));
  rawToggle.addEventListener('click', () => {
    raw = !raw;
    rawToggle.setAttribute('aria-pressed', String(raw));
    rawToggle.textContent = raw ? 'Show as checklist' : 'Edit as text';
    textarea.hidden = !raw;
    list.hidden = raw;
    form.hidden = raw;
    if (raw) { textarea.value = text; textarea.focus(); } else render();
  });
  render();

  return {
    el,
    setValue(next) {
      text = next || '';
      if (raw) setTextKeepingCaret(textarea, text);
      else render();
    },
    openCount: () => parseItems(text).filter((i) => !i.done).length,
  };
}
