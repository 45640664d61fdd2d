// One conference: header with the live status line, the running-late
// control, and the programme, brief, debrief and actions tabs.
import { h, replace } from '../dom.js';
import { get, post } from '../api.js';
import { href, setCrumbs } from '../nav.js';
import { loadConference, rememberConference, confDays } from '../store.js';
import { formatRange, minutesLabel, isLive } from '../times.js';
import { toast, showError } from '../toast.js';
import { loading, failure } from './common.js';
import { renderProgramme } from './programme.js';
import { docEditor } from './doc-editor.js';
import { actionsPanel } from './actions.js';

const TABS = [
  ['programme', 'Programme'],
  ['brief', 'Brief'],
  ['debrief', 'Debrief'],
  ['actions', 'Actions'],
];
const REFRESH_MS = 30000;

export function mountConference(root, route) {
  const { slug } = route;
  let tab = route.tab;
  let conf = null;
  let docs = null;
  let editors = {};
  let actions = null;
  let timer = null;
  let closed = false;

  const head = h('div', { class: 'conf-head' });
  const statusEl = h('p', { class: 'status-line', 'aria-label': 'Conference status' }, '');
  const lateEl = h('div', { class: 'late' });
  const tabButtons = {};
  const tablist = h('div', { class: 'tabs', role: 'tablist', 'aria-label': 'Conference sections' },
    TABS.map(([id, label]) => {
      tabButtons[id] = h('a', { class: 'tab', role: 'tab', id: `tab-${id}`, href: href.conference(slug, id), 'aria-controls': 'conf-panel' }, label);
      return tabButtons[id];
    }));
  const panel = h('div', { class: 'conf-panel', id: 'conf-panel', role: 'tabpanel' });
  const page = h('div', { class: 'page conference' }, head, h('div', { class: 'schedule-bar' }, statusEl, lateEl), tablist, panel);
  root.append(h('div', { class: 'page-loading' }, loading('Loading conference…')));

  setCrumbs({ label: 'Conferences', href: '#/' }, { label: '…' });

  async function start() {
    try {
      [conf, docs] = await Promise.all([loadConference(slug), get('/api/conf-doc', { slug })]);
    } catch (err) {
      replace(root, failure(err.status === 404 ? 'No such conference' : 'Could not load this conference', err, err.status === 404 ? null : () => { replace(root, loading()); start(); }));
      if (err.status === 404) root.firstChild.append(h('a', { class: 'btn', href: '#/' }, 'All conferences'));
      return;
    }
    if (closed) return;
    replace(root, page);
    renderHead();
    renderStatus();
    renderLate();
    showTab(tab);
    timer = setInterval(refresh, REFRESH_MS);
  }

  function renderHead() {
    const c = conf.conference || {};
    document.title = `${c.name || slug} · marquill`;
    setCrumbs({ label: 'Conferences', href: '#/' }, { label: c.name || slug });
    const days = confDays(conf);
    const venue = c.venue && typeof c.venue === 'object' ? [c.venue.name, c.venue.city].filter(Boolean).join(', ') : '';
    replace(head,
      h('h1', {}, c.name || slug),
      h('p', { class: 'conf-meta' },
        h('span', {}, formatRange(days[0], days[days.length - 1])),
        venue ? h('span', {}, venue) : null,
        c.timezone ? h('span', { class: 'muted' }, `Times in ${c.timezone}`) : null),
      c.description ? h('p', { class: 'conf-tagline' }, c.description) : null);
  }

  function renderStatus() {
    const text = docs?.status || '';
    statusEl.dataset.kind = text.startsWith('LIVE') ? 'live' : text.startsWith('Post') ? 'post' : text.startsWith('Pre') ? 'pre' : 'between';
    replace(statusEl, h('span', { class: 'status-dot', 'aria-hidden': 'true' }), text);
  }

  function renderLate() {
    const offset = conf.schedule_offset_minutes || 0;
    const custom = h('input', { type: 'number', min: '-1440', max: '1440', step: '1', value: String(offset), class: 'late-input', 'aria-label': 'Minutes late (negative when early)' });
    const customForm = h('form', { class: 'late-custom', hidden: true },
      custom, h('span', { class: 'muted' }, 'min'),
      h('button', { class: 'btn btn-small', type: 'submit' }, 'Set'));
    customForm.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.preventDefault(); customForm.hidden = true; lateEl.querySelector('[aria-expanded]')?.setAttribute('aria-expanded', 'false'); }
    });
    customForm.addEventListener('submit', (e) => {
      e.preventDefault();
      const v = Number(custom.value);
      if (!Number.isInteger(v) || v < -1440 || v > 1440) {
        toast('Enter whole minutes between -1440 and 1440.', { kind: 'error' });
        return;
      }
      reschedule(v);
    });
    const add = (n) => h('button', { class: 'btn btn-small', type: 'button', onclick: () => reschedule(offset + n), 'aria-label': `${n} minutes later` }, `+${n}`);
    replace(lateEl,
      h('span', { class: `late-state${offset ? ' is-late' : ''}` }, offset ? `Running ${minutesLabel(offset)}` : 'On time'),
      h('div', { class: 'late-buttons', role: 'group', 'aria-label': 'Running late' },
        add(5), add(10), add(15),
        h('button', { class: 'btn btn-small', type: 'button', 'aria-expanded': 'false', onclick: (e) => {
          customForm.hidden = !customForm.hidden;
          e.currentTarget.setAttribute('aria-expanded', String(!customForm.hidden));
          if (!customForm.hidden) { custom.focus(); custom.select(); }
        } }, 'Custom…'),
        offset ? h('button', { class: 'btn btn-small', type: 'button', onclick: () => reschedule(0) }, 'Back on time') : null),
      customForm);
  }

  let rescheduling = false;
  async function reschedule(minutes) {
    if (rescheduling) return;
    rescheduling = true;
    lateEl.querySelectorAll('button').forEach((b) => { b.disabled = true; });
    try {
      const next = await post('/api/conference/schedule', null, {
        slug,
        offset_minutes: minutes,
        expected_offset: conf.schedule_offset_minutes || 0,
        expected_revision: conf.schedule_revision || 0,
      });
      conf = next;
      rememberConference(slug, next);
      toast(minutes ? `Programme shifted: running ${minutesLabel(minutes)}.` : 'Programme back on time.', { kind: 'ok' });
    } catch (err) {
      if (err.status === 409) {
        try {
          conf = await loadConference(slug);
          const now = conf.schedule_offset_minutes || 0;
          toast(`The schedule was changed elsewhere and has been reloaded: now ${now ? `running ${minutesLabel(now)}` : 'on time'}. Nothing was changed by you.`, { kind: 'warn', timeout: 9000 });
        } catch (e2) {
          showError('The schedule changed elsewhere and could not be reloaded', e2);
        }
      } else {
        showError('Could not change the schedule', err);
      }
    } finally {
      rescheduling = false;
      renderLate();
      if (tab === 'programme') renderTab();
      refreshStatus();
    }
  }

  function showTab(next) {
    tab = next;
    for (const [id] of TABS) {
      tabButtons[id].setAttribute('aria-selected', String(id === tab));
      tabButtons[id].classList.toggle('is-active', id === tab);
    }
    panel.setAttribute('aria-labelledby', `tab-${tab}`);
    renderTab();
  }

  let shownLive = '';
  const liveKey = () => (conf.events || []).filter((e) => isLive(e)).map((e) => e.id).join(',');

  function renderTab() {
    if (tab === 'programme') {
      shownLive = liveKey();
      replace(panel, h('div', { class: 'programme' }, renderProgramme(conf, slug)));
    } else if (tab === 'brief' || tab === 'debrief') {
      const name = tab === 'brief' ? 'BRIEF.md' : 'DEBRIEF.md';
      if (!editors[tab]) {
        editors[tab] = docEditor({
          slug, name, label: tab === 'brief' ? 'Brief' : 'Debrief',
          text: docs[tab] || '', mtime: docs[`${tab}_mtime`] || 0,
          hint: tab === 'brief'
            ? 'The plan: who to meet, what to learn, which talks matter and why.'
            : 'The recap: what you learned, who you met. List follow-ups under “## Next steps” as “- [ ] …” lines and they reach the Actions tab.',
        });
      }
      replace(panel, editors[tab].el);
    } else if (tab === 'actions') {
      actions = actionsPanel(slug, { onCounts: setActionCount });
      replace(panel, actions.el);
    }
  }

  function setActionCount(open) {
    const t = tabButtons.actions;
    replace(t, 'Actions', open ? h('span', { class: 'tab-count', 'aria-label': `${open} open` }, String(open)) : null);
  }

  async function refreshStatus() {
    try {
      docs = await get('/api/conf-doc', { slug });
      renderStatus();
      for (const k of ['brief', 'debrief']) editors[k]?.external(docs[k] || '', docs[`${k}_mtime`] || 0);
    } catch (err) {
      statusEl.dataset.kind = 'error';
      replace(statusEl, h('span', { class: 'status-dot', 'aria-hidden': 'true' }), `Status not updated: ${err.message}`);
    }
  }

  async function refresh() {
    if (closed || document.hidden) return;
    await refreshStatus();
    try {
      const next = await loadConference(slug);
      const changed = JSON.stringify(next) !== JSON.stringify(conf);
      conf = next;
      if (changed) { renderHead(); renderLate(); }
      const live = liveKey();
      if (tab === 'programme' && (changed || live !== shownLive)) renderTab();
    } catch (err) {
      statusEl.dataset.kind = 'error';
      replace(statusEl, h('span', { class: 'status-dot', 'aria-hidden': 'true' }), `Programme not refreshed: ${err.message}`);
    }
  }

  const onVisible = () => { if (!document.hidden && conf) refresh(); };
  document.addEventListener('visibilitychange', onVisible);

  start();

  const allEditors = () => Object.values(editors);
  return {
    update(next) { if (conf) showTab(next.tab); else tab = next.tab; },
    save() {
      const ed = editors[tab];
      if (ed) ed.save();
      else toast('Nothing to save here.', { timeout: 2000 });
    },
    hasUnsaved: () => allEditors().some((e) => e.hasUnsaved()),
    async leave() {
      const results = await Promise.all(allEditors().map((e) => e.save()));
      if (results.every(Boolean)) return true;
      return window.confirm('Some changes to the brief or debrief are not saved. Leave anyway?');
    },
    unmount() {
      closed = true;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
      allEditors().forEach((e) => e.close());
    },
  };
}
