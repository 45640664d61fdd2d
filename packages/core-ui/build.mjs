// Bundles src/ into static/app.js and static/app.css.
import { build } from 'esbuild';
import { statSync } from 'node:fs';

await build({
  entryPoints: { app: 'src/main.js' },
  outdir: 'static',
  bundle: true,
  format: 'esm',
  target: ['chrome110', 'safari16', 'firefox115'],
  minify: true,
  sourcemap: 'linked',
  legalComments: 'none',
  logLevel: 'warning',
});

for (const f of ['static/app.js', 'static/app.css']) {
  console.log(`${f}  ${(statSync(f).size / 1024).toFixed(1)} KiB`);
}
