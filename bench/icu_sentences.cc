// ICU's sentence iterator as a whole program, for bench/compare_doors.py to
// time beside segment: reads a UTF-8 file and prints each boundary, over the
// UTF-8 bytes (UText) or, with --utf16, over the text converted to UTF-16.
//   seg_icu_sentences [--utf16] [--language=de] FILE
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tools/common/read_input.h"

int main(int argc, char** argv) {
  bool utf16 = false;
  bool german = false;
  const char* path = nullptr;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--utf16") == 0) {
      utf16 = true;
    } else if (std::strcmp(argv[k], "--language=de") == 0) {
      german = true;
    } else {
      path = argv[k];
    }
  }
  std::string text;
  if (!read_input("seg_icu_sentences", path, &text)) return 1;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createSentenceInstance(
      german ? icu::Locale::getGermany() : icu::Locale::getUS(), status));
  if (U_FAILURE(status)) return 1;
  icu::UnicodeString unicode;
  UText* utext = nullptr;
  if (utf16) {
    unicode = icu::UnicodeString::fromUTF8(text);
    iterator->setText(unicode);
  } else {
    utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
  }
  if (U_FAILURE(status)) return 1;
  std::string out;
  char digits[24];
  for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
    out.append(digits, std::to_chars(digits, digits + sizeof digits, at).ptr);
    out += '\n';
    if (out.size() >= 65536) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (utext != nullptr) utext_close(utext);
  return 0;
}
