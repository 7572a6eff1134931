// The Windows-1252 code page: the character of each byte and the byte of
// each character it has, for the public headers. They stand alone where they
// are installed, so this is a copy of lang/cp1252.h, which the libraries and
// tools use; a test holds the two together.
#ifndef SEGMENTER_CP1252_HPP_
#define SEGMENTER_CP1252_HPP_

namespace segmenter::text {

// The characters of Windows-1252's bytes 0x80-0x9F (the rest of the code
// page is Latin-1). The five bytes the code page leaves unassigned keep their
// C1 control code points.
inline constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code point of a Windows-1252 byte.
inline constexpr char32_t cp1252_code_point(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte;
}

// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
inline constexpr int cp1252_byte(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
    return static_cast<int>(code_point);
  for (int k = 0; k < 32; ++k)
    if (cp1252_high[k] == code_point) return 0x80 + k;
  return -1;
}

}  // namespace segmenter::text

#endif  // SEGMENTER_CP1252_HPP_
