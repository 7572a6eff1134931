#include "tests/support/guarded_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

GuardedText::GuardedText(std::string_view bytes, Against against) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t readable = (bytes.size() + page - 1) / page * page + page;
  mapping_size_ = page + readable + page;
  mapping_ = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) std::abort();
  char* const first_guard = static_cast<char*>(mapping_);
  char* const last_guard = first_guard + page + readable;
  if (mprotect(first_guard, page, PROT_NONE) != 0 || mprotect(last_guard, page, PROT_NONE) != 0)
    std::abort();
  data_ = against == Against::end ? last_guard - bytes.size() : first_guard + page;
  std::memcpy(data_, bytes.data(), bytes.size());
}

GuardedText::~GuardedText() { munmap(mapping_, mapping_size_); }
