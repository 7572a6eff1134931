// Thompson's construction, the subset construction and Moore's partition
// refinement, over class columns instead of bytes.
#include "tools/rulegen/automaton.h"

#include <algorithm>
#include <deque>
#include <map>

namespace rulegen {
namespace {

// An NFA state has empty moves and at most one move on a set of classes.
struct NfaState {
  std::vector<int32_t> empty;
  uint32_t classes = 0;  // bit c: the move is taken on class c
  int32_t target = -1;
  int32_t rule = 0;  // the rule whose pattern ends here, 0 if none
};

// Holds the states of all patterns in one vector and links them by index, since that vector grows
// while a pattern is being built. The patterns are not joined: each keeps its own first state, and
// build_dfa starts in all of them at once.
class Nfa {
 public:
  explicit Nfa(const RuleSet& rules) : rules_(rules) {}

  // Adds a pattern; returns its first state. Its last state accepts `rule`.
  int32_t add(const Pattern& pattern, int32_t rule) {
    const auto [first, last] = build(pattern);
    states_[static_cast<size_t>(last)].rule = rule;
    return first;
  }

  const std::vector<NfaState>& states() const { return states_; }

 private:
  // A fragment is entered at `first` and left at `last`. When build returns one, no move inside it
  // leads into `first` or out of `last`, so the caller can link it without side effects.
  struct Piece {
    int32_t first, last;
  };

  int32_t new_state() {
    states_.emplace_back();
    return static_cast<int32_t>(states_.size()) - 1;
  }
  void empty_move(int32_t from, int32_t to) {
    states_[static_cast<size_t>(from)].empty.push_back(to);
  }

  // One byte is enough to set the bit of its class. The mask is exact only because check_classes
  // has rejected leaf sets that cut through a class. A set holding just the bytes of class index 2
  // gives mask 4.
  uint32_t class_mask(const ByteSet& bytes) const {
    uint32_t mask = 0;
    for (int b = 0; b < 256; ++b)
      if (bytes[static_cast<size_t>(b)]) mask |= 1u << rules_.byte_class[static_cast<size_t>(b)];
    return mask;
  }

  // Creates new states on each visit, so a subtree that occurs several times in the pattern, as
  // the copies made for {m,} do, gets separate states for each occurrence.
  Piece build(const Pattern& pattern) {
    switch (pattern.kind) {
      case Pattern::Kind::bytes: {
        const int32_t first = new_state();
        const int32_t last = new_state();
        states_[static_cast<size_t>(first)].classes = class_mask(pattern.bytes);
        states_[static_cast<size_t>(first)].target = last;
        return {first, last};
      }
      case Pattern::Kind::sequence: {
        Piece whole = build(*pattern.parts.front());
        for (size_t i = 1; i < pattern.parts.size(); ++i) {
          const Piece part = build(*pattern.parts[i]);
          empty_move(whole.last, part.first);
          whole.last = part.last;
        }
        return whole;
      }
      case Pattern::Kind::alternation: {
        const int32_t first = new_state();
        const int32_t last = new_state();
        for (const auto& option : pattern.parts) {
          const Piece part = build(*option);
          empty_move(first, part.first);
          empty_move(part.last, last);
        }
        return {first, last};
      }
      case Pattern::Kind::star:
      case Pattern::Kind::plus:
      // The three kinds differ only in two empty moves: star has both the skip and the loop back,
      // plus has the loop without the skip, optional the skip without the loop.
      case Pattern::Kind::optional: {
        const int32_t first = new_state();
        const int32_t last = new_state();
        const Piece part = build(*pattern.parts.front());
        empty_move(first, part.first);
        empty_move(part.last, last);
        if (pattern.kind != Pattern::Kind::plus) empty_move(first, last);
        if (pattern.kind != Pattern::Kind::optional) empty_move(part.last, part.first);
        return {first, last};
      }
    }
    return {-1, -1};
  }

