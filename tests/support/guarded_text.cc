/*
 * Maps one run of pages, forbids access to the first and the last, and copies the text against one
 * of them. The helpers hide the two platforms' calls; a failure in them aborts, so a test cannot
 * run unguarded.
 */
#include "tests/support/guarded_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>

// The platforms' ways to map pages and make some of them inaccessible.
namespace {

#if defined(_WIN32)

size_t page_size() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* map_pages(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

bool forbid_access(void* page, size_t size) {
  DWORD previous = 0;
  return VirtualProtect(page, size, PAGE_NOACCESS, &previous) != 0;
}

// MEM_RELEASE demands a size of 0 and the base address of the mapping.
void unmap_pages(void* mapping, size_t) { VirtualFree(mapping, 0, MEM_RELEASE); }

#else

size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void* map_pages(size_t size) {
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapping == MAP_FAILED ? nullptr : mapping;
}

bool forbid_access(void* page, size_t size) { return mprotect(page, size, PROT_NONE) == 0; }

void unmap_pages(void* mapping, size_t size) { munmap(mapping, size); }

#endif

}  // namespace

GuardedText::GuardedText(std::string_view bytes, Against against) {
  const size_t page = page_size();
  // Rounds up to whole pages and adds one: with 4096-byte pages, 5000 bytes give 8192 + 4096 =
  // 12288, and an empty text still gets a page.
  const size_t readable = (bytes.size() + page - 1) / page * page + page;
  mapping_size_ = page + readable + page;
  mapping_ = map_pages(mapping_size_);
  if (mapping_ == nullptr) std::abort();
  char* const first_guard = static_cast<char*>(mapping_);
  char* const last_guard = first_guard + page + readable;
  if (!forbid_access(first_guard, page) || !forbid_access(last_guard, page)) std::abort();
  // At the end, the last byte is directly before the guard, so data_ may have no alignment.
  data_ = against == Against::end ? last_guard - bytes.size() : first_guard + page;
  std::memcpy(data_, bytes.data(), bytes.size());
}

GuardedText::~GuardedText() { unmap_pages(mapping_, mapping_size_); }
