/* The tokenizer library's interface as the segmenter imports it: its records
 * and the three functions the segmenter calls. Byte offsets in the comments
 * are those of a build with 32-bit pointers; wider builds keep the fields,
 * their order and their widths. The records belong to the library; the
 * segmenter writes only TokenList.cursor, Token.mark, Token.end and bytes of
 * Token.text.
 *
 * The codes that our tokenizer writes into type, mark, flags, aux_flag,
 * aux_count and TokenInfo.kind are listed in tokenizer/tokenizer.h.
 */
#ifndef SEGMENTER_EXTERN_QA_TOKENIZER_H_
#define SEGMENTER_EXTERN_QA_TOKENIZER_H_

#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct TokenInfo {
  int32_t reserved0; /* 0 */
  int32_t kind;      /* 4 */
} TokenInfo;

typedef struct Token {
  int32_t reserved0;    /* 0 */
  int32_t type;         /* 4: class code */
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
  int16_t mark;         /* 64: sentence-end mark: 1 end, -1 possible end, 0 none */
  int16_t reserved6;    /* 66 */
  int32_t flags;        /* 68: 0x1, 0x2, 0x4 choose how a mark -1 is decided */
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
