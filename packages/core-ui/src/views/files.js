// The note's attachment folder: thumbnails for images, upload by picking
// or dropping files.
import { h, replace, formatBytes } from '../dom.js';
import { get } from '../api.js';
import { loading, failure } from './common.js';

export function filesPanel({ slug, file, upload, insert, onCount = () => {} }) {
  const list = h('div', { class: 'files-list' });
  const picker = h('input', { type: 'file', multiple: true, hidden: true, 'aria-label': 'Choose files to attach' });
  const dirEl = h('p', { class: 'hint' });
  const el = h('div', { class: 'files-panel' },
    h('div', { class: 'panel-tools' },
      h('button', { class: 'btn btn-small', type: 'button', onclick: () => picker.click() }, 'Attach files…'),
      picker),
    h('div', { class: 'dropzone', 'aria-hidden': 'true' }, 'Drop files here to attach them'),
    list, dirEl);

  picker.addEventListener('change', async () => {
    const files = [...picker.files];
    picker.value = '';
    await upload(files, { insert: false });
  });
  el.addEventListener('dragover', (e) => { if (e.dataTransfer?.types?.includes('Files')) { e.preventDefault(); el.classList.add('dragging'); } });
  el.addEventListener('dragleave', () => el.classList.remove('dragging'));
  el.addEventListener('drop', async (e) => {
    el.classList.remove('dragging');
    if (!e.dataTransfer?.files?.length) return;
    e.preventDefault();
    await upload([...e.dataTransfer.files], { insert: false });
  });

  async function load() {
    if (!list.childElementCount) replace(list, loading('Loading files…'));
    try {
      const data = await get('/api/files', { slug, file });
      onCount(data.files.length);
      dirEl.textContent = `Kept in ${data.dir}`;
      if (!data.files.length) {
        replace(list, h('p', { class: 'muted empty-line' }, 'No files yet. Paste or drop an image into your notes, or attach files here.'));
        return;
      }
      replace(list, h('ul', { class: 'files', role: 'list' }, data.files.map((f) => h('li', { class: 'file', dataset: { name: f.name } },
        f.is_image
          ? h('a', { class: 'thumb', href: f.url, target: '_blank', title: `Open ${f.name}` }, h('img', { src: f.url, alt: f.name, loading: 'lazy' }))
          : h('a', { class: 'thumb thumb-file', href: f.url, target: '_blank', title: `Open ${f.name}` }, h('span', { 'aria-hidden': 'true' }, extOf(f.name))),
        h('div', { class: 'file-info' },
          h('a', { class: 'file-name', href: f.url, target: '_blank' }, f.name),
          h('span', { class: 'muted' }, formatBytes(f.size))),
        h('button', { class: 'btn btn-ghost btn-small', type: 'button', onclick: () => insert(f), 'aria-label': `Insert ${f.name} into your notes` }, 'Insert')))));
    } catch (err) {
      replace(list, failure('Could not list the files', err, load));
    }
  }

  load();
  return { el, reload: load };
}

function extOf(name) {
  const i = name.lastIndexOf('.');
  return i > 0 ? name.slice(i + 1, i + 5).toUpperCase() : 'FILE';
}