  const RuleSet& rules_;
  std::vector<NfaState> states_;
};

// Adds every state reachable by empty moves; the result is sorted.
std::vector<int32_t> closure(const std::vector<NfaState>& nfa, std::vector<int32_t> set) {
  std::vector<bool> seen(nfa.size(), false);
  for (const int32_t s : set) seen[static_cast<size_t>(s)] = true;
  // `set` is also the work list. It grows inside the loop, so it is walked by index; iterators
  // could be invalidated by push_back.
  for (size_t i = 0; i < set.size(); ++i)
    for (const int32_t t : nfa[static_cast<size_t>(set[i])].empty)
      if (!seen[static_cast<size_t>(t)]) {
        seen[static_cast<size_t>(t)] = true;
        set.push_back(t);
      }
  std::sort(set.begin(), set.end());
  return set;
}

bool is_final(const Dfa& dfa, int32_t state) {
  if (dfa.rule[static_cast<size_t>(state)] == 0) return false;
  for (const int32_t t : dfa.next[static_cast<size_t>(state)])
    if (t != dead_state) return false;
  return true;
}

}  // namespace

Dfa build_dfa(const RuleSet& rules) {
  Nfa nfa(rules);
  std::vector<int32_t> starts;
  for (const Rule& rule : rules.rules) starts.push_back(nfa.add(*rule.pattern, rule.number));
  const std::vector<NfaState>& states = nfa.states();

  Dfa dfa;
  dfa.class_count = rules.class_count;
  std::map<std::vector<int32_t>, int32_t> known;
  std::deque<std::vector<int32_t>> work;
  auto intern = [&](std::vector<int32_t> set) {
    // The size is read before the insertion, so a new set gets the index of the entries pushed to
    // dfa.rule and dfa.next below. The three must grow together.
    const auto [it, added] = known.emplace(std::move(set), static_cast<int32_t>(known.size()));
    if (added) {
      int32_t rule = 0;
      for (const int32_t s : it->first) {
        const int32_t r = states[static_cast<size_t>(s)].rule;
        // A set that holds the ends of rules 3 and 7 accepts 3.
        if (r != 0 && (rule == 0 || r < rule)) rule = r;
      }
      dfa.rule.push_back(rule);
      dfa.next.emplace_back(static_cast<size_t>(rules.class_count), dead_state);
      work.push_back(it->first);
    }
    return it->second;
  };
  // Interned first so that it gets number 0, and the start set next so that it gets 1, as
  // dead_state and start_state require. The empty set has no moves, so its row stays all dead.
  intern({});  // the dead state
  intern(closure(states, starts));

  while (!work.empty()) {
    const std::vector<int32_t> set = work.front();
    work.pop_front();
    const int32_t from = known.at(set);
    for (int32_t c = 0; c < rules.class_count; ++c) {
      std::vector<int32_t> moved;
      for (const int32_t s : set) {
        const NfaState& state = states[static_cast<size_t>(s)];
        if (state.target >= 0 && (state.classes >> c & 1u) != 0) moved.push_back(state.target);
      }
      // Computed before the row is indexed: intern may append to dfa.next and move its rows in
      // memory.
      const int32_t to = moved.empty() ? dead_state : intern(closure(states, std::move(moved)));
      dfa.next[static_cast<size_t>(from)][static_cast<size_t>(c)] = to;
    }
  }
  return minimise(dfa);
}

Dfa minimise(const Dfa& dfa) {
  const size_t n = dfa.next.size();
  const size_t classes = static_cast<size_t>(dfa.class_count);

  // Moore's refinement: start from one block per accepting rule (and one for
  // the states that accept nothing), split blocks by the blocks their
  // transitions lead to, until nothing splits.
  std::vector<int32_t> block(n);
  // Rule numbers serve as the first block numbers. They may have gaps, since they are only
  // compared for equality; the first pass replaces them with dense ones.
  for (size_t s = 0; s < n; ++s) block[s] = dfa.rule[s];
  size_t block_count = 0;
  for (;;) {
    std::map<std::vector<int32_t>, int32_t> signatures;
    std::vector<int32_t> refined(n);
    for (size_t s = 0; s < n; ++s) {
      // The state's own block comes first, so blocks can split but not merge. A state in block 1
      // with moves to blocks 0 and 2 has the signature {1, 0, 2}.
      std::vector<int32_t> signature{block[s]};
      for (size_t c = 0; c < classes; ++c)
        signature.push_back(block[static_cast<size_t>(dfa.next[s][c])]);
      refined[s] = signatures.emplace(std::move(signature), static_cast<int32_t>(signatures.size()))
                       .first->second;
    }
    block.swap(refined);
    // Since passes only split, an equal count means an unchanged partition. The swap comes first,
    // so `block` holds the numbers 0 to block_count - 1 used as indexes below.
    if (signatures.size() == block_count) break;
    block_count = signatures.size();
  }

  // Number the blocks: dead, start, then breadth first; the final ones last.
  std::vector<int32_t> representative(block_count, -1);
  for (size_t s = n; s-- > 0;)
    representative[static_cast<size_t>(block[s])] = static_cast<int32_t>(s);
  Dfa merged;
  merged.class_count = dfa.class_count;
  for (size_t b = 0; b < block_count; ++b) {
    // Any member would do: all states of a block accept the same rule and move to the same blocks.
    const auto s = static_cast<size_t>(representative[b]);
    merged.rule.push_back(dfa.rule[s]);
    std::vector<int32_t> row;
    for (size_t c = 0; c < classes; ++c) row.push_back(block[static_cast<size_t>(dfa.next[s][c])]);
    merged.next.push_back(std::move(row));
  }
  const int32_t dead_block = block[dead_state];
  const int32_t start_block = block[start_state];

  std::vector<int32_t> order{dead_block, start_block};
  std::vector<bool> placed(block_count, false);
  placed[static_cast<size_t>(dead_block)] = placed[static_cast<size_t>(start_block)] = true;
  // Starts at the start block, since the dead one leads only to itself.
  for (size_t i = 1; i < order.size(); ++i)
    for (const int32_t t : merged.next[static_cast<size_t>(order[i])])
      if (!placed[static_cast<size_t>(t)]) {
        placed[static_cast<size_t>(t)] = true;
        order.push_back(t);
      }
  // is_final compares targets with dead_state, which works on block numbers too: state 0 is the
  // first to get a signature number, so its block is 0. With A and C final, the order dead, start,
  // A, B, C becomes dead, start, B, A, C.
  std::stable_partition(order.begin() + 2, order.end(),
                        [&](int32_t b) { return !is_final(merged, b); });

  // The inverse of `order`. Blocks that the start cannot reach keep -1 and get no row.
  std::vector<int32_t> number(block_count, -1);
  for (size_t i = 0; i < order.size(); ++i)
    number[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
  Dfa result;
  result.class_count = dfa.class_count;
  for (const int32_t b : order) {
    result.rule.push_back(merged.rule[static_cast<size_t>(b)]);
    std::vector<int32_t> row;
    for (const int32_t t : merged.next[static_cast<size_t>(b)])
      row.push_back(number[static_cast<size_t>(t)]);
    result.next.push_back(std::move(row));
  }
  // Steps back over the final states at the end, but not below 2, so dead and start are not
  // counted among them. Without final states it equals state_count().
  result.first_final = result.state_count();
  while (result.first_final > 2 && is_final(result, result.first_final - 1)) --result.first_final;
  return result;
}

// An empty list gives the start state. The classes are indexes from 0, each below class_count.
int32_t run_dfa(const Dfa& dfa, const std::vector<int32_t>& classes) {
  int32_t state = start_state;
  for (const int32_t c : classes) {
    state = dfa.next[static_cast<size_t>(state)][static_cast<size_t>(c)];
    if (state == dead_state) break;
  }
  return state;
}

}  // namespace rulegen
