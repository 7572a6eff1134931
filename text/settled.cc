#include "text/settled.h"

#include <cstddef>
#include <vector>

namespace segtext {
namespace {

// The ends of one scan, each with whether it was settled when reported.
struct ScanReports {
  ListRun run;
  int64_t held_end = 0;
  bool all_settled = true;
  bool any_settled = false;
  bool failed = false;
  // The settled ends, handed on once the scan has gone well: a tokenizer
  // that ran out of memory in it may have hidden an end before them.
  std::vector<int64_t> settled;
};

void on_list_end(ListRun* run, int64_t end) {
  // The list is the first member of ScanReports' ListRun, which is its first.
  auto* scan = reinterpret_cast<ScanReports*>(run);
  const Fragment* cursor = scan->run.list.cursor;
  // The cursor leaves the last fragment, the NUL, once it has been served.
  const bool settled = cursor != nullptr && end < scan->held_end;
  if (!settled) scan->all_settled = false;
  if (!scan->all_settled) return;  // ends after an unsettled one wait
  scan->any_settled = true;
  try {
    scan->settled.push_back(end);
  } catch (...) {
    scan->failed = true;
  }
}

}  // namespace

SettledRun run_settled(CoreRunner& runner, const char* text, size_t n, size_t from,
                       EndSink& sink) noexcept {
  SettledRun result{0, from};
  size_t at = from;
  while (at < n) {
    // Two fragments: the text, and the NUL after it alone.
    Fragment body{}, last{};
    body.start = 0;
    body.end = static_cast<int32_t>(n - at);
    last.start = body.end;
    last.end = body.end + 1;
    body.next = &last;
    ScanReports scan;
    static_assert(offsetof(ScanReports, run) == 0);
    scan.run.list.text = text + at;
    scan.run.list.first = &body;
    scan.run.list.cursor = nullptr;
    scan.run.on_end = on_list_end;
    scan.held_end = static_cast<int64_t>(n - at);
    const int32_t consumed = runner.scan_list(scan.run);
    if (consumed < 0 || (consumed == 0 && text[at] != '\0') || scan.failed) {
      result.status = SEGTEXT_NO_MEMORY;
      return result;
    }
    for (const int64_t end : scan.settled) {
      if (!sink.take(static_cast<int64_t>(at) + end)) {
        result.status = SEGTEXT_STOPPED;
        return result;
      }
    }
    if (scan.any_settled) result.restart = at;
    // A scan that read to the end, or whose ends are not all settled, is
    // the last one that says anything.
    if (scan.run.list.cursor == nullptr || !scan.all_settled) return result;
    size_t next = at;
    struct Ignore : CoreObserver {
      void sentence_end(int64_t) override {}
      void scan_start(int64_t) override {}
    } ignore;
    if (runner.run(text, n, at, at + 1, ignore, &next) != SEGTEXT_OK) {
      result.status = SEGTEXT_NO_MEMORY;
      return result;
    }
    if (next <= at) return result;
    at = next;
  }
  return result;
}

}  // namespace segtext
