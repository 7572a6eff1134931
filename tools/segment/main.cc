// segment: splits texts into sentences with the segmenter and prints them,
// one sentence per line, as spans, as the reported ends or as JSON lines.
#include <fcntl.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "morphology/morphology.h"
#include "scanner/trace.h"
#include "tokenizer/tokenizer.h"
#include "tools/common/binary_stdio.h"
#include "tools/segment/explain.h"
#include "tools/segment/options.h"
#include "tools/segment/output.h"
#include "tools/segment/stream.h"

namespace {

using namespace segment_tool;

// Bytes as they are: no line-end translation where the platform has it.
#if defined(_WIN32)
constexpr int read_flags = O_RDONLY | O_BINARY;
#else
constexpr int read_flags = O_RDONLY | O_CLOEXEC;
#endif

// The trace events count from the start of the current scan of the held
// text, which begins `converted_base` bytes into the library's text.
struct TraceContext {
  const int32_t* scan_start;
  const SentenceStream* stream;
};

long long trace_origin(void* context) {
  const auto* trace = static_cast<const TraceContext*>(context);
  return static_cast<long long>(trace->stream->converted_base()) + *trace->scan_start;
}
void trace_match(void* context, int32_t offset, int32_t rule, int32_t match_length, int32_t kept) {
  std::fprintf(stderr, "match %lld rule %d length %d kept %d\n", trace_origin(context) + offset,
               rule, match_length, kept);
}
void trace_report(void* context, int32_t length) {
  std::fprintf(stderr, "report %lld\n", trace_origin(context) + length);
}
void trace_give_back(void*, int32_t kept, int32_t given_back) {
  std::fprintf(stderr, "give-back kept %d returned %d\n", kept, given_back);
}

// Segments one file into `printer`. Returns exit_ok, exit_input (a message
// said why) or exit_output.
int segment_file(const std::string& path, const Options& options, segmenter::Segmenter* segmenter,
                 Printer* printer) {
  const bool from_stdin = path == "-";
  const char* name = from_stdin ? "standard input" : path.c_str();
  const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), read_flags);
  if (fd < 0) {
    std::fprintf(stderr, "segment: cannot open '%s': %s\n", path.c_str(), std::strerror(errno));
    return exit_input;
  }
  SentenceStream stream(segmenter, printer, options.format == Format::offsets);
  TraceContext trace_context{segmenter->scan_start(), &stream};
  TraceSink sink{};
  sink.context = &trace_context;
  sink.match = trace_match;
  sink.report = trace_report;
  sink.give_back = trace_give_back;
  Explainer explainer(segmenter->scan_start(), stderr);
  if (options.explain) {
    segmenter_set_trace(segmenter->handle(), explainer.sink(options.trace));
  } else if (options.trace) {
    segmenter_set_trace(segmenter->handle(), &sink);
  }

  int status = exit_ok;
  std::vector<char> chunk(65536);
  for (;;) {
    // read() returns what a pipe holds, so sentences go out while the
    // writer pauses.
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::fprintf(stderr, "segment: cannot read '%s': %s\n", name, std::strerror(errno));
      status = exit_input;
      break;
    }
    const bool more = got > 0
                          ? stream.feed(std::string_view(chunk.data(), static_cast<size_t>(got)))
                          : stream.finish();
    if (!printer->ok()) {
      status = exit_output;
      break;
    }
    if (!more) {
      std::fprintf(stderr,
                   "segment: '%s': invalid UTF-8 at byte %zu (see --encoding and --invalid)\n",
                   name, stream.error_offset());
      status = exit_input;
      break;
    }
    if (got == 0) break;
  }
  if (options.trace || options.explain) segmenter_set_trace(segmenter->handle(), nullptr);
  if (!from_stdin) close(fd);
  return status;
}

// Users' lists: a bad line stops the tool with the library's message.
int load_lists(const Options& options, const segmenter::Segmenter& segmenter) {
  char message[512] = {};
  for (const std::string& file : options.abbreviations) {
    if (qa_tokenizer_load_abbreviations(segmenter.tokenizer(), file.c_str(), message,
                                        sizeof message) != 0) {
      std::fprintf(stderr, "segment: %s\n", message);
      return exit_input;
    }
  }
  for (const std::string& file : options.words) {
    if (segmenter.morph() == nullptr) {
      std::fprintf(stderr, "segment: no morphology for this language to add '%s' to\n",
                   file.c_str());
      return exit_input;
    }
    if (qal_morph_load_words(segmenter.morph(), file.c_str(), message, sizeof message) != 0) {
      std::fprintf(stderr, "segment: %s\n", message);
      return exit_input;
    }
  }
  return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
  use_binary_stdio();
  Options options;
  const int usage_status = parse_options(argc, argv, &options);
  if (usage_status >= 0) return usage_status;
#if defined(SIGPIPE)
  // A closed pipe is a write error with a message, not a silent signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif

  try {
    segmenter::Segmenter segmenter(options.segmenter);
    if (const int list_status = load_lists(options, segmenter); list_status != exit_ok)
      return list_status;
    Printer printer(options);
    int status = exit_ok;
    for (const std::string& path : options.files) {
      printer.begin_file(path, options.files.size() > 1);
      const int file_status = segment_file(path, options, &segmenter, &printer);
      if (file_status == exit_output) {
        std::fprintf(stderr, "segment: write error: %s\n", std::strerror(errno));
        return exit_output;
      }
      if (file_status != exit_ok) status = file_status;
    }
    // The library cannot say so itself: a tokenizer call without memory
    // reads as "no sentence end here".
    if (const uint32_t failures = qa_tokenizer_memory_failures(segmenter.tokenizer());
        failures != 0) {
      std::fprintf(stderr,
                   "segment: memory ran out in the tokenizer %u time(s); sentence ends may be "
                   "missing\n",
                   failures);
      if (status == exit_ok) status = exit_memory;
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "segment: out of memory\n");
    return exit_memory;
  } catch (const segmenter::Error& error) {
    std::fprintf(stderr, "segment: %s\n", error.what());
    return exit_input;
  }
}
