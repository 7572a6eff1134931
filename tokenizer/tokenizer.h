// Our tokenizer library: the imported interface of extern/qa_tokenizer.h
// plus the functions a host calls to create and destroy a tokenizer handle.
//
// The tokenizer cuts a text into word, number and punctuation tokens and
// marks where a sentence may end, looking at what follows each full stop,
// exclamation or question mark: the closing quotation marks and brackets
// after it, and whether the next word begins with a capital, a small letter
// or a digit. Blanks (space, TAB, CR, VT, FF, LF, 0xA0) separate tokens and
// belong to none. Every token has a NUL-terminated copy of its bytes in
// `text`, its byte offsets `start` and `end` in the given string, and an
// `info` record. One call allocates one block, which freeTokenHandle frees.
// QaTokenizer_ProcessString asks the morphology handle in the tokenizer
// handle's slot (when the host has put one there) whether words are known;
// tokenize_char has no handle and asks nothing.
//
// The codes below have the names of the enums in extern/qa_tokenizer.h
// (QaTokenType, QaTokenMark, QaTokenFlag, QaTokenKind), which the segmenter
// reads them by.
//
// Token `type`:
//   1  word beginning with a small letter ("then", "z"), or with an
//      apostrophe-joined or hyphen-joined part after it ("don't")
//   2  word beginning with a capital ("Then", "Äpfel")
//   3  number: begins with a digit, may hold inner . , : / ("3.5", "1,000",
//      "12:30", "2nd")
//   4  sentence mark: a run of . ! ? ("." "?!" "...")
//   5  quotation mark: one of " ' 0x82 0x84 0x8B 0x91 0x92 0x93 0x94 0x9B
//      0xAB 0xBB
//   6  abbreviation that holds its final full stop: a listed abbreviation
//      ("Mr.", "etc.", "z.B.", "No." before a number, "PVT." for "Pvt."),
//      each part of a listed abbreviation of several parts ("z." and "B." of
//      "z. B."), a word with a listed ending ("Hauptstr."), an initial
//      ("A."), an unlisted dotted acronym ("A.B.C."), the number or letter
//      of a list item ("1.)", "a.)"), and in German an ordinal ("3.",
//      "19.", "3.10.", "XIV.")
//   7  opening bracket ( [ { <
//   8  closing bracket ) ] } >
//   9  other punctuation: , ; : - 0x85 0x96 0x97 (a run of one byte is one token)
//   10 any other byte, one token each
//
// `mark`:
//   1  sentence end: a sentence mark, or the last closing quotation mark or
//      bracket after it (also one that stands alone after a blank: "day. )";
//      but the mark itself when a bracket follows it and the run ends in a
//      quotation mark glued to the next word, as a removed line feed leaves
//      "(Applause.)" before a line that opens a quotation),
//      when the next word begins with a capital, a digit or another
//      character that is neither a small letter nor , ; :; an abbreviation
//      that may close a sentence before a capitalised word that starts
//      sentences ("Inc. It", "U.S. I"); a full stop or question mark after a
//      word of three letters or more before a small word that starts
//      sentences ("spaniel. i am"); also, with a morphology in the handle, a
//      full stop between two known words or after a number of three or more
//      bytes and before a known word, even if it begins with a small letter ("we left. then
//      it rained"), the first word being no abbreviation, and a question mark
//      before a known word other than and, or, nor, but, und, oder, aber,
//      sondern ("is it? maybe")
//   -1 possible end, decided by the procedure that `flags` names: listed
//      abbreviations that may close a sentence ("etc."), initials, German
//      ordinals of three digits or dates, unlisted acronyms, a glued final
//      "end.The", the last closer after an abbreviation, a sentence mark
//      right before an opening straight quotation mark (" or '), and a
//      sentence mark followed only by blanks (what follows was kept out of
//      the text, as the emoticon of "her. :)")
//   0  no sentence end: words, numbers, opening quotes and brackets, a
//      sentence mark before a small letter (but for the cases above) or
//      , ; : or at the very end of the text or right after an opening quote
//      or bracket ("»... Ich"), a mark glued to a colon or comma ("Dial:?"),
//      an ellipsis that leads into the next word ("...Now"), list items and
//      German numbers of one or two digits, the parts of abbreviations of
//      several parts but the last, and abbreviations that never close a
//      sentence (titles such as "Mr.", and "e.g.", "z.B.")
//
// `flags` (only on tokens marked -1):
//   0x1 word procedure: the next word's morphology decides (abbreviations,
//       initials, ordinals, closers after an abbreviation, a sentence mark
//       before an opening straight quotation mark)
//   0x2 split procedure: the text before and after the token's last full
//       stop decides (unlisted acronyms "A.B.C.", and a glued "end.The" as
//       the last token)
//   0x4 not produced
//
// `aux_flag`: 1 on an initial (one capital and its full stop), so that an
// unknown word after it keeps the initial in the sentence; 1 on a word that
// begins with a capital and follows a token marked -1; 0 elsewhere.
//
// `aux_count`: the number of blank bytes right after the token (at most
// 32767); 0 when the next token or the end of the text follows directly.
//
// `info` `kind`:
//   1 word, 2 abbreviation (every type 6 token but titles), 3 number,
//   4 sentence mark, 5 quotation mark, 6 title abbreviation ("Mr.", "Dr.",
//   "Hr."), 7 bracket, 8 other punctuation, 9 other byte.
//
// QaTokenizer_ProcessString and tokenize_char accept any `options` and
// `mode`; the segmenter passes 0 and 2. A text longer than INT32_MAX - 1
// bytes, a null text or exhausted memory is a failure; the handle counts the
// last kind (qa_tokenizer_memory_failures).
#ifndef SEGMENTER_TOKENIZER_TOKENIZER_H_
#define SEGMENTER_TOKENIZER_TOKENIZER_H_

