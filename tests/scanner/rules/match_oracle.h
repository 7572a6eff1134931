// A reference matcher for the rule set that shares nothing with the generated
// tables: each of the twenty patterns is written again here as a tree of
// combinators over byte sets (typed from the rule list, not read from
// rules.def) and tried on its own by a plain backtracking search for all its
// match ends. The longest match wins, ties go to the lower rule, and the
// fixed shortening is applied. Slow, and meant to be.
#ifndef SEGMENTER_TESTS_SCANNER_RULES_MATCH_ORACLE_H_
#define SEGMENTER_TESTS_SCANNER_RULES_MATCH_ORACLE_H_

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tests/scanner/rules/match_harness.h"

namespace oracle {

using Bytes = std::bitset<256>;

inline Bytes of(std::string_view listed) {
  Bytes bytes;
  for (const char c : listed) bytes.set(static_cast<unsigned char>(c));
  return bytes;
}
inline Bytes range(int first, int last) {
  Bytes bytes;
  for (int b = first; b <= last; ++b) bytes.set(static_cast<size_t>(b));
  return bytes;
}

// The named sets, from their member lists.
inline const Bytes CAP = range('A', 'Z') | of("\xC4\xD6\xDC");
inline const Bytes UPPER = CAP | of("\xC0\xC1\xC2\xC8\xC9\xCA\xCC\xCD\xCE\xD2\xD3\xD4\xD9\xDA\xDB");
inline const Bytes LOWER =
    range('a', 'z') |
    of("\xDF\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEC\xED\xEE\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC");
inline const Bytes LETTER = UPPER | LOWER;
inline const Bytes DIGIT = range('0', '9');
inline const Bytes ALNUM = LETTER | DIGIT;
inline const Bytes QUOTE = of("\"'\x82\x84\x8B\x91\x92\x93\x94\x9B\xAB\xBB");
inline const Bytes OPEN = of("(<[{");
inline const Bytes CLOSE = of(")>]}");
inline const Bytes BLANK = of(" \v\f\r");
inline const Bytes WS = of("\t\n\v\f\r ");

struct Node {
  enum Kind { set, seq, alt, star, opt } kind;
  Bytes bytes;
  std::vector<Node> parts;
};

inline Node one(const Bytes& bytes) { return {Node::set, bytes, {}}; }
inline Node one(char c) { return one(of(std::string_view(&c, 1))); }
inline Node none_of(const Bytes& bytes) { return one(~bytes); }
inline Node seq(std::initializer_list<Node> parts) { return {Node::seq, {}, parts}; }
inline Node alt(std::initializer_list<Node> parts) { return {Node::alt, {}, parts}; }
inline Node star(const Node& part) { return {Node::star, {}, {part}}; }
inline Node opt(const Node& part) { return {Node::opt, {}, {part}}; }
inline Node plus(const Node& part) { return seq({part, star(part)}); }
inline Node at_least(int m, const Node& part) {
  Node node{Node::seq, {}, {}};
  for (int i = 0; i < m; ++i) node.parts.push_back(part);
  node.parts.push_back(star(part));
  return node;
}
inline Node word(std::string_view text) {
  Node node{Node::seq, {}, {}};
  for (const char c : text) node.parts.push_back(one(c));
  return node;
}
inline Node any_but_lf() { return none_of(of("\n")); }

struct Rule {
  int32_t number;
  int32_t keep;  // 0 whole, k > 0 the first k bytes, k < 0 all but the last -k
  Node pattern;
};

inline const std::vector<Rule>& rules() {
  static const std::vector<Rule> all = [] {
    const Node stop = alt({word("."), word("..."), one(of("\t!?"))});
    const Node word_or_dot = one(ALNUM | of("-."));
    return std::vector<Rule>{
        {1, 0,
         seq({star(none_of(of("\n{}DEGNS"))), word(":t."), star(one(~Bytes())), word(":et."),
              opt(one(of("\n.{}DEGNS")))})},
        {2, 0,
         seq({star(one(ALNUM)), opt(one(of("\t.!?"))), one(CLOSE), one(of("\t.!?")),
              one(of(" \n\v\r")), star(one(LETTER))})},
        {3, 2, seq({one(QUOTE), one(of(".!?")), one(UPPER)})},
        {4, 2, seq({one(of(".!?")), one(QUOTE), one(UPPER)})},
        {5, 2, seq({one(of(".!?")), one(QUOTE), one(DIGIT)})},
        {6, 1, seq({one(of("\n\v\r")), at_least(3, none_of(ALNUM))})},
        {7, 1, seq({one(of("\n\v")), plus(one(of("\n\v")))})},
        {8, 1, seq({one('\r'), plus(one('\r'))})},
        {10, 1, seq({star(one(BLANK)), one('\n'), star(one(BLANK)), plus(one('\n'))})},
        {11, 0, one('\n')},
        {12, 0, seq({plus(word_or_dot), one('.'), one('\xA0'), plus(word_or_dot)})},
        {13, 0,
         seq({one(CAP), one('.'), star(seq({one(CAP), one('.')})), one(CAP), none_of(of("."))})},
        {14, -2, seq({one(CAP), one('.'), one(BLANK), one(CAP), one('.')})},
        {15, 0,
         seq({at_least(2, seq({one(UPPER), one('.'), star(one(BLANK))})), one(UPPER),
              plus(one(LOWER)), opt(any_but_lf())})},
        {16, 0,
         seq({star(none_of(WS | of(".!?:;") | OPEN | CLOSE)), star(one(BLANK)), stop,
              star(one(of("\"") | CLOSE)), star(one(BLANK)), one('\n'), star(one(BLANK)),
              plus(one('\n'))})},
        {17, 0,
         seq({star(none_of(WS | of(".!?:;>") | OPEN)), star(one(BLANK)), stop,
              star(one(of("\"") | CLOSE)), star(one(of("\t") | BLANK)), one('\n'),
              star(none_of(WS))})},
        {18, 0,
         seq({plus(none_of(WS | of(",>") | OPEN)), star(one(BLANK)), stop, star(one(QUOTE | CLOSE)),
              plus(one(BLANK)), star(none_of(of(" \t\n\r!?:;")))})},
        {19, 0, one(OPEN)},
        {20, 0, one(CLOSE)},
        {21, 0, any_but_lf()},
    };
  }();
  return all;
}

// Every end of a match of `node` that starts at `from` in `text`, in no
// particular order and possibly repeated.
inline void match_ends(const Node& node, std::string_view text, size_t from,
                       std::vector<size_t>* ends) {
  switch (node.kind) {
    case Node::set:
      if (from < text.size() && node.bytes[static_cast<unsigned char>(text[from])])
        ends->push_back(from + 1);
      return;
    case Node::seq: {
      std::vector<size_t> here{from};
      for (const Node& part : node.parts) {
        std::vector<size_t> next;
        for (const size_t at : here) match_ends(part, text, at, &next);
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        here.swap(next);
        if (here.empty()) return;
      }
      ends->insert(ends->end(), here.begin(), here.end());
      return;
    }
    case Node::alt:
      for (const Node& part : node.parts) match_ends(part, text, from, ends);
      return;
    case Node::opt:
      ends->push_back(from);
      match_ends(node.parts.front(), text, from, ends);
      return;
    case Node::star: {
      // Each turn goes on from every end not tried before; a turn that
      // matches nothing adds nothing.
      std::vector<bool> seen(text.size() + 1, false);
      std::vector<size_t> todo{from};
      seen[from] = true;
      while (!todo.empty()) {
        const size_t at = todo.back();
        todo.pop_back();
        ends->push_back(at);
        std::vector<size_t> next;
        match_ends(node.parts.front(), text, at, &next);
        for (const size_t end : next)
          if (!seen[end]) {
            seen[end] = true;
            todo.push_back(end);
          }
      }
      return;
    }
  }
}

// The step the rule set takes at `from`: the longest match of any pattern,
// the lowest rule on a tie, then the fixed shortening.
inline Step step_at(std::string_view text, size_t from) {
  if (from == text.size()) return end_of_input_step;
  Step best{0, 0, 0};
  for (const Rule& rule : rules()) {
    std::vector<size_t> ends;
    match_ends(rule.pattern, text, from, &ends);
    for (const size_t end : ends) {
      const auto length = static_cast<int32_t>(end - from);
      if (length > best.match_length) {
        const int32_t kept = rule.keep == 0  ? length
                             : rule.keep > 0 ? rule.keep
                                             : length + rule.keep;
        best = {rule.number, length, kept};
      }
    }
  }
  return best;
}

// All steps over `text`, ending with end_of_input_step.
inline std::vector<Step> steps(std::string_view text) {
  std::vector<Step> all;
  size_t at = 0;
  for (;;) {
    const Step step = step_at(text, at);
    all.push_back(step);
    if (step.kept <= 0) return all;
    at += static_cast<size_t>(step.kept);
  }
}

}  // namespace oracle

#endif  // SEGMENTER_TESTS_SCANNER_RULES_MATCH_ORACLE_H_
