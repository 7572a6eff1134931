// Runs a text through the shipped segmenter, with our tokenizer and
// morphology, and then through the refinement layer, and gives the
// sentences back as readable strings.
#ifndef SEGMENTER_TESTS_REFINE_REFINE_FIXTURE_H_
#define SEGMENTER_TESTS_REFINE_REFINE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/word_file.h"
#include "refine/refine.h"
#include "refine/stream.h"
#include "tools/common/host_session.h"

namespace refine_test {

inline bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The sentences between the ends, without their outer blanks, apart by " | ".
inline std::string joined(const std::string& text, const std::vector<int32_t>& ends) {
  std::string out;
  size_t from = 0;
  auto add = [&](size_t to) {
    size_t start = from, end = to;
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    if (end > start) {
      if (!out.empty()) out += " | ";
      std::string sentence = text.substr(start, end - start);
      for (char& c : sentence)
        if (c == '\n') c = '/';
      out += sentence;
    }
    from = to;
  };
  for (const int32_t end : ends)
    if (static_cast<size_t>(end) > from) add(static_cast<size_t>(end));
  if (from < text.size()) add(text.size());
  return out;
}

// Windows-1252 of UTF-8 test text, which must have it.
inline std::string cp1252(const std::string& utf8) {
  std::string out;
  if (!lang::utf8_to_cp1252(utf8, &out)) out = "(no Windows-1252)";
  return out;
}

// The ends of a whole text in the form a stream gives them.
inline std::vector<refine::StreamEnd> stream_ends(const refine::Result& result) {
  std::vector<refine::StreamEnd> out;
  for (const refine::End& end : result.ends) out.push_back({end.offset, end.reason});
  return out;
}

// Hands `stream` the bytes of `text` that came up to `at` (from its start()
// on) and the faithful ends up to `at` that it has not had yet (`*given` of
// the sorted `faithful` so far), settled up to `at`; complete at the end.
inline void feed(refine::Stream& stream, std::string_view text,
                 const std::vector<int32_t>& faithful, size_t* given, int64_t at,
                 std::vector<refine::StreamEnd>* out) {
  std::vector<int64_t> ends;
  while (*given < faithful.size() && faithful[*given] <= at) ends.push_back(faithful[(*given)++]);
  const int64_t base = stream.start();
  stream.advance(text.substr(static_cast<size_t>(base), static_cast<size_t>(at - base)), base, ends,
                 at, at == static_cast<int64_t>(text.size()), out);
}

// The layer over the shipped segmenter. Texts are UTF-8 here and go to both
// as Windows-1252; sentences() and faithful_sentences() give Windows-1252.
class Layer {
 public:
  explicit Layer(int32_t language)
      : session_(language, 0), refiner_(language, session_.tokenizer(), session_.morph()) {}

  std::vector<int32_t> faithful(const std::string& text) { return session_.segment(text); }
  refine::Result result(const std::string& text, refine::LineBreaks policy) {
    refine::Result result;
    refiner_.refine(text, faithful(text), policy, true, &result);
    return result;
  }
  std::vector<int32_t> ends(const std::string& text, refine::LineBreaks policy) {
    std::vector<int32_t> out;
    for (const refine::End& end : result(text, policy).ends) out.push_back(end.offset);
    return out;
  }
  std::string sentences(const std::string& utf8,
                        refine::LineBreaks policy = refine::LineBreaks::automatic) {
    const std::string text = cp1252(utf8);
    return joined(text, ends(text, policy));
  }
  std::string faithful_sentences(const std::string& utf8) {
    const std::string text = cp1252(utf8);
    return joined(text, faithful(text));
  }
  const refine::Refiner& refiner() const { return refiner_; }

 private:
  HostSession session_;
  refine::Refiner refiner_;
};

}  // namespace refine_test

#endif  // SEGMENTER_TESTS_REFINE_REFINE_FIXTURE_H_