#include <stdint.h>

#include "extern/qa_tokenizer.h"

#if defined(__cplusplus)
extern "C" {
#endif

#if defined(_WIN32)
#define QA_TOKENIZER_API __declspec(dllexport)
#else
#define QA_TOKENIZER_API __attribute__((visibility("default")))
#endif

/* Creates a tokenizer handle for a language code (0 German, 1 English,
 * 25971 Spanish, 26226 French, 26996 Italian, 28268 Dutch, 28788
 * Portuguese: the list of lang/languages.inc; other values: no
 * language-specific lists). NULL when memory is exhausted. The
 * morphology slot (byte offset QA_TOKENIZER_MORPH_SLOT_OFFSET) starts null;
 * the host's segmenter writes its morphology handle there. */
QA_TOKENIZER_API void* qa_tokenizer_create(int32_t language);
/* Creates a handle that shares what `tokenizer` holds: its language and the
 * abbreviations loaded into it so far, read-only and without a copy, so
 * that it takes a small allocation and no reading. Its morphology slot
 * starts null and is its own, as are its failure count and any
 * abbreviations loaded into it later. Either handle may be destroyed first.
 * NULL for a NULL handle or when memory is exhausted.
 *
 * Threads: handles that share may be used on different threads at once,
 * and so may one handle by several QaTokenizer_ProcessString calls; a
 * handle must not be used, nor shared from, while
 * qa_tokenizer_load_abbreviations runs on that same handle. */
QA_TOKENIZER_API void* qa_tokenizer_create_shared(const void* tokenizer);
/* Destroys a handle; NULL is a harmless no-op. Its morphology slot is the
 * host's and stays untouched. */
QA_TOKENIZER_API void qa_tokenizer_destroy(void* tokenizer);
/* How many QaTokenizer_ProcessString calls on this handle have failed
 * because memory was exhausted, since it was created (it stops counting at
 * UINT32_MAX); 0 for NULL. The segmenter's verification treats a failed call
 * as "no sentence end", so a host that sees this number grow during a
 * segmentation knows that ends may be missing from it. tokenize_char has no
 * handle to count on. Safe to read while other threads use the handle. */
QA_TOKENIZER_API uint32_t qa_tokenizer_memory_failures(const void* tokenizer);

/* Adds the abbreviations of a file to a handle; they come before the
 * language's own. They go to this handle alone: handles that share with it
 * (qa_tokenizer_create_shared), before or after, keep the abbreviations
 * they had, and the handle goes on answering as if it had loaded all of
 * its files itself. The file is plain text in UTF-8 or Windows-1252, one
 * abbreviation a line with its full stops, then optionally blanks and its
 * kind: title (before a name, never a sentence end), inner (never a
 * sentence end), final (may close a sentence, the next word decides; the
 * default) or number (an abbreviation only before a number). Several parts
 * stand apart by blanks ("z. B." inner); a leading "-" makes an ending
 * ("-str." final: "Hauptstr."). Lines whose first non-blank character is #
 * are comments; an abbreviation may hold up to 255 bytes. Returns 0 when
 * every line was read; the number of the first bad line (the lines before
 * it are kept; INT32_MAX for a line past it); or -1 when the file cannot be
 * read, memory is exhausted or an argument is null, and the handle then
 * knows exactly what it knew before the call. On failure a message
 * ("FILE:LINE: reason") is written to `message` (at most message_size bytes
 * with its NUL; nothing when it is null). */
QA_TOKENIZER_API int32_t qa_tokenizer_load_abbreviations(void* tokenizer, const char* path,
                                                         char* message, int32_t message_size);

#if defined(__cplusplus)
}
#endif

#endif  // SEGMENTER_TOKENIZER_TOKENIZER_H_
