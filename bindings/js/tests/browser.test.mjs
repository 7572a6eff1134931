// The package in headless Chromium: a page served from 127.0.0.1 loads it,
// segments a few texts and writes the results into the page, which must hold
// what Node finds.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { test } from 'node:test';

import { Segmenter } from '../index.js';

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

const chromium = findChromium();
const here = new URL('..', import.meta.url).pathname;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
                '.wasm': 'application/wasm' };

const cases = [
  ['en', 'He left. Then she came. Dr. Smith came at 5 p.m. on Monday.'],
  ['de', 'Er kam am 3. Mai. Das war z. B. gut. Dann ging er.'],
  ['en', 'Done. \u{1F600} Next one. \u4ed6\u8d70\u4e86\u3002\u5979\u6765\u4e86\u3002'],
];

test('a page in headless Chromium finds what Node finds',
     { skip: !chromium && 'no chromium on PATH (Debian: apt-get install chromium)',
       timeout: 120000 }, async () => {
  let resolveResult;
  const result = new Promise((resolve) => { resolveResult = resolve; });
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (request.method === 'POST' && url.pathname === '/result') {
      let body = '';
      request.on('data', (chunk) => { body += chunk; });
      request.on('end', () => { response.end(); resolveResult(body); });
      return;
    }
    const path = normalize(join(here, decodeURIComponent(url.pathname)));
    if (!path.startsWith(here)) { response.writeHead(403).end(); return; }
    try {
      const data = readFileSync(path);
      response.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
      response.end(data);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const profile = mkdtempSync(join(tmpdir(), 'segmenter-chromium-'));
  const page = `http://127.0.0.1:${server.address().port}/tests/page.html?cases=` +
               encodeURIComponent(JSON.stringify(cases));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');  // Chromium refuses root otherwise
  // Its own process group, so that its helpers end with it.
  const browser = spawn(chromium, [...flags, page], { stdio: 'ignore', detached: true });
  const exited = new Promise((resolve) => browser.once('exit', resolve));
  try {
    const shown = await result;
    const expected = cases.map(([language, text]) => {
      const segmenter = new Segmenter(language);
      const records = segmenter.segment(text).map((r) => [r.index, r.segment]);
      segmenter.dispose();
      return records;
    });
    assert.deepEqual(JSON.parse(shown), expected, shown);
  } finally {
    try {
      process.kill(-browser.pid, 'SIGTERM');
    } catch {
      // already gone
    }
    await exited;
    server.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
});
