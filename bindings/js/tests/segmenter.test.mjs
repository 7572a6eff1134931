import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { Segmenter, SegmenterError, version } from '../index.js';
import { nativeSpans, root, sample, toolDir } from './helpers.mjs';

test('records in the habit of Intl.Segmenter, indices in UTF-16 units', () => {
  const segmenter = new Segmenter('en');
  const cases = [
    ['He left. Then she came.', ['He left.', 'Then she came.']],
    ['', []],
    [' \n ', []],
    // Characters outside the BMP take two units of the string.
    ['Done. \u{1F600} Next one. \u4ed6\u8d70\u4e86\u3002\u5979\u6765\u4e86\u3002',
      ['Done.', '\u{1F600} Next one.', '\u4ed6\u8d70\u4e86\u3002', '\u5979\u6765\u4e86\u3002']],
    // A lone surrogate is one unit, as the encoder's U+FFFD is.
    ['Bad \uD800 here. Then \uDC00 more.', ['Bad \uD800 here.', 'Then \uDC00 more.']],
    ['Dr. Smith came at 5 p.m. on Monday. Ok.', ['Dr. Smith came at 5 p.m. on Monday.', 'Ok.']],
  ];
  for (const [text, sentences] of cases) {
    const records = segmenter.segment(text);
    assert.deepEqual(records.map((r) => r.segment), sentences, text);
    for (const r of records) {
      assert.equal(r.input, text);
      assert.equal(text.slice(r.index, r.index + r.segment.length), r.segment);
    }
    assert.deepEqual(segmenter.spans(text),
                     records.map((r) => [r.index, r.index + r.segment.length]));
  }
  segmenter.dispose();
});

test('the same sentences as the native build', { skip: !toolDir && 'SEG_TOOL_DIR is not set' },
     () => {
  const texts = [
    ['en', sample('sample-en.txt')],
    ['de', sample('sample-de.txt')],
    ['en', 'Caf\u00e9 one. \u201cQuoted.\u201d \u{1F600} Next \u2028 one.\u3002 \u4ed6\u3002 End'],
    // Headings, where a line break ends a sentence unless told otherwise,
    // over hard-wrapped prose, where it does not.
    ['en', 'Contents\nIntroduction\nThe method\nResults\n\nThis is prose that is\n' +
           'wrapped at the margin. And more.\n'],
  ];
  // The package's options beside the tool's.
  const modes = [
    [{}, []],
    [{ lineMode: true }, ['--line-mode']],
    [{ lineBreaks: 'never' }, ['--line-breaks=never']],
    [{ lineBreaks: 'always' }, ['--line-breaks=always']],
    [{ exact: true }, ['--exact']],
    [{ exact: true, lineMode: true }, ['--exact', '--line-mode']],
  ];
  for (const [language, text] of texts) {
    for (const [options, toolOptions] of modes) {
      const segmenter = new Segmenter(language, options);
      assert.deepEqual(segmenter.spans(text), nativeSpans(text, language, toolOptions),
                       `${language} ${JSON.stringify(options)}`);
      segmenter.dispose();
    }
  }
  const headings = texts[texts.length - 1][1];
  assert.notDeepEqual(new Segmenter('en').spans(headings),
                      new Segmenter('en', { lineBreaks: 'never' }).spans(headings));
  assert.throws(() => new Segmenter('en', { lineBreaks: 'sometimes' }), TypeError);
});

test("users' word lists from strings, and their faults as errors with the line", () => {
  const text = 'We met Qx. Brown there. The zorbl. Then more.';
  const plain = new Segmenter('en').spans(text);
  const listed = new Segmenter('en', { abbreviations: '# ours\nQx.  title\n' }).spans(text);
  assert.deepEqual(plain.slice(0, 2), [[0, 10], [11, 23]]);
  assert.deepEqual(listed[0], [0, 23]);
  const both = new Segmenter('en', { abbreviations: ['Qx.  title'], words: ['zorbl noun'] });
  assert.deepEqual(both.spans(text)[0], [0, 23]);
  assert.throws(() => new Segmenter('en', { abbreviations: ['Qx.  title', 'Bad.  kind'] }),
                (e) => e instanceof SegmenterError && e.status === 8 && e.line === 1 &&
                       e.message.startsWith('abbreviations[1]:1:'));
  assert.throws(() => new Segmenter('en', { words: [42] }), TypeError);
});

