// The app loads from the server's own static files only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp } from './harness.mjs';

test('the page and its bundle load from the app itself, with a strict content policy', () => withApp(async ({ page, url }) => {
  const types = {};
  page.on('response', (r) => { types[new URL(r.url()).pathname] = r.headers()['content-type']; });
  await page.goto(url);
  await page.getByRole('link', { name: 'marquill, all conferences' }).waitFor();
  assert.equal(types['/'], 'text/html');
  assert.equal(types['/app.js'], 'text/javascript');
  assert.equal(types['/app.css'], 'text/css');
  const csp = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.match(csp, /default-src 'self'/);
  assert.match(csp, /connect-src 'self'/);
  // Styles applied: the top bar is laid out as a flex row.
  assert.equal(await page.locator('header.topbar').evaluate((el) => getComputedStyle(el).display), 'flex');
}));
