// Messages at the bottom of the window. Failures stay until dismissed;
// confirmations fade after a few seconds.
import { h } from './dom.js';

let region = null;

function host() {
  if (!region) {
    region = h('div', { class: 'toasts', role: 'region', 'aria-label': 'Messages' });
    document.body.append(region);
  }
  return region;
}

export function toast(message, { kind = 'info', timeout } = {}) {
  const close = h('button', { class: 'icon-btn', type: 'button', 'aria-label': 'Dismiss message' }, '×');
  const el = h('div', { class: `toast toast-${kind}`, role: kind === 'error' ? 'alert' : 'status' },
    h('span', { class: 'toast-text' }, message), close);
  const remove = () => el.remove();
  close.addEventListener('click', remove);
  host().append(el);
  const ms = timeout ?? (kind === 'error' ? 0 : 4000);
  if (ms) setTimeout(remove, ms);
  return remove;
}

export function showError(context, err) {
  const msg = err?.message || String(err);
  return toast(context ? `${context}: ${msg}` : msg, { kind: 'error' });
}
