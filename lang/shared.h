// Read-only data that several handles hold at once (word lists, a user's
// abbreviations): counted with an atomic, so that handles on different
// threads take and drop it without a lock, and freed by the last holder,
// whichever handle that is. Nothing writes the data once a second holder
// can see it: a handle that wants other words makes new data of its own.
#ifndef SEGMENTER_LANG_SHARED_H_
#define SEGMENTER_LANG_SHARED_H_

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

namespace lang {

template <class T>
class Shared {
 public:
  // New data with the result as its one holder; throws std::bad_alloc
  // like new.
  template <class... Args>
  static Shared make(Args&&... args) {
    Shared made;
    made.box_ = new Box{{1}, T(std::forward<Args>(args)...)};
    return made;
  }
  Shared() = default;
  Shared(const Shared& other) noexcept : box_(other.box_) { take(); }
  Shared(Shared&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  ~Shared() { drop(); }

  explicit operator bool() const { return box_ != nullptr; }
  const T* get() const { return box_ != nullptr ? &box_->value : nullptr; }
  const T& operator*() const { return box_->value; }
  const T* operator->() const { return &box_->value; }
  // The data for filling in, while this is still its only holder: between
  // make() and the first copy.
  T& edit() { return box_->value; }

 private:
  struct Box {
    std::atomic<size_t> holders;
    T value;
  };
  void take() const {
    // A new holder comes from an existing one, which keeps the data alive:
    // the count needs no ordering.
    if (box_ != nullptr) box_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void drop() {
    // The last holder must see every other holder's reads finished before
    // it frees the data.
    if (box_ != nullptr && box_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
    box_ = nullptr;
  }
  Box* box_ = nullptr;
};

}  // namespace lang

#endif  // SEGMENTER_LANG_SHARED_H_
