// "Saving… / Saved / Not saved — retrying" beside an editor.
import { h } from '../dom.js';

const TEXT = {
  saved: 'Saved',
  dirty: 'Edited',
  saving: 'Saving…',
  retrying: 'Not saved — retrying',
  failed: 'Not saved',
  conflict: 'Not saved — changed elsewhere',
  offline: 'Cannot reach the server',
};

export function saveIndicator() {
  const el = h('span', { class: 'save-state', role: 'status', 'aria-live': 'polite' });
  const set = (state, err) => {
    el.dataset.state = state;
    el.textContent = TEXT[state] || state;
    el.title = err?.message ? `${TEXT[state]}: ${err.message}` : '';
    if (err?.message && (state === 'failed' || state === 'retrying' || state === 'offline')) el.textContent = `${TEXT[state]} (${err.message})`;
  };
  set('saved');
  return { el, set };
}
