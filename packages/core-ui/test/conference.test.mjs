// Creating conferences and working with the programme, in the browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { withApp, shot } from './harness.mjs';

const manifestText = await readFile(new URL('./fixtures/harbour-summit.json', import.meta.url), 'utf8');
const SLUG = '2026-05-19-harbour-summit';

test('an empty vault invites to create; pasting a manifest validates and creates it', () => withApp(async ({ page, url }) => {
  await page.goto(url);
  await page.getByRole('heading', { name: 'Welcome to marquill' }).waitFor();
  await shot(page, 'home-empty');

  await page.getByRole('link', { name: 'Create conference' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create a conference' });
  await dialog.getByRole('tab', { name: 'Paste JSON' }).click();

  // A broken manifest: the server's own words come back.
  const broken = JSON.parse(manifestText);
  delete broken.conference.name;
  broken.events[2].start = '9:30';
  await dialog.locator('#cf-json').fill(JSON.stringify(broken));
  await dialog.getByRole('button', { name: 'Validate' }).click();
  const errors = dialog.locator('.result-errors');
  await errors.getByText('conference.name is required').waitFor();
  await errors.getByText("compilers needs ISO start (got '9:30'; want full ISO 8601 with timezone, e.g. 2026-05-19T09:30:00+01:00)").waitFor();

  // Not JSON at all.
  await dialog.locator('#cf-json').fill('{ "conference": ');
  await dialog.getByRole('button', { name: 'Create conference' }).click();
  await errors.getByText(/^invalid agenda JSON: /).waitFor();

  await dialog.locator('#cf-json').fill(manifestText);
  await dialog.getByRole('button', { name: 'Validate' }).click();
  await dialog.locator('.result-ok').waitFor();
  const summary = Object.fromEntries(await dialog.locator('.summary > div').evaluateAll((ds) => ds.map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent])));
  assert.deepEqual(summary, { Sessions: '5', Speakers: '3', Rooms: '2', Tracks: '0' });
  await shot(page, 'create-dialog');

  await dialog.getByRole('button', { name: 'Create conference' }).click();
  await page.waitForURL(`${url}/#/c/${SLUG}`);
  await page.getByRole('heading', { level: 1, name: 'Harbour Summit' }).waitFor();

  await page.goto(`${url}/#/`);
  const card = page.locator('.conf-card');
  await card.getByText('Harbour Summit').waitFor();
  assert.match(await card.textContent(), /Notes in 0 of 5 sessions/);
  await shot(page, 'home');
}));

