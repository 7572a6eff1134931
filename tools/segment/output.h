// The output formats of segment, written to standard output.
#ifndef SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_
#define SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_

#include <string>
#include <string_view>

#include "tools/segment/options.h"
#include "tools/segment/stream.h"

namespace segment_tool {

class Printer : public SentenceSink {
 public:
  explicit Printer(const Options& options) : options_(options) {}

  // The file whose sentences follow; its name is printed when `labelled`.
  void begin_file(const std::string& name, bool labelled);

  void sentence(segmenter::Position start, segmenter::Position end,
                std::string_view input_bytes) override;
  void reported_end(segmenter::Position end) override;
  void stretch_done() override;

  // False once a write failed; the reason is in errno.
  bool ok() const { return ok_; }

 private:
  size_t in_units(const segmenter::Position& position) const;
  void append_label();

  const Options& options_;
  std::string file_;
  bool labelled_ = false;
  std::string out_;
  bool ok_ = true;
};

}  // namespace segment_tool

#endif  // SEGMENTER_TOOLS_SEGMENT_OUTPUT_H_
