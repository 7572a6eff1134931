// Replaces the C allocator of a whole test program, and so of every shared
// library it loads (the shipped segmenter, our tokenizer and morphology), with
// one that counts requests and live blocks and can fail the n-th request.
// Only calls made on a thread while it is "watched" count or fail, so that
// GoogleTest and the test's own containers stay out of the figures.
//
// glibc lets a program define malloc, calloc, realloc and free. These pass
// each request on to the allocator behind them (the C library's, or a
// sanitizer runtime's, which still sees every block), and are compiled
// without instrumentation because they run before such a runtime is ready.
// The C++ operators new and delete go through them too.
#ifndef SEGMENTER_TESTS_SUPPORT_C_ALLOC_C_ALLOC_H_
#define SEGMENTER_TESTS_SUPPORT_C_ALLOC_C_ALLOC_H_

namespace c_alloc {

struct Figures {
  int requests = 0;  // malloc, calloc and realloc calls
  long live = 0;     // blocks obtained and not yet freed
};

// While it lives, the calling thread's requests count, and the n-th of them
// (1: the first; 0: none) fails with a null result.
class Watch {
 public:
  explicit Watch(int fail_at = 0);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  Figures figures() const;
  // Stops failing; later requests still count.
  void stop_failing();
};

}  // namespace c_alloc

#endif  // SEGMENTER_TESTS_SUPPORT_C_ALLOC_C_ALLOC_H_
