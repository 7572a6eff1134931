// Recovery from fatal scanner errors. The unwinding is a C++ exception that
// only guarded_call catches: destructors on the way run, and nothing of it
// reaches the C interface.
#include <cstdio>
#include <cstdlib>

#include "api/segmenter_record.h"
#include "scanner/messages.h"
#include "scanner/scanner.h"

namespace {
struct ScannerFatalError {};

void run_scan(Segmenter* segmenter, void* result) {
  *static_cast<int32_t*>(result) = yy_run(segmenter->scanner, segmenter);
}
}  // namespace

int32_t guarded_call(Segmenter* segmenter,
                     void (*body)(Segmenter* segmenter, void* context),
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
  // A first scan that failed while creating the buffer or its stack left
  // the scanner marked as set up but without a buffer; the next scan must
  // run the set-up again instead of matching in a buffer that is not there.
  Scanner* scanner = segmenter->scanner;
  if (current_buffer(scanner) == nullptr) scanner->initialised = 0;
  return fatal;
}

void scanner_fatal_error(const char* message, Scanner* scanner) {
  std::fprintf(stderr, fatal_message_format, message);
  std::fflush(stderr);
  const auto* segmenter =
      scanner != nullptr ? static_cast<const Segmenter*>(scanner_get_extra(scanner)) : nullptr;
  // Every fatal error is raised inside a scan; one outside any recovery point
  // would be a fault of the library itself.
  if (segmenter == nullptr || segmenter->recovery_point.armed == 0) std::abort();
  throw ScannerFatalError{};
}
