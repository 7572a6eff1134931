// Our morphology library: QalMorph_HasLemma of extern/qal_morph.h plus the
// functions a host calls to create and destroy a morphology handle.
//
// The library answers from a lexicon compiled into it, one per language
// (0 German, 1 English). A word is looked up case-folded (Windows-1252, so
// "HÄUSER" finds "häuser"); a word not listed is tried again as an inflected
// form of a listed one (English -s, -es, -'s, -ed, -ing, -er, -est, -ly and
// their spelling changes; German noun, adjective and verb endings, ge-
// participles and separable or inseparable verb prefixes; a German word
// with a capital only as an inflected noun or name, since an unlisted
// capitalised German word is rarely a verb). Nothing is allocated and no
// file is read after qal_morph_create.
//
// Outputs of QalMorph_HasLemma when the result is 0 (known):
//   lemma           the base form in its own case: "then" for "Then", "walk"
//                   for "Walked", "Haus" for "Häusern" (German nouns keep
//                   their capital), "Smith" for "Smith's"; cut to the buffer
//                   and always NUL-terminated.
//   part_of_speech  one of the QAL_MORPH_* codes below.
//   extra           QAL_MORPH_FOUND_LISTED when the word itself is listed,
//                   QAL_MORPH_FOUND_INFLECTED when it was found as an
//                   inflected form of a listed word.
// Result 1: unknown word (also for a null handle, word or lemma buffer, a
// buffer size below 1, a word of 255 bytes or more, or a word without a
// letter); the outputs are left alone.
//
// Where a form has several readings, the case of the word chooses: a word
// that begins with a capital prefers a closed-class reading with a
// lower-case base ("The", "Sie", "Will"), then a personal name, a proper
// noun, another capitalised base (German nouns), and only then a lower-case
// open-class base; a lower-case word prefers lower-case bases.
#ifndef SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_
#define SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_

#include <stdint.h>

#include "extern/qal_morph.h"

#if defined(__cplusplus)
extern "C" {
#endif

/* Part-of-speech codes: those the segmenter tests (QAL_MORPH_NOUN,
 * QAL_MORPH_PROPER and QAL_MORPH_NAME, in extern/qal_morph.h) and these,
 * which are ours. */
enum QalMorphClass {
  QAL_MORPH_VERB = 3,          /* full verb: "walk", "gehen" */
  QAL_MORPH_AUXILIARY = 4,     /* auxiliary and modal verb: "will", "sein" */
  QAL_MORPH_ADJECTIVE = 5,     /* "brown", "schnell" */
  QAL_MORPH_ADVERB = 6,        /* "then", "quickly", "dann" */
  QAL_MORPH_PRONOUN = 7,       /* "she", "sie", "I" */
  QAL_MORPH_DETERMINER = 8,    /* articles and determiners: "the", "der" */
  QAL_MORPH_PREPOSITION = 9,   /* "in", "unter" */
  QAL_MORPH_CONJUNCTION = 10,  /* "and", "weil" */
  QAL_MORPH_NUMERAL = 11,      /* number words: "three", "drei" */
  QAL_MORPH_INTERJECTION = 12, /* "oh", "ach" */
  QAL_MORPH_PARTICLE = 13,     /* "not", "zu", "nicht" */
  QAL_MORPH_ABBREVIATION = 14, /* with its full stops: "etc.", "z.B." */
  QAL_MORPH_WORD = 15          /* a word of a plain word list, its class not told apart */
};

/* Values written through the sixth argument of QalMorph_HasLemma. */
#define QAL_MORPH_FOUND_LISTED 0
#define QAL_MORPH_FOUND_INFLECTED 1

#if defined(_WIN32)
#define QAL_MORPH_API __declspec(dllexport)
#else
#define QAL_MORPH_API __attribute__((visibility("default")))
#endif

/* Creates a morphology handle for a language code (those of
 * lang/languages.inc: 0 German, 1 English, 25971 Spanish, 26226 French, 26996
 * Italian, 28268 Dutch, 28788 Portuguese). NULL when memory is exhausted or
 * the language has no lexicon. For German it also reads the installed word
 * lists of new and traditional spelling (ngerman and ogerman in the folder
 * the build names, /usr/share/dict by default) and the stem list of the
 * German Hunspell dictionary (de_DE.dic, /usr/share/hunspell by default),
 * for the others the stem lists of their Hunspell dictionaries (fr.dic,
 * es_ES.dic, it_IT.dic, nl.dic, pt_PT.dic and pt_BR.dic), when they are
 * there; the words of the
 * compiled-in lexicon come first, and without the lists the compiled-in
 * lexicon answers alone.
 *
 * The lists are read once: the first handle writes an image of what it read
 * to the user's cache folder, and later handles, in any process, map it
 * while the lists stay as they were. The folder is $SEGMENTER_CACHE_DIR
 * when that is set (set and empty: no image), else $XDG_CACHE_HOME/segmenter,
 * else $HOME/.cache/segmenter (%LOCALAPPDATA%\segmenter on Windows). An
 * image that is missing, stale or damaged, or a folder that cannot be
 * written, only means that the lists are read; the answers are the same
 * either way. */
QAL_MORPH_API void* qal_morph_create(int32_t language);
/* The same with the compiled-in lexicon only, whatever is installed. */
QAL_MORPH_API void* qal_morph_create_embedded(int32_t language);
/* Creates a handle that shares what `morph` holds: its language, the
 * compiled-in lexicon, the installed lists and the words loaded into it so
 * far, read-only and without a copy, so that it takes a small allocation and
 * no reading, and answers every word as `morph` does. Words loaded into
 * either handle later are that handle's alone. Either handle may be
 * destroyed first. NULL for a NULL handle or when memory is exhausted.
 *
 * Threads: handles that share may be used on different threads at once,
 * and so may one handle by several QalMorph_HasLemma calls; a handle must
 * not be used, nor shared from, while qal_morph_load_words runs on that
 * same handle. */
QAL_MORPH_API void* qal_morph_create_shared(const void* morph);
/* Destroys a handle; NULL is a harmless no-op. */
QAL_MORPH_API void qal_morph_destroy(void* morph);

/* Adds the words of a word list to a handle; they come before every other
 * lexicon. They go to this handle alone: handles that share with it
 * (qal_morph_create_shared), before or after, keep the words they had, and
 * the handle answers as if it had loaded all of its files itself (the
 * words it shared are copied into its own lexicon of added words, the
 * installed lists stay shared). The file is plain text in UTF-8 or
 * Windows-1252, one word a line: "form", "form classes" or "form classes
 * lemma", separated by blanks;
 * classes is a comma-separated list of noun proper verb aux adj adv pron det
 * prep conj num intj part name word abbr; a word without classes is of class
 * word (QAL_MORPH_WORD) and its own base form. Lines whose first non-blank
 * character is # are comments. A word of 255 bytes or more is refused.
 * Returns 0 when every line was read; the number of the first bad line (the
 * lines before it are kept; INT32_MAX for a line past it); or -1 when the
 * file cannot be read, memory is exhausted or an argument is null, and the
 * handle then knows exactly what it knew before the call. On failure a
 * message ("FILE:LINE: reason") is written to `message` (at most
 * message_size bytes with its NUL; nothing when it is null). */
QAL_MORPH_API int32_t qal_morph_load_words(void* morph, const char* path, char* message,
                                           int32_t message_size);

#if defined(__cplusplus)
}
#endif

#endif  // SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_
