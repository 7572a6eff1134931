// The trace interface of the core: the events that the tracing build of the
// core (SEGMENTER_TRACE) sends to a sink, and the call that installs one on
// a handle. The tools that explain a segmentation include this, never the
// core's own scanner/trace.h, which sends the events; the shipped library
// has no trace code on its paths.
#ifndef SEGMENTER_API_TRACE_H_
#define SEGMENTER_API_TRACE_H_

#include <cstdint>

struct Segmenter;
struct Token;
struct TokenList;

// The steps of the walk over the marked tokens of a candidate.
enum TraceStep : int {
  trace_go_on = 0,
  trace_reject_and_go_on = 1,
  trace_reject_and_stop = 2,
  trace_accept = 3,
};

struct TraceSink {
  void* context;
  // One match: `offset` of its first byte counted like Segmenter::length,
  // its rule, its length and the bytes kept after the fixed shortening.
  void (*match)(void* context, int32_t offset, int32_t rule, int32_t match_length, int32_t kept);
  // A sentence end reported at `length` (with or without a callback).
  void (*report)(void* context, int32_t length);
  // An action kept `kept` bytes of its match and gave `given_back` back.
  void (*give_back)(void* context, int32_t kept, int32_t given_back);
  // The verification of a candidate: the text as the tokenizer got it and
  // the tokens with the marks and flags that the tokenizer gave them.
  void (*tokens)(void* context, const char* text, const TokenList* list);
  // The walk's decision on one marked token, before it writes the token's
  // mark: `step` one of TraceStep.
  void (*decision)(void* context, const Token* token, int step, int result);
  // The result of the verification (1, 0 or -1).
  void (*verified)(void* context, int result);
  // One morphology lookup of a word test and its answer.
  void (*lookup)(void* context, const char* word, int found, const char* lemma,
                 int32_t part_of_speech);
  // One word test and its answer (1 pass, 0 fail).
  void (*word_test)(void* context, const char* word, int test, int result);
};

// Installs (or with null removes) the sink of a handle.
void segmenter_set_trace(Segmenter* segmenter, const TraceSink* sink);

#endif  // SEGMENTER_API_TRACE_H_
