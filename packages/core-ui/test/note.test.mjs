// Taking notes: autosave, images, other writers, actions, safety.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { withApp, shot } from './harness.mjs';

const manifest = JSON.parse(await readFile(new URL('./fixtures/harbour-summit.json', import.meta.url), 'utf8'));
const SLUG = '2026-05-19-harbour-summit';
const FILE = '0930-opening-keynote.md';
const NOTE = { slug: SLUG, file: FILE };
// A 2×2 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';

async function setup(api) {
  assert.equal((await api('POST', '/api/conferences', null, { agenda: manifest })).status, 201);
}

const saved = (page) => page.locator('.note-title-row .save-state[data-state=saved]').waitFor();

test('typed notes are saved alone, survive a reload, and their links are harvested', () => withApp(async ({ page, url, api }) => {
  await setup(api);
  const puts = [];
  page.on('request', (r) => { if (r.method() === 'PUT' && r.url().includes('/api/note')) puts.push(r.postDataJSON()); });
  await page.goto(`${url}/#/c/${SLUG}`);
  await page.getByRole('link', { name: /Opening keynote/ }).click();
  await page.getByRole('heading', { level: 1, name: 'Opening keynote: calm releases' }).waitFor();
  const editor = page.getByRole('textbox', { name: 'Your notes' });
  await editor.fill('Ship small.\nSlides at https://example.com/calm-slides today.');
  await page.locator('.note-title-row .save-state').getByText('Saved').waitFor();
  assert.ok(puts.length >= 1);
  assert.deepEqual(Object.keys(puts.at(-1).sections), ['Human notes'], 'only the changed section is sent');

  await page.getByRole('tab', { name: /Links/ }).click();
  await page.locator('.side-panel .md-preview').getByRole('link', { name: 'https://example.com/calm-slides' }).waitFor();
  await shot(page, 'note');

  await page.reload();
  await page.getByRole('heading', { level: 1, name: 'Opening keynote: calm releases' }).waitFor();
  assert.equal(await page.getByRole('textbox', { name: 'Your notes' }).inputValue(), 'Ship small.\nSlides at https://example.com/calm-slides today.');
  const disk = (await api('GET', '/api/note', NOTE)).data;
  assert.match(disk.sections.Links, /https:\/\/example\.com\/calm-slides/);

  // Previous / next follow the programme; the home count moves.
  await page.getByRole('link', { name: 'Next session: Coffee' }).click();
  await page.getByRole('heading', { level: 1, name: 'Coffee' }).waitFor();
  await page.goto(url);
  assert.match(await page.locator('.conf-card').textContent(), /Notes in 1 of 5 sessions/);
}));

test('Ctrl+S saves at once; other writers\' sections appear and are not overwritten', () => withApp(async ({ page, url, api }) => {
  await setup(api);
  await page.goto(`${url}/#/c/${SLUG}/n/${FILE}`);
  const editor = page.getByRole('textbox', { name: 'Your notes' });
  await editor.waitFor();
  // Another writer appends an action and a transcript while the page is open.
  await api('PUT', '/api/note', NOTE, { sections: { Actions: '- [ ] Email Ada', Transcript: 'First words.' } });
  await editor.pressSequentially('Hallway idea');
  await page.keyboard.press('Control+s');
  await saved(page);
  const disk = (await api('GET', '/api/note', NOTE)).data.sections;
  assert.equal(disk['Human notes'], 'Hallway idea');
  assert.equal(disk.Actions, '- [ ] Email Ada');
  assert.equal(disk.Transcript, 'First words.');
  await page.getByRole('tab', { name: /Actions/ }).click();
  await page.locator('.side-panel .checklist').getByText('Email Ada').waitFor();

  // An item added here while the server appends another: both are kept.
  await page.getByRole('textbox', { name: 'New item for Actions' }).fill('Book dinner');
  await api('PUT', '/api/note', NOTE, { sections: { Actions: '- [ ] Email Ada\n- [ ] Send slides' } });
  await page.getByRole('button', { name: 'Add', exact: true }).click();
  await page.keyboard.press('Control+s');
  await saved(page);
  const lines = (await api('GET', '/api/note', NOTE)).data.sections.Actions.split('\n');
  assert.deepEqual(lines.sort(), ['- [ ] Book dinner', '- [ ] Email Ada', '- [ ] Send slides']);
  await page.locator('.side-panel .checklist').getByText('Send slides').waitFor();
}));

