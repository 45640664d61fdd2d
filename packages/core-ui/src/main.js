// App shell: header, hash routing, global shortcuts, error reporting.
import './styles/app.css';
import { h, replace } from './dom.js';
import { toast, showError } from './toast.js';
import { mountHome } from './views/home.js';
import { mountConference } from './views/conference.js';
import { mountNote } from './views/note.js';
import { openCreateDialog } from './views/create-dialog.js';
import { openJump } from './views/jump.js';
import { crumbs, setCrumbs, parseRoute, isMac, MOD } from './nav.js';

const main = h('main', { id: 'view', tabindex: '-1' });

const header = h('header', { class: 'topbar' },
  h('a', { class: 'brand', href: '#/', 'aria-label': 'marquill, all conferences' },
    h('span', { class: 'brand-mark', 'aria-hidden': 'true' }), 'marquill'),
  crumbs,
  h('div', { class: 'topbar-actions' },
    h('button', { class: 'btn btn-ghost jump-btn', type: 'button', onclick: () => openJump(), 'aria-keyshortcuts': isMac ? 'Meta+K' : 'Control+K', 'aria-label': 'Jump to a conference or session' },
      h('span', { 'aria-hidden': 'true' }, '⌕'), h('span', { class: 'jump-label-text' }, ' Jump to…'), h('kbd', {}, `${MOD} K`)),
    h('button', { class: 'btn btn-primary', type: 'button', onclick: () => { if (location.hash === '#/new') openCreateDialog({ onClose: () => history.replaceState(null, '', '#/') }); else location.hash = '#/new'; } }, 'New conference')));

document.getElementById('app').append(header, main);

let current = null; // { route, view }
let restoring = false;
let lastHash = location.hash;

function sameScreen(a, b) {
  if (!a || !b || a.view !== b.view) return false;
  if (a.view === 'conference') return a.slug === b.slug;
  return false;
}

async function route() {
  if (restoring) { restoring = false; return; }
  const next = parseRoute(location.hash);
  if (current && sameScreen(current.route, next) && current.view.update) {
    current.route = next;
    current.view.update(next);
    lastHash = location.hash;
    return;
  }
  if (current?.view.leave) {
    const ok = await current.view.leave();
    if (!ok) {
      restoring = true;
      location.hash = lastHash;
      return;
    }
  }
  current?.view.unmount?.();
  replace(main);
  setCrumbs();
  lastHash = location.hash;
  let view;
  switch (next.view) {
    case 'home': view = mountHome(main, next); break;
    case 'conference': view = mountConference(main, next); break;
    case 'note': view = mountNote(main, next); break;
    default:
      view = {};
      document.title = 'Not found · marquill';
      main.append(h('div', { class: 'empty-state' },
        h('h1', {}, 'Nothing here'),
        h('p', {}, 'This address does not lead to a conference or a note.'),
        h('a', { class: 'btn btn-primary', href: '#/' }, 'All conferences')));
  }
  current = { route: next, view };
  if (next.create) {
    openCreateDialog({ onClose: () => { if (location.hash === '#/new') history.replaceState(null, '', '#/'); } });
  }
  if (!(document.activeElement && document.activeElement !== document.body && main.contains(document.activeElement))) main.focus({ preventScroll: true });
}

window.addEventListener('hashchange', route);

window.addEventListener('keydown', (e) => {
  const mod = isMac ? e.metaKey : e.ctrlKey;
  if (mod && !e.altKey && !e.shiftKey && e.key.toLowerCase() === 'k') {
    e.preventDefault();
    openJump();
  } else if (mod && !e.altKey && !e.shiftKey && e.key.toLowerCase() === 's') {
    e.preventDefault();
    if (current?.view.save) current.view.save();
    else toast('Nothing to save here.', { timeout: 2000 });
  }
});

window.addEventListener('beforeunload', (e) => {
  if (current?.view.hasUnsaved?.()) {
    e.preventDefault();
    e.returnValue = '';
  }
});

window.addEventListener('unhandledrejection', (e) => {
  showError('Something failed', e.reason);
});
window.addEventListener('error', (e) => {
  if (e.error) showError('Something failed', e.error);
});

route();
