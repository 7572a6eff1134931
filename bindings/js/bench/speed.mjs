// Speed of the package on Windows-1252 texts (a corpus), beside
// Intl.Segmenter's sentence granularity (line by line) in the same process
// and the native text library (bench/native.py), whose sentence ends it
// must match exactly; with SEG_SENTENCEX naming an installed sentencex
// package's index.mjs, beside its segment() too.
//
//   node bench/speed.mjs PYTHON_DIR FILE...   (<build>/python; a file named *de* is German)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

import { Segmenter } from '../index.js';
import { decodeCp1252 } from '../tests/helpers.mjs';

const [pythonDir, ...files] = process.argv.slice(2);
const here = new URL('.', import.meta.url).pathname;

function best(runs, body) {
  let least = Infinity;
  let result;
  for (let k = 0; k < runs; ++k) {
    const start = process.hrtime.bigint();
    result = body();
    least = Math.min(least, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return [least, result];
}

const sentencex = process.env.SEG_SENTENCEX ? await import(process.env.SEG_SENTENCEX) : null;

const folder = mkdtempSync(join(tmpdir(), 'segmenter-bench-'));
let failed = false;
for (const file of files) {
  const language = /de/.test(basename(file)) ? 'de' : 'en';
  const text = decodeCp1252(readFileSync(file));
  const utf8 = Buffer.from(text, 'utf8');
  const mb = utf8.length / 1e6;
  const utf8File = join(folder, 'text.txt');
  writeFileSync(utf8File, utf8);

  const intl = new Intl.Segmenter(language, { granularity: 'sentence' });
  const lines = text.split('\n');
  const [intlTime] = best(3, () => {
    let n = 0;
    for (const line of lines) for (const _ of intl.segment(line)) ++n;
    return n;
  });
  let others = `Intl.Segmenter ${(mb / intlTime).toFixed(1)} MB/s`;
  if (sentencex) {
    try {
      const [took] = best(3, () => sentencex.segment(language, text));
      others += `, sentencex ${(mb / took).toFixed(1)} MB/s`;
    } catch (error) {
      others += `, sentencex failed (${String(error.message).split('\n')[0].slice(0, 60)})`;
    }
  }
  console.log(`${basename(file)} (${language}, ${mb.toFixed(2)} MB UTF-8): ${others}`);
  // The refined default, and the faithful core alone.
  for (const exact of [false, true]) {
    const segmenter = new Segmenter(language, { exact });
    const [spansTime, spans] = best(5, () => segmenter.spans(text));
    const [segmentTime] = best(5, () => segmenter.segment(text));
    const native = JSON.parse(execFileSync('python3', [join(here, 'native.py'), pythonDir,
                                                       utf8File, language,
                                                       ...(exact ? ['exact'] : [])],
                                           { encoding: 'utf8', maxBuffer: 1 << 30 }));
    const same = JSON.stringify(native.spans) === JSON.stringify(spans);
    failed ||= !same;
    const rate = mb / spansTime;
    console.log(`  ${exact ? 'exact  ' : 'default'} ${spans.length} sentences: ` +
                `spans ${rate.toFixed(1)} MB/s (${(rate * intlTime / mb).toFixed(1)}x Intl), ` +
                `segment ${(mb / segmentTime).toFixed(1)} MB/s, ` +
                `native ${native.mb_per_s.toFixed(1)} MB/s (${(rate / native.mb_per_s).toFixed(2)}); ` +
                `ends ${same ? 'identical to' : 'DIFFERENT from'} native`);
    segmenter.dispose();
  }
}
rmSync(folder, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
