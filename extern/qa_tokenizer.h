/* The tokenizer library's interface as the segmenter imports it: its records
 * and the three functions the segmenter calls. Byte offsets in the comments
 * are those of a build with 32-bit pointers; wider builds keep the fields,
 * their order and their widths. The records belong to the library; the
 * segmenter writes only TokenList.cursor, Token.mark, Token.end and bytes of
 * Token.text.
 *
 * The codes of type, mark, flags and TokenInfo.kind are named below, for
 * the tokenizer that writes them and the segmenter that reads them alike;
 * tokenizer/tokenizer.h says when our tokenizer writes each.
 */
#ifndef SEGMENTER_EXTERN_QA_TOKENIZER_H_
#define SEGMENTER_EXTERN_QA_TOKENIZER_H_

#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

/* Token.type: what the token is. */
enum QaTokenType {
  QA_TYPE_LOWER_WORD = 1,      /* a word beginning with a small letter */
  QA_TYPE_CAPITAL_WORD = 2,    /* a word beginning with a capital */
  QA_TYPE_NUMBER = 3,          /* begins with a digit */
  QA_TYPE_SENTENCE_MARK = 4,   /* a run of . ! ? */
  QA_TYPE_QUOTATION_MARK = 5,  /* one quotation mark */
  QA_TYPE_ABBREVIATION = 6,    /* holds its final full stop: "Mr.", "A.", "3." */
  QA_TYPE_OPENING_BRACKET = 7, /* ( [ { < */
  QA_TYPE_CLOSING_BRACKET = 8, /* ) ] } > */
  QA_TYPE_PUNCTUATION = 9,     /* , ; : - and the dashes */
  QA_TYPE_SYMBOL = 10          /* any other byte */
};

/* TokenInfo.kind: the class of the token, abbreviations told apart. */
enum QaTokenKind {
  QA_KIND_NONE = 0, /* no class */
  QA_KIND_WORD = 1,
  QA_KIND_ABBREVIATION = 2, /* every abbreviation but a title */
  QA_KIND_NUMBER = 3,
  QA_KIND_SENTENCE_MARK = 4,
  QA_KIND_QUOTATION_MARK = 5,
  QA_KIND_TITLE = 6, /* a title abbreviation: "Mr.", "Dr." */
  QA_KIND_BRACKET = 7,
  QA_KIND_PUNCTUATION = 8,
  QA_KIND_SYMBOL = 9
};

/* Token.mark: whether a sentence ends with the token. */
enum QaTokenMark {
  QA_MARK_NONE = 0,
  QA_MARK_END = 1,
  QA_MARK_POSSIBLE_END = -1 /* decided by the procedure that flags names */
};

/* Token.flags of a token marked QA_MARK_POSSIBLE_END: the procedure that
 * decides it. */
enum QaTokenFlag {
  QA_FLAG_WORD_PROCEDURE = 0x1,   /* the next word's morphology decides */
  QA_FLAG_SPLIT_PROCEDURE = 0x2,  /* the text around the last full stop decides */
  QA_FLAG_BRACKET_PROCEDURE = 0x4 /* the bracket after it decides */
};

typedef struct TokenInfo {
  int32_t reserved0; /* 0 */
  int32_t kind;      /* 4: a QaTokenKind */
} TokenInfo;

typedef struct Token {
  int32_t reserved0;    /* 0 */
  int32_t type;         /* 4: a QaTokenType */
  char* text;           /* 8: the token's NUL-terminated text, writable */
  int32_t reserved1[2]; /* 12 */
  int32_t start;        /* 20: offset of the first byte in the tokenized text */
  int32_t end;          /* 24: offset just past the last byte */
  int32_t reserved2[3]; /* 28 */
  int32_t aux_flag;     /* 40 */
  int32_t reserved3;    /* 44 */
  int16_t reserved4;    /* 48 */
  int16_t aux_count;    /* 50 */
  struct Token* next;   /* 52: NULL after the last token */
  TokenInfo* info;      /* 56: or NULL */
  int32_t reserved5;    /* 60 */
  int16_t mark;         /* 64: sentence-end mark, a QaTokenMark */
  int16_t reserved6;    /* 66 */
  int32_t flags;        /* 68: QaTokenFlag bits: how a mark -1 is decided */
} Token;

typedef struct TokenList {
  Token* first;  /* 0: NULL for an empty list */
  Token* last;   /* 4 */
  Token* cursor; /* 8: free for the caller's walk */
} TokenList;

/* Byte offset of the morphology slot in every tokenizer handle record: the
 * pointer-sized word where segmenter_use_morph stores the morphology handle. */
#define QA_TOKENIZER_MORPH_SLOT_OFFSET 1104

/* Tokenizes `text` (writable, NUL-terminated, free of line feeds) with a
 * tokenizer handle. Returns 0 and stores the list through `list`, or any
 * other value on failure with nothing to free. The segmenter passes
 * `options` 0 and `mode` 2. */
int32_t QaTokenizer_ProcessString(void* tokenizer, char* text, TokenList** list, int32_t options,
                                  int32_t mode);

/* Tokenizes `text` without a handle: `handle` is NULL, `language` the
 * segmenter's language code. Returns the list, or NULL on failure. The
 * segmenter passes `options` 0 and `mode` 2. */
TokenList* tokenize_char(void* handle, char* text, int32_t options, int32_t language, int32_t mode);

/* Frees a list with its tokens. Every list obtained goes here exactly once. */
int32_t freeTokenHandle(TokenList* list);

#if defined(__cplusplus)
} /* extern "C" */
#endif

#endif /* SEGMENTER_EXTERN_QA_TOKENIZER_H_ */
