// Addresses of the views and the breadcrumb trail in the top bar.
import { h, replace } from './dom.js';

export const isMac = /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
export const MOD = isMac ? '⌘' : 'Ctrl';

export function parseRoute(hash) {
  const parts = hash.replace(/^#\/?/, '').split('/').filter(Boolean).map((p) => {
    try { return decodeURIComponent(p); } catch { return p; }
  });
  if (!parts.length) return { view: 'home' };
  if (parts[0] === 'new' && parts.length === 1) return { view: 'home', create: true };
  if (parts[0] === 'c' && parts[1]) {
    if (parts[2] === 'n' && parts[3] && parts.length === 4) return { view: 'note', slug: parts[1], file: parts[3] };
    const tab = parts[2] || 'programme';
    if (['programme', 'brief', 'debrief', 'actions'].includes(tab) && parts.length <= 3) return { view: 'conference', slug: parts[1], tab };
  }
  return { view: 'missing' };
}

export const href = {
  home: () => '#/',
  conference: (slug, tab) => `#/c/${encodeURIComponent(slug)}${tab && tab !== 'programme' ? `/${tab}` : ''}`,
  note: (slug, file) => `#/c/${encodeURIComponent(slug)}/n/${encodeURIComponent(file)}`,
};

export const crumbs = h('nav', { class: 'crumbs', 'aria-label': 'Location' });

export function setCrumbs(...items) {
  replace(crumbs, items.flatMap((it, i) => [
    i ? h('span', { class: 'crumb-sep', 'aria-hidden': 'true' }, '›') : null,
    it.href ? h('a', { href: it.href }, it.label) : h('span', { 'aria-current': 'page' }, it.label),
  ]));
}
