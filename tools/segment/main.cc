// segment: splits texts into sentences with the text library and prints
// them, one sentence per line, as spans, as the places where sentences meet
// or as JSON lines. A regular file is segmented whole (on several threads
// when it is large); anything else streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/segmenter_record.h"
#include "text/whole_text.h"
#include "tools/common/binary_stdio.h"
#include "tools/segment/explain.h"
#include "tools/segment/options.h"
#include "tools/segment/output.h"
#include "tools/segment/traced_twin.h"

namespace {

using namespace segment_tool;

// Bytes as they are: no line-end translation where the platform has it.
#if defined(_WIN32)
constexpr int read_flags = O_RDONLY | O_BINARY;
#else
constexpr int read_flags = O_RDONLY | O_CLOEXEC;
#endif

// Below this a file is not worth the threads.
constexpr uint64_t parallel_size = uint64_t{1} << 20;

// Hands the spans the library finds to the printer with their bytes, which
// `window` holds from file offset `base` on.
class SpanSink {
 public:
  explicit SpanSink(Printer* printer) : printer_(printer) {}

  void set_window(std::string_view window, uint64_t base) {
    window_ = window;
    base_ = base;
  }
  // Where the last sentence ended: the window may start here.
  uint64_t done() const { return done_; }

  void operator()(const segmenter::Span& span) {
    printer_->gap(bytes(done_, span.start));
    printer_->sentence(span.start, span.end, bytes(span.start, span.end));
    done_ = span.end;
  }

  // Passes the blanks after the last sentence on, which no sentence starts
  // with, so that a stream of blanks is not held. Returns the new done().
  uint64_t skip_blanks() {
    const std::string_view rest = bytes(done_, base_ + window_.size());
    size_t blanks = 0;
    while (blanks < rest.size() && is_blank(rest[blanks])) ++blanks;
    printer_->gap(rest.substr(0, blanks));
    done_ += blanks;
    return done_;
  }

 private:
  // A NUL between texts is passed on with them.
  static bool is_blank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\0';
  }
  std::string_view bytes(uint64_t from, uint64_t to) const {
    from = std::max(from, base_);  // never before the window, whatever the spans say
    to = std::max(to, from);
    return window_.substr(static_cast<size_t>(from - base_), static_cast<size_t>(to - from));
  }

  Printer* printer_;
  std::string_view window_;
  uint64_t base_ = 0;
  uint64_t done_ = 0;
};

// A regular file's bytes, mapped or read whole.
class WholeFile {
 public:
  bool load(int fd, uint64_t size) {
    size_ = static_cast<size_t>(size);
    if (size_ == 0) return true;
#if !defined(_WIN32)
    // Windows has no mmap; the file is read there instead.
    void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      mapped_ = mapped;
      return true;
    }
#endif
    copy_.resize(size_);
    size_t got = 0;
    while (got < size_) {
      const ssize_t n = read(fd, copy_.data() + got, size_ - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }
  // All of a stream, for --trace and --explain, which see one whole text.
  bool read_all(int fd) {
    char chunk[65536];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      copy_.append(chunk, static_cast<size_t>(n));
    }
  }
  ~WholeFile() {
#if !defined(_WIN32)
    if (mapped_ != nullptr) munmap(mapped_, size_);
#endif
  }
  std::string_view text() const {
    return mapped_ != nullptr ? std::string_view(static_cast<const char*>(mapped_), size_)
                              : std::string_view(copy_);
  }

 private:
  void* mapped_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};

struct Context {
  const Options& options;
  const segmenter::Language& language;
  segmenter::Segmenter& segmenter;
  Printer& printer;
};

// The trace counts in the segmenter's Windows-1252 text, from the start of
// the current scan; the handle's own map of its decoding leads back to the
// input, in the unit of --format=spans.
class MappedOffsets : public InputOffsets {
 public:
  MappedOffsets(const segtext_segmenter* segmenter, int32_t unit)
      : segmenter_(segmenter), unit_(unit), mapper_(&segmenter->map) {}