test('faults of the caller', () => {
  assert.throws(() => new Segmenter('xx'), (e) => e instanceof SegmenterError && e.status === 6);
  assert.throws(() => new Segmenter(1), TypeError);
  const segmenter = new Segmenter('de');
  assert.throws(() => segmenter.segment(42), TypeError);
  segmenter.dispose();
  segmenter.dispose();  // twice is no fault
  assert.throws(() => segmenter.spans('Er kam.'), /disposed/);
});

test('texts of every size through one handle', () => {
  // The handle's buffer grows and the module's memory with it; spans of
  // one text stay right after a larger one was segmented.
  const segmenter = new Segmenter('en');
  const small = 'One. Two.';
  const large = 'He left. Then she came.\n'.repeat(200000);
  assert.deepEqual(segmenter.spans(small), [[0, 4], [5, 9]]);
  assert.equal(segmenter.spans(large).length, 400000);
  assert.deepEqual(segmenter.spans(small), [[0, 4], [5, 9]]);
  segmenter.dispose();
});

test("the module's memchr finds what a plain loop finds", async () => {
  // Every alignment and length around its 16-byte steps, the byte wanted
  // at each place, twice, or nowhere, with wanted bytes just outside.
  const { default: createModule } = await import('../dist/segmenter-wasm.mjs');
  const bytes = readFileSync(new URL('../dist/segmenter-wasm.wasm', import.meta.url));
  const wasm = await createModule({ wasmBinary: bytes });
  const base = wasm._malloc(256);
  const block = (base + 15) & ~15;
  for (let align = 0; align < 16; ++align) {
    for (let length = 0; length <= 70; ++length) {
      for (let at = -1; at < length; ++at) {
        const from = block + 16 + align;
        wasm.HEAPU8.fill(7, block, block + 128);
        wasm.HEAPU8[from - 1] = 0xe9;
        wasm.HEAPU8[from + length] = 0xe9;
        if (at >= 0) wasm.HEAPU8[from + at] = 0xe9;
        if (at >= 0 && at + 3 < length) wasm.HEAPU8[from + at + 3] = 0xe9;
        const want = at >= 0 ? from + at : 0;
        assert.equal(wasm._memchr(from, 0x1e9, length), want, `${align} ${length} ${at}`);
      }
    }
  }
  wasm._free(base);
});

test('the version is the project\'s and the package\'s', () => {
  const pkg = JSON.parse(readFileSync(new URL('../package.json', import.meta.url)));
  const cmake = readFileSync(`${root}/CMakeLists.txt`, 'utf8');
  assert.equal(version, pkg.version);
  assert.equal(version, /project\(segmenter VERSION ([0-9.]+)/.exec(cmake)[1]);
});

test('handles dropped without dispose() are freed by the FinalizationRegistry', () => {
  // 100 handles each grow a buffer of 3 MB in the module's memory; kept,
  // they hold it all, dropped, the collector's finalizers give it back.
  const script = (keep) => `
    import { Segmenter } from ${JSON.stringify(new URL('../index.js', import.meta.url).href)};
    const text = 'He left. Then she came.\\n'.repeat(45000);
    const kept = [];
    for (let k = 0; k < 100; ++k) {
      const s = new Segmenter('en');
      s.spans(text);
      if (${keep}) kept.push(s);
      if (k % 10 === 9) { globalThis.gc(); await new Promise((r) => setTimeout(r, 0)); }
    }
    console.log(process.memoryUsage().rss);`;
  const rss = (keep) => Number(execFileSync(process.execPath,
      ['--expose-gc', '--input-type=module', '-e', script(keep)], { encoding: 'utf8' }));
  const kept = rss(true);
  const dropped = rss(false);
  assert.ok(dropped < kept / 2, `dropped ${dropped} bytes resident, kept ${kept}`);
});
