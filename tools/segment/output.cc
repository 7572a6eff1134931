#include "tools/segment/output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "segmenter/text.hpp"
#include "tools/common/cp1252.h"
#include "tools/common/white_space.h"

namespace segment_tool {
namespace {

using segmenter::Encoding;
using segmenter::text::append_utf8;
using segmenter::text::decode_utf8;
using segmenter::text::Decoded;

// Calls `each(code_point)` for every character of `bytes`; invalid UTF-8
// (only there with --invalid=replace) reads as U+FFFD.
template <typename Each>
void for_each_character(std::string_view bytes, Encoding encoding, Each each) {
  for (size_t at = 0; at < bytes.size();) {
    // ASCII, most of a text, is itself in both encodings.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      each(static_cast<char32_t>(bytes[at++]));
      continue;
    }
    if (encoding == Encoding::cp1252) {
      each(cp1252_code_point(static_cast<unsigned char>(bytes[at++])));
      continue;
    }
    const Decoded d = decode_utf8(bytes.substr(at));
    each(d.code_point);
    at += d.length;
  }
}

// White space that the lines format folds: the blanks of the code page and
// the spaces and separators of Unicode that it lacks (its no-break space
// stays, as the segmenter keeps it inside sentences).
bool is_space(char32_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
      return true;
    default:
      return is_wide_space(c);
  }
}

void append_in(std::string* out, char32_t c, Encoding encoding) {
  if (encoding == Encoding::utf8) {
    append_utf8(out, c);
  } else {
    const int byte = cp1252_byte(c);
    out->push_back(byte >= 0 ? static_cast<char>(byte) : '?');
  }
}

void append_json_string(std::string* out, std::string_view bytes, Encoding encoding) {
  out->push_back('"');
  for_each_character(bytes, encoding, [out](char32_t c) {
    switch (c) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        // Line and paragraph separators are escaped too: line-based readers
        // of JSON lines may take them for line ends.
        if (c < 0x20 || c == 0x2028 || c == 0x2029) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          *out += escape;
        } else {
          append_utf8(out, c);
        }
    }
  });
  out->push_back('"');
}

// Output is written in pieces of about this size.
constexpr size_t flush_size = size_t{1} << 16;

}  // namespace

void Printer::begin_file(const std::string& name, bool labelled) {
  file_ = name;
  labelled_ = labelled;
  units_ = 0;
  in_text_ = false;
}

void Printer::count(std::string_view bytes) {
  const Encoding encoding = options_.segmenter.encoding;
  if (options_.unit == segmenter::Unit::bytes) return;
  if (encoding == Encoding::cp1252) {
    units_ += bytes.size();
    return;
  }
  const bool utf16 = options_.unit == segmenter::Unit::utf16;
  if (options_.segmenter.invalid == segmenter::InvalidUtf8::error) {
    // Valid UTF-8 (the library delivers no sentence past a fault): a
    // character is a byte that continues none, and four bytes make two
    // UTF-16 units.
    for (const char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      units_ += (b & 0xC0) != 0x80;
      if (utf16) units_ += b >= 0xF0;
    }
    return;
  }
  for_each_character(bytes, encoding, [&](char32_t c) { units_ += utf16 && c >= 0x10000 ? 2 : 1; });
}

void Printer::append_folded(std::string_view text) {
  // White space runs become one space, so hard-wrapped text reads as it was
  // meant; the span is trimmed already.
  bool space = false;
  if (options_.segmenter.encoding == Encoding::utf8 && options_.output_encoding == Encoding::utf8 &&
      options_.segmenter.invalid == segmenter::InvalidUtf8::error) {
    // Valid UTF-8 in and out: every character but a space goes over as it
    // is, and the folded text is never longer than the sentence.
    const size_t base = out_.size();
    out_.resize(base + text.size());
    char* to = out_.data() + base;
    for (size_t at = 0; at < text.size();) {
      const auto byte = static_cast<unsigned char>(text[at]);
      size_t length = 1;
      bool blank;
      if (byte < 0x80) {
        blank = byte == ' ' || (byte >= '\t' && byte <= '\r');
      } else {
        const Decoded d = decode_utf8(text.substr(at));
        length = d.length;
        blank = is_space(d.code_point);
      }
      if (blank) {
        space = true;
      } else {
        if (space) *to++ = ' ';
        space = false;
        std::memcpy(to, text.data() + at, length);
        to += length;
      }
      at += length;
    }
    out_.resize(static_cast<size_t>(to - out_.data()));
    return;
  }
  for_each_character(text, options_.segmenter.encoding, [&](char32_t c) {
    if (is_space(c)) {
      space = true;
      return;
    }
    if (space) out_.push_back(' ');
    space = false;
    append_in(&out_, c, options_.output_encoding);
  });
}

void Printer::append_label() {
  if (!labelled_) return;
  out_ += file_;
  out_ += ':';
}

void Printer::append_number(uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void Printer::gap(std::string_view bytes) {
  // Only the offsets format asks where a text starts.
  if (options_.format == Format::offsets && bytes.find('\0') != std::string_view::npos)
    in_text_ = false;
  if (options_.format != Format::lines) count(bytes);
}

void Printer::sentence(uint64_t start, uint64_t end, std::string_view text) {
  const Encoding encoding = options_.segmenter.encoding;
  if (options_.unit != segmenter::Unit::bytes && options_.format != Format::lines) {
    start = units_;
    count(text);
    end = units_;
  }
  switch (options_.format) {
    case Format::lines:
      append_folded(text);
      out_.push_back('\n');
      break;
    case Format::spans: {
      append_label();
      // One append a line: this is most of what a large file costs the
      // calling thread.
      char line[48];
      char* at = std::to_chars(line, line + 21, start).ptr;
      *at++ = ' ';
      at = std::to_chars(at, at + 21, end).ptr;
      *at++ = '\n';
      out_.append(line, at);
      break;
    }
    case Format::jsonl:
      out_ += '{';
      if (labelled_) {
        out_ += "\"file\":";
        append_json_string(&out_, file_, Encoding::utf8);
        out_ += ',';
      }
      out_ += "\"start\":";
      append_number(start);
      out_ += ",\"end\":";
      append_number(end);
      out_ += ",\"text\":";
      append_json_string(&out_, text, encoding);
      out_ += "}\n";
      break;
    case Format::offsets:
      // Where one sentence ends and the next begins: not before the first
      // sentence of a text (a NUL starts a new one).
      if (in_text_) {
        append_label();
        append_number(start);
        out_ += '\n';
      }
      break;
  }
  in_text_ = true;
  if (out_.size() >= flush_size) flush();
}

void Printer::flush() {
  size_t done = 0;
  while (done < out_.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, out_.data() + done, out_.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      out_.clear();
      throw WriteError(errno);
    }
    done += static_cast<size_t>(wrote);
  }
  out_.clear();
}

}  // namespace segment_tool
