// Home: every conference in the vault, latest first.
import { h, replace } from '../dom.js';
import { setCrumbs, href } from '../nav.js';
import { loadConferenceList } from '../store.js';
import { formatDay } from '../times.js';
import { loadInto } from './common.js';

export function mountHome(root) {
  document.title = 'Conferences · marquill';
  setCrumbs({ label: 'Conferences' });
  const list = h('div', { class: 'home-list' });
  const page = h('div', { class: 'page home' },
    h('div', { class: 'page-head' }, h('h1', {}, 'Conferences')),
    list);
  root.append(page);

  loadInto(list, 'Loading conferences…', loadConferenceList, (items) => {
    if (!items.length) {
      page.querySelector('.page-head').hidden = true;
      replace(list, h('div', { class: 'empty-state welcome' },
        h('div', { class: 'welcome-mark', 'aria-hidden': 'true' }),
        h('h1', {}, 'Welcome to marquill'),
        h('p', {}, 'Take notes session by session, keep links and pictures with them, and see what is on right now.'),
        h('p', { class: 'muted' }, 'Start by creating a conference from its programme: fill in a short form, or paste an agenda file.'),
        h('a', { class: 'btn btn-primary btn-large', href: '#/new' }, 'Create conference')));
      return;
    }
    replace(list, h('ul', { class: 'conf-grid', role: 'list' }, items.map(card)));
  }, 'Could not load the conferences');

  return {};
}

function card(c) {
  const pct = c.sessions ? Math.round((100 * c.with_notes) / c.sessions) : 0;
  return h('li', {},
    h('a', { class: 'conf-card', href: href.conference(c.slug) },
      h('div', { class: 'conf-card-date' }, formatDay(c.date)),
      h('h2', { class: 'conf-card-name' }, c.name),
      c.tagline ? h('p', { class: 'conf-card-tagline' }, c.tagline) : null,
      c.venue ? h('p', { class: 'conf-card-venue' }, c.venue) : null,
      h('div', { class: 'conf-card-progress' },
        meter(pct),
        h('span', { class: 'conf-card-count' }, `Notes in ${c.with_notes} of ${c.sessions} session${c.sessions === 1 ? '' : 's'}`))));
}

function meter(pct) {
  const fill = h('span', { class: 'meter-fill' });
  fill.style.width = `${pct}%`;
  return h('div', { class: 'meter', 'aria-hidden': 'true' }, fill);
}
