// A set of bytes as a table, made at compile time from its NUL-terminated
// string (or at run time from one that a caller passes), for the loops that
// test every byte of a text; NUL is no member, as for in_set.
#ifndef SEGMENTER_VERIFY_BYTE_SET_H_
#define SEGMENTER_VERIFY_BYTE_SET_H_

class ByteSet {
 public:
  constexpr explicit ByteSet(const char* set) {
    for (; *set != '\0'; ++set) member_[static_cast<unsigned char>(*set)] = true;
  }
  constexpr bool has(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  bool member_[256] = {};
};

inline bool in_set(char c, const ByteSet& set) { return set.has(c); }

#endif  // SEGMENTER_VERIFY_BYTE_SET_H_
