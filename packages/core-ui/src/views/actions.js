// The conference's action items: the inbox first, then each session's.
// Ticking a session's item rewrites that one line of the note's Actions.
import { h, replace } from '../dom.js';
import { get, put } from '../api.js';
import { href } from '../nav.js';
import { parseItems, setDone } from '../checklist.js';
import { renderInline } from '../markdown.js';
import { showError, toast } from '../toast.js';
import { loading, failure } from './common.js';

export function actionsPanel(slug, { onCounts = () => {} } = {}) {
  const el = h('section', { class: 'actions-panel', 'aria-label': 'Actions' });

  async function load() {
    if (!el.childElementCount) replace(el, loading('Loading actions…'));
    try {
      const data = await get('/api/actions', { slug });
      onCounts(data.open, data.total);
      render(data);
    } catch (err) {
      replace(el, failure('Could not load the actions', err, load));
    }
  }

  function render(data) {
    if (!data.sessions.length) {
      replace(el, h('div', { class: 'empty-state small' },
        h('h2', {}, 'No action items yet'),
        h('p', {}, 'Add “- [ ] something to do” lines to a session’s Actions, or list next steps in the debrief: they gather here.')));
      return;
    }
    replace(el,
      h('p', { class: 'actions-summary' }, h('strong', {}, String(data.open)), ` open of ${data.total}`),
      data.sessions.map((s) => group(s)));
  }

  function group(s) {
    const title = s.inbox
      ? h('span', {}, 'Inbox')
      : h('a', { href: href.note(slug, s.note) }, s.title);
    return h('section', { class: 'action-group', dataset: { note: s.note } },
      h('header', { class: 'action-group-head' },
        h('span', { class: 'action-time' }, s.time),
        h('h3', {}, title),
        h('span', { class: 'count', 'aria-label': `${s.open} open of ${s.total}` }, `${s.open}/${s.total}`)),
      h('ul', { class: 'checklist', role: 'list' }, s.items.map((it, i) => item(s, it, i))),
      s.inbox ? h('p', { class: 'hint' }, 'Inbox items are filed from the debrief and by the concierge.') : null);
  }

  function item(s, it, index) {
    const box = h('input', { type: 'checkbox', checked: it.done, disabled: !!s.inbox });
    const text = h('span', { class: 'item-text' });
    text.innerHTML = renderInline(it.text);
    box.addEventListener('change', () => toggle(s, index, it, box));
    return h('li', { class: it.done ? 'done' : '' }, h('label', {}, box, text));
  }

  async function toggle(s, index, it, box) {
    box.disabled = true;
    try {
      const note = await get('/api/note', { slug, file: s.note });
      const actions = note.sections.Actions || '';
      const items = parseItems(actions);
      const target = items[index];
      if (!target || target.text !== it.text) {
        toast('That list changed since it was shown; here is the current one.', { kind: 'warn' });
        await load();
        return;
      }
      await put('/api/note', { slug, file: s.note }, { sections: { Actions: setDone(actions, target.line, box.checked) } });
      await load();
    } catch (err) {
      box.checked = !box.checked;
      box.disabled = false;
      showError(`Could not update “${it.text}”`, err);
    }
  }

  load();
  return { el, reload: load };
}