test('the form builds a manifest with the time zone\'s UTC offset', () => withApp(async ({ page, url, api }) => {
  await page.goto(`${url}/#/new`);
  const dialog = page.getByRole('dialog', { name: 'Create a conference' });
  await dialog.locator('#cf-name').fill('Form Day');
  await dialog.locator('#cf-date').fill('2026-07-02');
  await dialog.locator('#cf-tz').fill('Europe/Lisbon');
  await dialog.locator('#cf-venue').fill('Pier 4');
  const rows = dialog.locator('.sessions-table tbody tr');
  await rows.nth(0).locator('.s-title').fill('Morning talk');
  await rows.nth(0).locator('.s-day').fill('2026-07-02');
  await rows.nth(0).locator('.s-start').fill('09:00');
  await rows.nth(0).locator('.s-end').fill('09:45');
  await rows.nth(0).locator('.s-speakers').fill('Ada Lovelace, Grace Hopper');
  await dialog.getByRole('button', { name: '+ Add session' }).click();
  await rows.nth(1).locator('.s-title').fill('Lunch');
  await rows.nth(1).locator('.s-type').selectOption('lunch');
  assert.equal(await rows.nth(1).locator('.s-start').inputValue(), '09:45', 'a new row starts where the last one ended');
  await rows.nth(1).locator('.s-end').fill('11:00');

  await dialog.locator('#cf-tz').fill('Mars/Olympus');
  await dialog.getByRole('button', { name: 'Validate' }).click();
  await dialog.locator('.result-errors').getByText(/Time zone “Mars\/Olympus” is unknown/).waitFor();

  await dialog.locator('#cf-tz').fill('Europe/Lisbon');
  await dialog.getByRole('button', { name: 'Create conference' }).click();
  await page.waitForURL(/#\/c\/2026-07-02-form-day$/);
  const { data } = await api('GET', '/api/conference', { slug: '2026-07-02-form-day' });
  assert.deepEqual(data.events.map((e) => [e.title, e.type, e.start, e.end, e.speakers]), [
    ['Morning talk', 'talk', '2026-07-02T09:00:00+01:00', '2026-07-02T09:45:00+01:00', ['Ada Lovelace', 'Grace Hopper']],
    ['Lunch', 'lunch', '2026-07-02T09:45:00+01:00', '2026-07-02T11:00:00+01:00', []],
  ]);
  assert.equal(data.conference.venue.name, 'Pier 4');
}));

test('programme: days, parallel rooms side by side, running late moves it, a stale change reloads', () => withApp(async ({ page, url, api }) => {
  assert.equal((await api('POST', '/api/conferences', null, { agenda: JSON.parse(manifestText) })).status, 201);
  await page.goto(`${url}/#/c/${SLUG}`);
  await page.locator('.status-line').getByText(/\S/).waitFor();
  assert.equal(await page.locator('.day').count(), 2);
  const parallel = page.locator('.slot', { hasText: 'Compilers for everyone' });
  assert.equal(await parallel.locator('.session').count(), 2, 'the two 10:40 sessions share one row');
  assert.deepEqual(await parallel.locator('.room').allTextContents(), ['Main stage', 'The Loft']);
  assert.equal(await page.locator('.slot-time time').first().textContent(), '09:30–10:15');
  await shot(page, 'conference');

  await page.getByRole('button', { name: '15 minutes later', exact: true }).click();
  await page.locator('.shift-banner').getByText(/Running 15 min late/).waitFor();
  assert.match(await page.locator('.slot-time time').first().textContent(), /^09:45–10:30\+15$/);
  const keynote = page.getByRole('link', { name: /Opening keynote/ });
  assert.equal(await keynote.getAttribute('href'), `#/c/${SLUG}/n/0930-opening-keynote.md`, 'note names keep the raw time');
  await shot(page, 'conference-late');

  // Another window moves the schedule: our next change is refused and the page reloads.
  const c = (await api('GET', '/api/conference', { slug: SLUG })).data;
  assert.equal((await api('POST', '/api/conference/schedule', null, { slug: SLUG, offset_minutes: 30, expected_offset: c.schedule_offset_minutes, expected_revision: c.schedule_revision })).status, 200);
  await page.getByRole('button', { name: '5 minutes later', exact: true }).click();
  await page.locator('.toast').getByText(/changed elsewhere and has been reloaded: now running 30 min late/).waitFor();
  assert.match(await page.locator('.slot-time time').first().textContent(), /^10:00–10:45/);

  await page.getByRole('button', { name: 'Back on time' }).click();
  await page.locator('.late-state').getByText('On time').waitFor();
  assert.equal(await page.locator('.shift-banner').count(), 0);
  assert.equal((await api('GET', '/api/conference', { slug: SLUG })).data.schedule_offset_minutes, 0);
}));

test('Ctrl+K jumps to a session by name; unknown places say so', () => withApp(async ({ page, url, api }) => {
  await api('POST', '/api/conferences', null, { agenda: JSON.parse(manifestText) });
  await page.goto(url);
  await page.locator('.conf-card').waitFor();
  await page.keyboard.press('Control+k');
  const input = page.getByRole('combobox', { name: 'Search conferences and sessions' });
  await input.fill('grace compil');
  await page.locator('.jump-item').first().getByText('Compilers for everyone').waitFor();
  assert.equal(await page.locator('.jump-item').count(), 1);
  await input.press('Enter');
  await page.waitForURL(`${url}/#/c/${SLUG}/n/1040-compilers.md`);
  await page.getByRole('heading', { level: 1, name: 'Compilers for everyone' }).waitFor();

  await page.goto(`${url}/#/c/2026-01-01-nowhere`);
  await page.getByRole('heading', { name: 'No such conference' }).waitFor();
}));
