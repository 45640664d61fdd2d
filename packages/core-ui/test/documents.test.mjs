// Brief, debrief and the actions roll-up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { withApp } from './harness.mjs';

const manifest = JSON.parse(await readFile(new URL('./fixtures/harbour-summit.json', import.meta.url), 'utf8'));
const SLUG = '2026-05-19-harbour-summit';

test('a brief changed elsewhere is not overwritten silently; both resolutions work', () => withApp(async ({ page, url, api }) => {
  await api('POST', '/api/conferences', null, { agenda: manifest });
  await page.goto(`${url}/#/c/${SLUG}/brief`);
  const brief = page.getByRole('textbox', { name: 'Brief' });
  await brief.fill('Meet Ada.');
  await page.locator('.doc-editor .save-state[data-state=saved]').waitFor();
  assert.equal((await api('GET', '/api/conf-doc', { slug: SLUG })).data.brief, 'Meet Ada.\n');

  // The concierge rewrites the brief; our next edit is refused as stale.
  await api('PUT', '/api/conf-doc', { slug: SLUG, name: 'BRIEF.md' }, { text: 'Concierge plan' });
  await brief.fill('Meet Ada and Grace.');
  const conflict = page.locator('.conflict');
  await conflict.getByText('BRIEF.md was changed by someone else').waitFor();
  await page.locator('.doc-editor .save-state[data-state=conflict]').waitFor();
  assert.equal((await api('GET', '/api/conf-doc', { slug: SLUG })).data.brief, 'Concierge plan\n');

  await conflict.getByRole('button', { name: 'Take the newer text' }).click();
  assert.equal(await brief.inputValue(), 'Concierge plan\n');

  await api('PUT', '/api/conf-doc', { slug: SLUG, name: 'BRIEF.md' }, { text: 'Second plan' });
  await brief.fill('Mine wins');
  await conflict.getByRole('button', { name: 'Overwrite with mine' }).click();
  await page.locator('.doc-editor .save-state[data-state=saved]').waitFor();
  assert.equal((await api('GET', '/api/conf-doc', { slug: SLUG })).data.brief, 'Mine wins\n');
}));

test('ticking an action rewrites that line of the session note only', () => withApp(async ({ page, url, api }) => {
  await api('POST', '/api/conferences', null, { agenda: manifest });
  const note = { slug: SLUG, file: '1040-compilers.md' };
  await api('PUT', '/api/note', note, { sections: { Actions: 'Follow-ups:\n- [ ] Read the paper\n  * [X] Star the repo\n- [ ] Email Grace' } });
  await page.goto(`${url}/#/c/${SLUG}/actions`);
  await page.locator('.actions-summary').getByText(/2\s*open of 3/).waitFor();
  const group = page.locator('.action-group', { hasText: 'Compilers for everyone' });
  await group.getByRole('checkbox', { name: 'Email Grace' }).check();
  await page.locator('.actions-summary').getByText(/1\s*open of 3/).waitFor();
  assert.equal((await api('GET', '/api/note', note)).data.sections.Actions, 'Follow-ups:\n- [ ] Read the paper\n  * [X] Star the repo\n- [x] Email Grace');
  await group.getByRole('checkbox', { name: 'Star the repo' }).uncheck();
  await page.locator('.actions-summary').getByText(/2\s*open of 3/).waitFor();
  assert.equal((await api('GET', '/api/note', note)).data.sections.Actions, 'Follow-ups:\n- [ ] Read the paper\n  * [ ] Star the repo\n- [x] Email Grace');
  assert.equal(await page.getByRole('tab', { name: /Actions/ }).textContent(), 'Actions2');
}));

test('usable at 900×600: no view scrolls sideways', () => withApp(async ({ page, url, api }) => {
  await api('POST', '/api/conferences', null, { agenda: manifest });
  for (const hash of ['#/', `#/c/${SLUG}`, `#/c/${SLUG}/brief`, `#/c/${SLUG}/n/1040-compilers.md`, '#/new']) {
    await page.goto(`${url}/${hash}`);
    await page.locator('main h1, dialog[open] h2').first().waitFor();
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${hash} overflows by ${overflow}px`);
  }
}, { viewport: { width: 900, height: 600 } }));
