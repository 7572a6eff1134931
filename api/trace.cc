/*
 * Stores a handle's trace sink pointer.
 */
#include "api/trace.h"

#include "record/segmenter_record.h"

// No copy is made, so `sink` must outlive its use.
void segmenter_set_trace(Segmenter* segmenter, const TraceSink* sink) { segmenter->trace = sink; }
