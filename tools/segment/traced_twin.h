// --trace and --explain need the core built with its trace hooks, which the
// shipped core leaves out so that plain runs pay nothing for them. The tool
// is built twice: `segment` over the shipped core, and its twin
// `segment-trace` over the traced one; `segment` hands a traced run over to
// the twin by replacing itself with it.
#ifndef SEGMENTER_TOOLS_SEGMENT_TRACED_TWIN_H_
#define SEGMENTER_TOOLS_SEGMENT_TRACED_TWIN_H_

namespace segment_tool {

// Whether this program is the twin with the traced core.
bool has_trace_hooks();

// Replaces this program with the twin, with the same arguments; returns
// only when that fails, with the exit status after a message that says why.
int run_traced_twin(char** argv);

}  // namespace segment_tool

#endif  // SEGMENTER_TOOLS_SEGMENT_TRACED_TWIN_H_
