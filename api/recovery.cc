// Recovery from fatal scanner errors. The unwinding is a C++ exception that
// only guarded_call catches: destructors on the way run, and nothing of it
// reaches the C interface.
#include "api/internals.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"

namespace {
struct ScannerFatalError {};

void run_scan(Segmenter* segmenter, void* result) {
  *static_cast<int32_t*>(result) = yy_run(segmenter->scanner, segmenter);
}

// The handle's fatal-error handler: unwinds to the armed recovery point, and
// outside one returns, so that the scanner aborts.
void unwind_to_recovery_point(void* owner) {
  const auto* segmenter = static_cast<const Segmenter*>(owner);
  if (segmenter == nullptr || segmenter->recovery_point.armed == 0) return;
  throw ScannerFatalError{};
}
}  // namespace

void adopt_scanner(Segmenter* segmenter, Scanner* scanner) {
  scanner_set_extra(segmenter, scanner);
  scanner_set_fatal_handler(unwind_to_recovery_point, scanner);
}

int32_t guarded_call(Segmenter* segmenter, void (*body)(Segmenter* segmenter, void* context),
                     void* context) {
  const int32_t was_armed = segmenter->recovery_point.armed;
  segmenter->recovery_point.armed = 1;
  int32_t result = 0;
  try {
    body(segmenter, context);
  } catch (const ScannerFatalError&) {
    result = 99;
  }
  segmenter->recovery_point.armed = was_armed;
  return result;
}

// The frames between here and scanner_fatal_error (yy_run, the actions, the
// refill, the readers) hold no object with a destructor, so nothing is
// left half-done when the error unwinds through them.
int32_t guarded_scan(Segmenter* segmenter) {
  int32_t result = 0;
  const int32_t fatal = guarded_call(segmenter, run_scan, &result);
  if (fatal == 0) return result;
  scanner_recover(segmenter->scanner);
  return fatal;
}
