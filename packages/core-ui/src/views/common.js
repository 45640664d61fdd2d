// Pieces shared by several views: loading and failure states.
import { h, replace } from '../dom.js';

export function loading(label = 'Loading…') {
  return h('div', { class: 'loading', role: 'status' }, h('span', { class: 'spinner', 'aria-hidden': 'true' }), label);
}

// A failure shown in place of the content, with a way to try again.
export function failure(title, err, retry) {
  return h('div', { class: 'failure', role: 'alert' },
    h('h2', {}, title),
    h('p', {}, err?.message || String(err)),
    retry ? h('button', { class: 'btn', type: 'button', onclick: retry }, 'Try again') : null);
}

export async function loadInto(el, label, load, render, title) {
  replace(el, loading(label));
  try {
    const data = await load();
    replace(el);
    render(data);
    return data;
  } catch (err) {
    replace(el, failure(title, err, () => loadInto(el, label, load, render, title)));
    return null;
  }
}

export const TYPE_LABEL = {
  talk: 'Talk', keynote: 'Keynote', panel: 'Panel', workshop: 'Workshop', break: 'Break', lunch: 'Lunch',
  networking: 'Networking', social: 'Social', logistics: 'Logistics', other: 'Other',
};

export function typeBadge(type) {
  const t = TYPE_LABEL[type] ? type : 'other';
  return h('span', { class: `badge type-${t}` }, TYPE_LABEL[t]);
}

export const QUIET_TYPES = new Set(['break', 'lunch', 'networking', 'social', 'logistics']);
