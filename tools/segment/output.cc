#include "tools/segment/output.h"

#include <cstdio>

namespace segment_tool {
namespace {

using segmenter::Encoding;
namespace text = segmenter::text;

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
      each(text::cp1252_code_point(static_cast<unsigned char>(bytes[at++])));
      continue;
    }
    const text::Decoded d = text::decode_utf8(bytes.substr(at));
    each(d.code_point);
    at += d.length;
  }
}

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
      if (c < 0x100 || text::cp1252_byte(c) >= 0) return false;
      const segmenter::unicode::Kind kind = text::kind_of(c);
      return kind == segmenter::unicode::Kind::space || kind == segmenter::unicode::Kind::line ||
             kind == segmenter::unicode::Kind::paragraph;
  }
}

void append_in(std::string* out, char32_t c, Encoding encoding) {
  if (encoding == Encoding::utf8) {
    text::append_utf8(out, c);
  } else {
    const int byte = text::cp1252_byte(c);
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
          text::append_utf8(out, c);
        }
    }
  });
  out->push_back('"');
}

}  // namespace

void Printer::begin_file(const std::string& name, bool labelled) {
  file_ = name;
  labelled_ = labelled;
}

size_t Printer::in_units(const segmenter::Position& position) const {
  return options_.unit == segmenter::Unit::bytes ? position.byte : position.character;
}

void Printer::append_label() {
  if (!labelled_) return;
  out_ += file_;
  out_ += ':';
}

void Printer::sentence(segmenter::Position start, segmenter::Position end,
                       std::string_view input_bytes) {
  const Encoding encoding = options_.segmenter.encoding;
  switch (options_.format) {
    case Format::lines: {
      // White space runs become one space, so hard-wrapped text reads as it
      // was meant; the span is trimmed already.
      bool space = false;
      for_each_character(input_bytes, encoding, [&](char32_t c) {
        if (is_space(c)) {
          space = true;
          return;
        }
        if (space) out_.push_back(' ');
        space = false;
        append_in(&out_, c, options_.output_encoding);
      });
      out_.push_back('\n');
      break;
    }
    case Format::spans:
      append_label();
      out_ += std::to_string(in_units(start));
      out_ += ' ';
      out_ += std::to_string(in_units(end));
      out_ += '\n';
      break;
    case Format::jsonl:
      out_ += '{';
      if (labelled_) {
        out_ += "\"file\":";
        append_json_string(&out_, file_, Encoding::utf8);
        out_ += ',';
      }
      out_ += "\"start\":" + std::to_string(in_units(start));
      out_ += ",\"end\":" + std::to_string(in_units(end));
      out_ += ",\"text\":";
      append_json_string(&out_, input_bytes, encoding);
      out_ += "}\n";
      break;
    case Format::offsets:
      break;
  }
}

void Printer::reported_end(segmenter::Position end) {
  append_label();
  out_ += std::to_string(in_units(end));
  out_ += '\n';
}

void Printer::stretch_done() {
  if (!ok_) return;
  if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), stdout) != out_.size()) ok_ = false;
  out_.clear();
  if (std::fflush(stdout) != 0) ok_ = false;
}

}  // namespace segment_tool
