// The output formats of segment, written to standard output.
#ifndef SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_
#define SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/segment/options.h"

namespace segment_tool {

// Standard output could not be written; errno says why.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(int error) : std::runtime_error("write error"), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

class Printer {
 public:
  explicit Printer(const Options& options) : options_(options) {}

  // The file whose sentences follow; its name is printed when `labelled`.
  void begin_file(const std::string& name, bool labelled);

  // Bytes of the file between two sentences (or before the first), in
  // order. Throws nothing.
  void gap(std::string_view bytes);
  // One sentence, [start, end) in bytes of the file, with its bytes; every
  // byte before it went to gap() or sentence(). Throws WriteError.
  void sentence(uint64_t start, uint64_t end, std::string_view text);

  // Writes what is buffered. Throws WriteError.
  void flush();

 private:
  // Counts `bytes` into the unit offsets of the file.
  void count(std::string_view bytes);
  // A sentence with its white space folded, in the output's encoding.
  void append_folded(std::string_view text);
  void append_label();
  void append_number(uint64_t value);

  const Options& options_;
  std::string file_;
  bool labelled_ = false;
  uint64_t units_ = 0;    // in the file's unit, up to the last byte counted
  bool in_text_ = false;  // a sentence of the current text was printed
  std::string out_;
};

}  // namespace segment_tool

#endif  // SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_
