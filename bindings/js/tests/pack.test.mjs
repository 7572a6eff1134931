// The package as users get it: `npm pack`, then installed from the tarball
// into a new project, offline, and imported there by its name.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

const here = new URL('..', import.meta.url).pathname;
const npm = (args, cwd) => execFileSync('npm', [...args, '--offline', '--no-audit', '--no-fund'],
                                        { cwd, encoding: 'utf8' });

test('npm pack gives a package without run-time dependencies that installs and loads', () => {
  const folder = mkdtempSync(join(tmpdir(), 'segmenter-pack-'));
  try {
    const [packed] = JSON.parse(npm(['pack', '--json', '--pack-destination', folder], here));
    const pkg = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8'));
    assert.equal(pkg.dependencies, undefined);
    assert.deepEqual(packed.files.map((f) => f.path).sort(),
                     ['dist/segmenter-wasm.mjs', 'dist/segmenter-wasm.wasm', 'index.d.ts',
                      'index.js', 'package.json']);
    console.log(`# ${packed.filename}: ${packed.size} bytes packed, ${packed.unpackedSize} unpacked`);
    const project = join(folder, 'project');
    execFileSync('mkdir', ['-p', project]);
    writeFileSync(join(project, 'package.json'), '{"name": "user", "private": true, "type": "module"}');
    npm(['install', join(folder, packed.filename)], project);
    writeFileSync(join(project, 'main.js'), [
      "import { Segmenter } from 'segmenter';",
      "const s = new Segmenter('en');",
      "console.log(JSON.stringify(s.segment('He left. Then she came.').map((r) => [r.segment, r.index])));",
      's.dispose();',
    ].join('\n'));
    const out = execFileSync('node', ['main.js'], { cwd: project, encoding: 'utf8' });
    assert.equal(out, '[["He left.",0],["Then she came.",9]]\n');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
