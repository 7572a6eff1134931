// Tracing of matches, reports and give-backs, for people who ask why a text
// was cut where it was: the macro by which the core sends the events of
// api/trace.h. Only the tracing build of the core (SEGMENTER_TRACE) calls
// the sink; the shipped library has no trace code on its paths.
#ifndef SEGMENTER_SCANNER_TRACE_H_
#define SEGMENTER_SCANNER_TRACE_H_

#include "api/trace.h"
#include "record/segmenter_record.h"

#if defined(SEGMENTER_TRACE)
#define SEGMENTER_TRACE_EVENT(segmenter, event, ...)                                            \
  do {                                                                                          \
    const TraceSink* sink_ = (segmenter)->trace;                                                \
    if (sink_ != nullptr && sink_->event != nullptr) sink_->event(sink_->context, __VA_ARGS__); \
  } while (0)
#else
#define SEGMENTER_TRACE_EVENT(segmenter, event, ...) \
  do {                                               \
  } while (0)
#endif

#endif  // SEGMENTER_SCANNER_TRACE_H_
