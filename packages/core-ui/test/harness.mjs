// Starts the real server on a temporary vault and a headless Chromium
// against it. Every request the page makes to another host is recorded
// (and refused), and fails the test.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const SERVER = process.env.MARQUILL_SERVER_BIN || resolve(here, '../../../build/bin/marquill-server');
export const SHOTS = resolve(here, '../../../build/ui-screenshots');
const BANNER = /marquill {2}→ {2}http:\/\/localhost:(\d+) {3}\(Ctrl\+C to stop\)/;

export async function startServer() {
  const root = await mkdtemp(join(tmpdir(), 'marquill-e2e-'));
  const vault = join(root, 'vault');
  const home = join(root, 'home');
  await mkdir(vault);
  await mkdir(join(home, '.config'), { recursive: true });
  const port = 20000 + Math.floor(Math.random() * 30000);
  const child = spawn(SERVER, [], {
    env: {
      ...process.env,
      MARQUILL_DIR: vault, MARQUILL_NOOPEN: '1', MARQUILL_SEED_STARTER: '0', MARQUILL_PORT: String(port),
      HOME: home, XDG_CONFIG_HOME: join(home, '.config'),
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = await new Promise((res, rej) => {
    const timer = setTimeout(() => rej(new Error(`server did not start in 15 s\n${out}${err}`)), 15000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = BANNER.exec(out);
      if (m) { clearTimeout(timer); res(`http://localhost:${m[1]}`); }
    });
    child.on('error', (e) => { clearTimeout(timer); rej(e); });
    child.on('exit', (code) => { clearTimeout(timer); rej(new Error(`server exited with ${code}\n${out}${err}`)); });
  });
  child.removeAllListeners('exit');
  return {
    url, vault, root,
    stderr: () => err,
    async stop() {
      if (child.exitCode === null) {
        const gone = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await Promise.race([gone, new Promise((r) => setTimeout(r, 3000))]);
        if (child.exitCode === null) child.kill('SIGKILL');
      }
      await rm(root, { recursive: true, force: true });
    },
  };
}

// Calls the API the way the page does (same origin, marker header).
export function apiClient(base) {
  return async function call(method, path, params, body) {
    const u = new URL(path, base);
    for (const [k, v] of Object.entries(params || {})) u.searchParams.set(k, v);
    const init = { method, headers: {} };
    if (method !== 'GET') {
      init.headers = { 'X-Marquill-Request': '1', Origin: base, 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body ?? {});
    }
    const res = await fetch(u, init);
    const text = await res.text();
    let data = text;
    try { data = JSON.parse(text); } catch { /* text */ }
    return { status: res.status, data };
  };
}

// Runs fn with a fresh server, browser profile and page; checks that the
// page made no request to another host and threw no uncaught error.
export async function withApp(fn, { viewport = { width: 1280, height: 800 } } = {}) {
  const server = await startServer();
  const profile = await mkdtemp(join(tmpdir(), 'marquill-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.MARQUILL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const origin = new URL(server.url).origin;
  const foreign = [];
  const pageErrors = [];
  await context.route('**/*', (route) => {
    const u = new URL(route.request().url());
    if (u.protocol === 'data:' || u.protocol === 'blob:' || u.origin === origin) return route.continue();
    foreign.push(u.href);
    return route.abort();
  });
  const page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.setDefaultTimeout(10000);
  try {
    await fn({ page, context, server, api: apiClient(server.url), url: server.url });
    assert.deepEqual(foreign, [], 'the page requested another host');
    assert.deepEqual(pageErrors, [], 'the page threw');
  } catch (e) {
    if (server.stderr()) e.message += `\n--- server stderr ---\n${server.stderr()}`;
    throw e;
  } finally {
    await context.close();
    await rm(profile, { recursive: true, force: true });
    await server.stop();
  }
}

export async function shot(page, name) {
  await mkdir(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}
