// The sentence-end verification through the tokenizer, and the
// morphological word tests with their constant case tables.
#ifndef SEGMENTER_VERIFY_VERIFY_H_
#define SEGMENTER_VERIFY_VERIFY_H_

#include <cstdint>

struct Segmenter;

// Decides a candidate sentence end in `text` (writable, NUL-terminated; its
// line feeds are removed in place for the tokenizer). Returns 1 accepted
// (segmenter->length increased by the accepted token's end plus the line
// feeds removed, and the text restored byte for byte, whatever its length),
// -1 rejected on an abbreviation or a title (info kind QA_KIND_ABBREVIATION
// or QA_KIND_TITLE), 0 otherwise (the text then stays without its line
// feeds). A null text or segmenter gives 0 and changes nothing. *word_known
// is written only on some paths; word_known may be null.
int verify_sentence_end(char* text, Segmenter* segmenter, int* word_known);

extern const unsigned char lower_case_table[256];
extern const unsigned char upper_case_table[256];
extern const unsigned char high_byte_table[128];

// b itself below 0x80, else the Windows-1252 byte of the character that b is
// in code page 858.
unsigned char normalised_byte(unsigned char b);
bool changed_by_lower_casing(unsigned char b);  // of the normalised byte
bool changed_by_upper_casing(unsigned char b);  // of the normalised byte

// Asks the morphology behind the segmenter's tokenizer. Returns 1 found, 0 not.
int lemma_lookup(Segmenter* segmenter, const char* word, char* lemma, int32_t lemma_size,
                 int32_t* part_of_speech, int32_t* extra);

// The questions that the verification and the rule actions ask of one word,
// by the numbers that the trace reports them under.
enum class WordTest : int {
  capitalised_over_lower_lemma = 1,  // a capital initial over a lower-case base form
  known = 2,                         // the morphology knows the word
  not_a_name = 10,                   // not a known word of class QAL_MORPH_NAME
  a_name = 11,                       // a known word of class QAL_MORPH_NAME
};

// Asks `test` of `word`. Returns 1 pass, 0 fail (0 too for a number that
// names no test).
int word_test(const char* word, Segmenter* segmenter, WordTest test);

#endif  // SEGMENTER_VERIFY_VERIFY_H_
