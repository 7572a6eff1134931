// What the tests share: the sample texts of data/ and the native tool's
// spans of a text, turned into UTF-16 units.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The project's tree: the package's own, or where the tests say it is.
export const root = process.env.SEG_SOURCE_DIR || new URL('../../../', import.meta.url).pathname;

// The samples are Windows-1252 (data/README.md). Node's TextDecoder reads
// that label as Latin-1, so 0x80-0x9F are mapped here; the five bytes the
// code page leaves unassigned keep their C1 code points, as the library reads
// them.
const high = [0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178];

export function decodeCp1252(bytes) {
  const units = new Uint16Array(bytes.length);
  for (let k = 0; k < bytes.length; ++k) {
    const b = bytes[k];
    units[k] = b >= 0x80 && b < 0xa0 ? high[b - 0x80] : b;
  }
  let text = '';
  for (let k = 0; k < units.length; k += 8192) {
    text += String.fromCharCode(...units.subarray(k, k + 8192));
  }
  return text;
}

export function sample(name) {
  return decodeCp1252(readFileSync(join(root, 'data', name)));
}

export const toolDir = process.env.SEG_TOOL_DIR;

// [start, end) of each sentence as the native `segment` finds them with the
// tool's `options` (such as '--exact'), in UTF-16 units of `text`.
export function nativeSpans(text, language, options = []) {
  const folder = mkdtempSync(join(tmpdir(), 'segmenter-js-'));
  const file = join(folder, 'text.txt');
  writeFileSync(file, text, 'utf8');
  const args = ['--format=spans', '--units=characters', `--language=${language}`, ...options,
                file];
  const out = execFileSync(join(toolDir, 'segment'), args, { encoding: 'utf8' });
  // Code points to UTF-16 units.
  const units = [0];
  for (const c of text) units.push(units[units.length - 1] + c.length);
  return out.split('\n').filter(Boolean).map((line) => line.split(' ').map((n) => units[+n]));
}