  int64_t input_offset(int32_t offset) override {
    const ::Segmenter* core = segmenter_->runner.handle();
    const int64_t at = (core->text_base - segmenter_->converted.data()) + offset;
    // The map is walked forward; an offset before the last one walks anew.
    if (at < last_) mapper_.reset();
    last_ = at;
    return segtext::in_unit(mapper_.end_of(at), unit_);
  }

 private:
  const segtext_segmenter* segmenter_;
  int32_t unit_;
  segtext::SpanMapper mapper_;
  int64_t last_ = 0;
};

// --explain's blocks for the refinement: each end it added and each end of
// the rules it took away, in text order, after the candidates of that text.
class RefinementExplainer : public segtext::RefineObserver {
 public:
  RefinementExplainer(const segtext_segmenter* segmenter, int32_t unit)
      : unit_(unit), mapper_(&segmenter->map) {}

  void refined(const char* text, size_t size, size_t base, std::span<const int64_t> faithful,
               std::span<const refine::StreamEnd> ends,
               std::span<const refine::StreamEnd> removed) override {
    const std::string_view view(text, size);
    mapper_.reset();
    size_t r = 0;
    for (const refine::StreamEnd& end : ends) {
      for (; r < removed.size() && removed[r].offset < end.offset; ++r)
        show(view, base, removed[r], true);
      // (An end at an empty line that the rules had too, after the blanks,
      // is theirs, and so is the end of the text.)
      const auto f = std::lower_bound(faithful.begin(), faithful.end(), end.offset);
      const bool theirs = (f != faithful.end() && blank_between(view, end.offset, *f)) ||
                          blank_between(view, end.offset, static_cast<int64_t>(size));
      if (end.reason != refine::Reason::rules && !theirs) show(view, base, end, false);
    }
    for (; r < removed.size(); ++r) show(view, base, removed[r], true);
  }

 private:
  void show(std::string_view text, size_t base, const refine::StreamEnd& end, bool removed) {
    const int64_t at =
        segtext::in_unit(mapper_.end_of(static_cast<int64_t>(base) + end.offset), unit_);
    explain_refinement(stderr, at, text, static_cast<size_t>(end.offset), end.reason, removed);
  }
  static bool blank_between(std::string_view text, int64_t from, int64_t to) {
    for (int64_t k = from; k < to && k < static_cast<int64_t>(text.size()); ++k)
      if (std::strchr(" \t\n\r\v\f\xA0", text[static_cast<size_t>(k)]) == nullptr) return false;
    return true;
  }

  int32_t unit_;
  segtext::SpanMapper mapper_;
};

// One whole text on a handle of its own whose core handle carries the trace.
void segment_traced(const Context& c, std::string_view text) {
  namespace detail = segmenter::detail;
  const segtext_options options = detail::c_options(c.options.segmenter, segmenter::Unit::bytes);
  segtext_error error = detail::no_error();
  segtext_segmenter* handle = nullptr;
  if (segtext_segmenter_create(c.language.get(), &options, &handle, &error) != SEGTEXT_OK)
    detail::raise(error);
  const struct Owner {
    segtext_segmenter* handle;
    ~Owner() { segtext_segmenter_destroy(handle); }
  } owner{handle};
  MappedOffsets offsets(handle, static_cast<int32_t>(c.options.unit));
  Explainer explainer(c.options.trace, c.options.explain, stderr);
  segmenter_set_trace(handle->runner.handle(), explainer.sink(&offsets));
  RefinementExplainer refinements(handle, static_cast<int32_t>(c.options.unit));
  if (c.options.explain) handle->refine_observer = &refinements;
  SpanSink sink(&c.printer);
  sink.set_window(text, 0);
  detail::Relay<SpanSink> relay{&sink, nullptr};
  const int32_t status = segtext_segment(handle, text.data(), text.size(),
                                         &detail::Relay<SpanSink>::call, &relay, &error);
  std::fflush(stderr);
  relay.finish(status, error);
}

void segment_whole(const Context& c, std::string_view text) {
  if (c.options.trace || c.options.explain) return segment_traced(c, text);
  SpanSink sink(&c.printer);
  sink.set_window(text, 0);
  int jobs = c.options.jobs;
  if (jobs < 0) jobs = text.size() >= parallel_size ? 0 : 1;
  if (jobs == 1) {
    c.segmenter.for_each(text, sink);
  } else {
    c.segmenter.for_each_parallel(text, static_cast<unsigned>(jobs), sink);
  }
}

