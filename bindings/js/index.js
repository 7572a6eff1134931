// Sentences of JavaScript strings, by the segmenter's text library compiled
// to WebAssembly: the same sentence ends as the native library's.
//
//   import { Segmenter } from 'segmenter';
//   const segmenter = new Segmenter('en');
//   for (const { segment, index } of segmenter.segment(text)) ...
//   segmenter.dispose();
//
// Offsets are UTF-16 units of the string, as String.prototype.slice counts;
// the blanks between sentences belong to none.
import createSegmenterModule from './dist/segmenter-wasm.mjs';

const wasmUrl = new URL('./dist/segmenter-wasm.wasm', import.meta.url);

async function wasmBytes() {
  if (typeof process === 'object' && process.versions && process.versions.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`cannot load ${wasmUrl}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The module loads once, when the package is imported.
const wasm = await createSegmenterModule({ wasmBinary: await wasmBytes() });
const errorSize = wasm._seg_js_error_size();
const messageOffset = wasm._seg_js_error_message_offset();
const encoder = new TextEncoder();

/** The library's version, "MAJOR.MINOR.PATCH". */
export const version = wasm.UTF8ToString(wasm._segtext_version());

/** A failure of the library: its status, message and, where it has them,
 * the line of a word list. */
export class SegmenterError extends Error {
  constructor(status, message, line) {
    super(message);
    this.name = 'SegmenterError';
    this.status = status;
    if (line > 0) this.line = line;
  }
}

// `names` maps the in-memory files of users' lists to what the user knows
// them by.
function errorAt(pointer, names = new Map()) {
  const words = pointer >> 2;
  const status = wasm.HEAP32[words];
  let message = wasm.UTF8ToString(pointer + messageOffset) ||
                wasm.UTF8ToString(wasm._segtext_status_message(status));
  for (const [path, name] of names) message = message.split(path).join(name);
  return new SegmenterError(status, message, wasm.HEAP32[words + 4]);
}

function asList(lists) {
  if (lists === undefined || lists === null) return [];
  return typeof lists === 'string' ? [lists] : Array.from(lists);
}

// Each user's list becomes a file of the module's in-memory file system for
// the time the language reads it.
let listCount = 0;
function writeLists(kind, lists, made) {
  return asList(lists).map((text, k) => {
    if (typeof text !== 'string') throw new TypeError(`${kind}[${k}] must be a string`);
    const path = `/segmenter-list-${++listCount}.txt`;
    wasm.FS.writeFile(path, text);
    made.set(path, `${kind}[${k}]`);
    return path;
  });
}

function cString(s, allocated) {
  const size = wasm.lengthBytesUTF8(s) + 1;
  const pointer = wasm._malloc(size);
  allocated.push(pointer);
  wasm.stringToUTF8(s, pointer, size);
  return pointer;
}

function cStrings(strings, allocated) {
  const array = wasm._malloc(4 * Math.max(1, strings.length));
  allocated.push(array);
  strings.forEach((s, k) => {
    wasm.HEAPU32[(array >> 2) + k] = cString(s, allocated);
  });
  return array;
}

const lineBreakModes = { never: 0, always: 1, auto: 2 };

const registry = new FinalizationRegistry((state) => release(state));

function release(state) {
  if (state.handle) wasm._segtext_segmenter_destroy(state.handle);
  if (state.buffer) wasm._free(state.buffer);
  wasm._free(state.scratch);
  state.handle = 0;
  state.buffer = 0;
}

export class Segmenter {
  #state;

  /**
   * @param {string} [language] 'en' (default), 'de', 'fr', 'es', 'it', 'nl', 'pt' or an English
   *     name ('french'), as the list of languages names them
   * @param {{lineMode?: boolean, lineBreaks?: 'auto'|'never'|'always', exact?: boolean,
   *     abbreviations?: string|string[], words?: string|string[]}} [options]
   *     lineBreaks: whether a line break ends a sentence: 'auto' (the default: where the
   *     lines of a paragraph each hold one, a heading or an item, not in hard-wrapped prose),
   *     'never' or 'always' (lineMode: true is 'always'); exact: the sentence ends of the
   *     library's faithful core alone, without the refinements, as the native tool's --exact
   */
  constructor(language = 'en', options = {}) {
    if (typeof language !== 'string') throw new TypeError('language must be a string');
    const { lineMode = false, lineBreaks = 'auto', exact = false, abbreviations, words } = options;
    if (!Object.hasOwn(lineBreakModes, lineBreaks)) {
      throw new TypeError(`lineBreaks must be 'auto', 'never' or 'always', not ${lineBreaks}`);
    }
    const files = new Map();
    const allocated = [];
    // scratch: the error, then the span array's address and count.
    const scratch = wasm._malloc(errorSize + 8);
    try {
      const abbreviationFiles = writeLists('abbreviations', abbreviations, files);
      const wordFiles = writeLists('words', words, files);
      const handle = wasm._seg_js_open(cString(language, allocated),
                                       lineBreakModes[lineMode ? 'always' : lineBreaks],
                                       exact ? 1 : 0,
                                       cStrings(abbreviationFiles, allocated),
                                       abbreviationFiles.length,
                                       cStrings(wordFiles, allocated), wordFiles.length, scratch);
      if (!handle) throw errorAt(scratch, files);
      this.#state = { handle, scratch, buffer: 0, capacity: 0 };
    } catch (error) {
      wasm._free(scratch);
      throw error;
    } finally {
      allocated.forEach((p) => wasm._free(p));
      for (const path of files.keys()) wasm.FS.unlink(path);
    }
    registry.register(this, this.#state, this);
  }

  // [start, end, start, end, ...] of `text` in UTF-16 units.
  #run(text) {
    if (typeof text !== 'string') throw new TypeError('text must be a string');
    const state = this.#state;
    if (!state || !state.handle) throw new Error('the segmenter is disposed');
    // At most 3 bytes a UTF-16 unit.
    const need = 3 * text.length + 1;
    if (need > state.capacity) {
      if (state.buffer) wasm._free(state.buffer);
      state.buffer = 0;
      state.capacity = 0;
      const buffer = wasm._malloc(need);
      if (!buffer) throw new SegmenterError(2, 'out of memory');
      state.buffer = buffer;
      state.capacity = need;
    }
    const { written } = encoder.encodeInto(
        text, wasm.HEAPU8.subarray(state.buffer, state.buffer + state.capacity));
    const out = state.scratch + errorSize;
    const status = wasm._segtext_segment_all(state.handle, state.buffer, written, out, out + 4,
                                             state.scratch);
    if (status !== 0) throw errorAt(state.scratch);
    const spans = wasm.HEAPU32[out >> 2] >> 2;
    const count = wasm.HEAPU32[(out >> 2) + 1];
    // Each span is two 64-bit numbers; JavaScript strings stay far below
    // 2^32 units, so the low words hold them.
    const words = wasm.HEAPU32;
    const result = new Array(2 * count);
    for (let k = 0; k < count; ++k) {
      result[2 * k] = words[spans + 4 * k];
      result[2 * k + 1] = words[spans + 4 * k + 2];
    }
    return result;
  }

  /** The sentences of `text` as { segment, index, input } records, in the
   * habit of Intl.Segmenter's segments. */
  segment(text) {
    const flat = this.#run(text);
    const out = new Array(flat.length / 2);
    for (let k = 0; k < out.length; ++k) {
      const index = flat[2 * k];
      out[k] = { segment: text.slice(index, flat[2 * k + 1]), index, input: text };
    }
    return out;
  }

  /** The sentences of `text` as [start, end) pairs of UTF-16 units. */
  spans(text) {
    const flat = this.#run(text);
    const out = new Array(flat.length / 2);
    for (let k = 0; k < out.length; ++k) out[k] = [flat[2 * k], flat[2 * k + 1]];
    return out;
  }

  /** Frees the handle now; the segmenter is unusable afterwards. Without a
   * call, the garbage collector frees it some time after the last use. */
  dispose() {
    if (!this.#state) return;
    registry.unregister(this);
    release(this.#state);
    this.#state = null;
  }
}

if (typeof Symbol.dispose === 'symbol') {
  Segmenter.prototype[Symbol.dispose] = Segmenter.prototype.dispose;
}