test('a pasted image is uploaded, linked at the cursor, listed in Files and shown in the preview', () => withApp(async ({ page, url, api }) => {
  await setup(api);
  await page.goto(`${url}/#/c/${SLUG}/n/${FILE}`);
  const editor = page.getByRole('textbox', { name: 'Your notes' });
  await editor.fill('Before\n');
  await editor.press('Control+End');
  await editor.evaluate((el, b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([bytes], 'board photo.png', { type: 'image/png' }));
    el.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  }, PNG);
  await page.waitForFunction(() => document.querySelector('.note-main textarea').value.includes('![]('));
  assert.equal(await editor.inputValue(), 'Before\n![](assets/0930-opening-keynote/board-photo.png)\n');
  await saved(page);

  await page.getByRole('tab', { name: /Files/ }).click();
  const item = page.locator('.file', { hasText: 'board-photo.png' });
  await item.waitFor();
  await page.waitForFunction(() => document.querySelector('.file img')?.naturalWidth === 2);

  await page.locator('.note-main').getByRole('button', { name: 'Preview' }).click();
  await page.waitForFunction(() => document.querySelector('.note-main .md-preview img')?.naturalWidth === 2);
  const src = await page.locator('.note-main .md-preview img').getAttribute('src');
  assert.equal(src, `/assets?slug=${SLUG}&path=assets%2F0930-opening-keynote%2Fboard-photo.png`);
  await page.locator('.note-main').getByRole('button', { name: 'Write' }).click();
}));

test('notes render as Markdown without running anything they hold, and remote images stay unloaded', () => withApp(async ({ page, url, api }) => {
  await setup(api);
  await api('PUT', '/api/note', NOTE, { sections: { 'Human notes': '# Big idea\n<img src=x onerror="window.pwned=1">\n[click](javascript:window.pwned=2)\n![chart](https://example.org/chart.png)\n- [x] done thing' } });
  await page.goto(`${url}/#/c/${SLUG}/n/${FILE}`);
  await page.locator('.note-main').getByRole('button', { name: 'Preview' }).click();
  const preview = page.locator('.note-main .md-preview');
  await preview.getByRole('heading', { name: 'Big idea' }).waitFor();
  assert.equal(await preview.locator('img').count(), 0);
  assert.match(await preview.textContent(), /<img src=x onerror=/, 'raw HTML is shown as text');
  assert.equal(await preview.locator('a[href^="javascript"]').count(), 0);
  assert.equal(await preview.locator('a.remote-image').getAttribute('href'), 'https://example.org/chart.png');
  assert.equal(await preview.locator('input[type=checkbox]:checked').count(), 1);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  await page.locator('.note-main').getByRole('button', { name: 'Write' }).click();
}));

test('a failed save says so and is retried until it lands', () => withApp(async ({ page, url, api }) => {
  await setup(api);
  await page.goto(`${url}/#/c/${SLUG}/n/${FILE}`);
  const editor = page.getByRole('textbox', { name: 'Your notes' });
  await editor.waitFor();
  let refuse = true;
  await page.route('**/api/note?*', (route) => (refuse && route.request().method() === 'PUT' ? route.abort('connectionreset') : route.continue()));
  await editor.fill('Important');
  await page.locator('.save-state[data-state=retrying]').getByText(/Not saved — retrying/).waitFor();
  refuse = false;
  await page.locator('.note-title-row .save-state[data-state=saved]').waitFor({ timeout: 15000 });
  assert.equal((await api('GET', '/api/note', NOTE)).data.sections['Human notes'], 'Important');
}));
