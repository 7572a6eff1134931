// Forced into every source of the WebAssembly build. Debian's emscripten
// (3.1.6) ships a C++ library that predates std::atomic_ref; this one does
// the same with the compiler's atomic builtins.
#ifndef SEGMENTER_JS_COMPAT_H_
#define SEGMENTER_JS_COMPAT_H_
#if defined(__cplusplus)
#include <atomic>
#if !defined(__cpp_lib_atomic_ref)
namespace std {
// Wraps a plain object for atomic access by keeping its address, so the object must outlive the
// wrapper; defined only where the library lacks its own.
template <typename T>
class atomic_ref {
 public:
  explicit atomic_ref(T& object) noexcept : object_(&object) {}
  T load(memory_order order = memory_order_seq_cst) const noexcept {
    // The order must not be release or acq_rel, which a load cannot have.
    return __atomic_load_n(object_, static_cast<int>(order));
  }
  void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
    __atomic_store_n(object_, value, static_cast<int>(order));
  }
  T exchange(T value, memory_order order = memory_order_seq_cst) const noexcept {
    return __atomic_exchange_n(object_, value, static_cast<int>(order));
  }
  T fetch_add(T value, memory_order order = memory_order_seq_cst) const noexcept {
    // Returns the value from before the addition: 5 with 3 added returns 5 and leaves 8.
    return __atomic_fetch_add(object_, value, static_cast<int>(order));
  }
  bool compare_exchange_weak(T& expected, T desired,
                             memory_order order = memory_order_seq_cst) const noexcept {
    // May fail even when the values match, so callers loop; a failure puts the current value into
    // `expected`, read with relaxed order whatever `order` says.
    return __atomic_compare_exchange_n(object_, &expected, desired, true, static_cast<int>(order),
                                       static_cast<int>(memory_order_relaxed));
  }
  bool compare_exchange_strong(T& expected, T desired,
                               memory_order order = memory_order_seq_cst) const noexcept {
    // Fails only on a real difference.
    return __atomic_compare_exchange_n(object_, &expected, desired, false, static_cast<int>(order),
                                       static_cast<int>(memory_order_relaxed));
  }
  operator T() const noexcept { return load(); }

 private:
  // Const methods can still write through this pointer.
  T* object_;
};
}  // namespace std
#endif
#endif
#endif