// Returns false when the input could not be read (errno says why).
bool segment_stream(const Context& c, int fd) {
  segmenter::Stream stream(c.language, c.options.segmenter);
  SpanSink sink(&c.printer);
  std::string held;  // the input from the end of the last sentence on
  uint64_t held_base = 0;
  std::vector<char> chunk(65536);
  for (;;) {
    // read() returns what a pipe holds, so sentences go out while the
    // writer pauses.
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    const std::string_view piece(chunk.data(), static_cast<size_t>(got));
    held.append(piece);
    sink.set_window(held, held_base);
    if (got > 0) {
      stream.feed(piece, sink);
    } else {
      stream.finish(sink);
    }
    const uint64_t done = sink.skip_blanks();
    held.erase(0, static_cast<size_t>(done - held_base));
    held_base = done;
    c.printer.flush();
    if (got == 0) return true;
  }
}

// Segments one file. Returns exit_ok or exit_input (a message said why);
// throws WriteError.
int segment_file(const std::string& path, const Context& c) {
  const bool from_stdin = path == "-";
  const char* name = from_stdin ? "standard input" : path.c_str();
  const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), read_flags);
  if (fd < 0) {
    std::fprintf(stderr, "segment: cannot open '%s': %s\n", path.c_str(), std::strerror(errno));
    return exit_input;
  }
  int status = exit_ok;
  try {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      std::fprintf(stderr, "segment: '%s': is a directory\n", name);
      status = exit_input;
    } else if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      WholeFile file;
      if (!file.load(fd, static_cast<uint64_t>(info.st_size))) {
        std::fprintf(stderr, "segment: cannot read '%s': %s\n", name, std::strerror(errno));
        status = exit_input;
      } else {
        segment_whole(c, file.text());
      }
    } else if (c.options.trace || c.options.explain) {
      WholeFile input;
      if (!input.read_all(fd)) {
        std::fprintf(stderr, "segment: cannot read '%s': %s\n", name, std::strerror(errno));
        status = exit_input;
      } else {
        segment_traced(c, input.text());
      }
    } else if (!segment_stream(c, fd)) {
      std::fprintf(stderr, "segment: cannot read '%s': %s\n", name, std::strerror(errno));
      status = exit_input;
    }
  } catch (const segmenter::InvalidText& error) {
    std::fprintf(stderr,
                 "segment: '%s': invalid UTF-8 at byte %zu (see --encoding and --invalid)\n", name,
                 error.offset());
    status = exit_input;
  } catch (...) {
    if (!from_stdin) close(fd);
    throw;
  }
  if (!from_stdin) close(fd);
  c.printer.flush();
  return status;
}

// A closed pipe ends the program as it ends the other tools of a pipeline:
// by the signal, without a message, even when the signal was ignored.
[[noreturn]] void die_of_broken_pipe() {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
#endif
  std::_Exit(exit_output);
}

}  // namespace

int main(int argc, char** argv) {
  use_binary_stdio();
  Options options;
  const int usage_status = parse_options(argc, argv, &options);
  if (usage_status >= 0) return usage_status;
  if ((options.trace || options.explain) && !has_trace_hooks()) return run_traced_twin(argv);

  try {
    const segmenter::Language language(
        options.segmenter.language,
        {.abbreviations = options.abbreviations, .words = options.words});
    segmenter::Segmenter segmenter(language, options.segmenter);
    Printer printer(options);
    const Context context{options, language, segmenter, printer};
    int status = exit_ok;
    for (const std::string& path : options.files) {
      printer.begin_file(path, options.files.size() > 1);
      const int file_status = segment_file(path, context);
      if (file_status != exit_ok) status = file_status;
    }
    return status;
  } catch (const WriteError& error) {
    if (error.error() == EPIPE) die_of_broken_pipe();
    std::fprintf(stderr, "segment: write error: %s\n", std::strerror(error.error()));
    return exit_output;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "segment: out of memory\n");
    return exit_memory;
  } catch (const segmenter::Error& error) {
    std::fprintf(stderr, "segment: %s\n", error.what());
    return exit_input;
  }
}
