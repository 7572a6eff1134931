// Runs of one-byte matches taken at once: the pair table, quiet stretches
// and the tail join. Included by match.cc alone (see there).
//
// Rule 21, any other byte, is most matches in prose: the English sample has
// one real match (one the step walks) in 59 bytes, the German one in 68. Where
// the memo, the pair table or a quiet stretch already shows that the matches
// from here on are each one byte of rule 21 (or one line feed of rule 11 that
// only counts), yy_match_single_bytes takes the whole run and the action counts
// it (take_single_bytes). Over the first 200 kB of an English novel the call
// takes 8.66 million instructions with these runs and about 77 million
// without.
//
// - The pair table. The columns of a match's first two bytes tell whether it
//   is one byte of rule 21 (yes, no, yes if the memo knows the state after
//   both to fail at the next byte, or unsure) or one line feed of rule 11. Its
//   entries are built from the tables at compile time. Guarded by: its rows
//   hold every column (rule_column_count <= 1 << pair_shift), its verdicts are
//   no state numbers, no pair leaves the walk in a state whose failure lasts
//   (pairs_miss_no_lasting_failure: the pair test asks the memo alone), and
//   every unsure pair starts rule 21 outside the final states
//   (unsure_pairs_start_the_byte_rule, what confirm_single_byte relies on).
// - Quiet stretches. The words and blanks of running text are quiet bytes: a
//   walk over them accepts nothing after its first byte, and once it has read a
//   blank and a word it is in one state, the quiet loop state, or dead. So a
//   stretch of them is taken with one scan for the next loud byte and one short
//   walk from there. The quiet columns are the largest set the tables allow,
//   found by the compile-time search find_quiet_columns; guarded by: the search
//   found a sound set (quiet.sound, else the build fails with a message that
//   the fast path needs rethinking), its loop state is a loop state, NUL is
//   loud, the set is exact for the wide scan (loud_bytes.exact), and the blank
//   is the only gap byte (the wide look back for the last word relies on it).
// - The tail join. The last positions of a stretch, after its last blank
//   before a word, reach the loud byte; tail_join says per loud byte whether
//   their walks die there or join the quiet loop state, and so whether they are
//   one-byte matches too, as before a line feed or a colon after a blank.
//   Built from the tables at compile time for every loud byte.
#ifndef SEGMENTER_SCANNER_RULES_SINGLE_BYTES_H_
#define SEGMENTER_SCANNER_RULES_SINGLE_BYTES_H_

namespace {

// What the first two bytes of a match tell, by their columns, about whether
// it is one byte of the byte rule: yes for sure, no for sure (the first
// byte starts no match of that rule, as a line feed), yes if the memo knows
// the state after both bytes to fail at the byte after them, or unsure; and
// whether it is for sure one line feed of the line-feed rule, as before a
// word, or is so if the third byte ends every rule, as before a quotation
// mark and a word. None of these values is a state, so none ever equals a
// memo entry.
constexpr uint16_t pair_single = 0xFFFF;
constexpr uint16_t pair_unsure = 0xFFFE;
constexpr uint16_t pair_never = 0xFFFD;
constexpr uint16_t pair_line_feed = 0xFFFC;
constexpr uint16_t pair_line_feed_if_third = 0xFFFB;

// Rows of 32 columns, so that a pair's index is a shift and an or.
constexpr int pair_shift = 5;
static_assert(rule_column_count <= (1 << pair_shift));

struct PairTable {
  uint16_t entry[(1 << pair_shift) * (1 << pair_shift)];
};

constexpr PairTable make_pair_table() {
  PairTable table{};
  for (uint16_t& entry : table.entry) entry = pair_never;
  for (int32_t a = 0; a < rule_column_count; ++a) {
    for (int32_t b = 0; b < rule_column_count; ++b) {
      uint16_t verdict = pair_never;
      const uint32_t first = rule_move(rule_start_state, a);
      // A final state is one byte alone too: the walk stops in it.
      if (rule_accepting[first] == line_feed_rule && b != rule_end_of_buffer_column) {
        const Alone alone = first >= first_final ? Alone::yes : alone_before(rule_move(first, b));
        if (alone == Alone::yes) verdict = pair_line_feed;
        if (alone == Alone::if_third_ends) verdict = pair_line_feed_if_third;
      }
      if (rule_accepting[first] == single_byte_rule) {
        verdict = pair_unsure;
        if (first >= first_final) {
          verdict = pair_single;
        } else if (rule_state_kind[first] == 0 && b != rule_end_of_buffer_column) {
          const uint32_t second = rule_move(first, b);
          if (second == rule_dead_state) {
            verdict = pair_single;
          } else if (second < first_final && rule_accepting[second] == 0 &&
                     (rule_state_kind[second] & kind_cycle) != 0) {
            verdict = static_cast<uint16_t>(second);
          }
        }
      }
      table.entry[(a << pair_shift) | b] = verdict;
    }
  }
  return table;
}

constexpr PairTable pair_table = make_pair_table();
static_assert(rule_state_count < pair_line_feed_if_third);

// The pair test asks the memo alone. A state whose failure lasts keeps that
// knowledge elsewhere (failure_lasted), so no pair may leave the walk in one.
constexpr bool pairs_miss_no_lasting_failure() {
  for (const uint16_t entry : pair_table.entry) {
    if (entry < rule_state_count && (rule_state_kind[entry] & kind_failure_lasts) != 0)
      return false;
  }
  return true;
}
static_assert(pairs_miss_no_lasting_failure());

// What confirm_single_byte relies on.
constexpr bool unsure_pairs_start_the_byte_rule() {
  for (int32_t a = 0; a < rule_column_count; ++a) {
    const uint32_t first = rule_move(rule_start_state, a);
    for (int32_t b = 0; b < rule_column_count; ++b) {
      if (pair_table.entry[(a << pair_shift) | b] == pair_unsure &&
          (rule_accepting[first] != single_byte_rule || first >= first_final))
        return false;
    }
  }
  return true;
}
static_assert(unsure_pairs_start_the_byte_rule());

// Whether a walk in `state` at r is known to accept nothing after r and to
// need no read: within a few states the automaton dies on a byte of the
// text, or goes on in a state that the memo knows to fail there, without
// accepting. The states passed on the way are then known to fail too.
// `*at_end` tells whether the walk runs on to the end of the text, `*stop`
// the last byte it reads. A walk that would read past the bytes delivered
// so far is no question for this test: the matching step makes its reads.
bool walk_fails(Scanner* scanner, const Buffered& bytes, uint32_t state, char* r, bool* at_end,
                int32_t* stop) {
  char* const storage = bytes.storage;
  uint16_t* const memo = bytes.memo;
  constexpr int most_states = 8;
  struct Passed {
    uint16_t state;
    uint8_t kind;
    int32_t from;
    int32_t to;
  } passed[most_states];
  int count = 0;
  bool runs_on = false;
  int32_t last = 0;
  for (int step = 0;; ++step) {
    if (step == most_states) return false;
    const uint8_t kind = rule_state_kind[state];
    const auto at = static_cast<int32_t>(r - storage);
    if ((kind & kind_loop) != 0 && (kind & kind_cycle) != 0 &&
        failure_known(scanner, bytes, state, kind, r)) {
      last = known_stop(scanner, bytes, state, r);
      if (!reads_done(scanner, bytes, last)) return false;
      runs_on = known_to_run_to_end(scanner, bytes, state, kind, r);
      break;
    }
    // Mostly a short run, but where one runs on and on (the leading part of
    // the marked-block rule over a line without its end), the walks from its
    // bytes cross it once.
    if ((kind & kind_loop) != 0) {
      if (bytes.check_stops && run_reads_on(scanner, bytes, state, r)) return false;
      r = end_of_loop(scanner, bytes, state, r);
    }
    if ((kind & kind_cycle) != 0) {
      const auto to = static_cast<int32_t>(r - storage);
      if (memo_state(memo[to]) == state || failing_run(scanner, bytes, state, r) != nullptr) {
        last = known_stop(scanner, bytes, state, r);
        if (!reads_done(scanner, bytes, last)) return false;
        if (to > at) passed[count++] = {static_cast<uint16_t>(state), kind, at, to};
        runs_on = known_to_run_to_end(scanner, bytes, state, kind, r);
        break;
      }
      passed[count++] = {static_cast<uint16_t>(state), kind, at, to};
    }
    const uint32_t next = rule_move(state, column_of(*r));
    if (next == rule_dead_state) {
      if (*r == '\0') return false;  // the end of the buffered bytes, or a NUL in them
      last = static_cast<int32_t>(r - storage);
      break;
    }
    if ((step_flags.of[next] & flag_accepts) != 0) return false;
    state = next;
    ++r;
  }
  *at_end = runs_on;
  *stop = last;
  for (int i = 0; i < count; ++i) {
    mark_failing(bytes, passed[i].from, passed[i].to, passed[i].state, last, runs_on);
    if ((passed[i].kind & kind_failure_lasts) != 0)
      note_lasting_failure(scanner, passed[i].state, passed[i].from);
  }
  return true;
}

// The full question, for what the pair table leaves open: whether the match
// at q is its one byte, of the byte rule, as yy_match would find. The table
// leaves open only first bytes whose state accepts that rule and is no final
// state, so the answer is whether the walk on from there fails.
[[gnu::noinline]] bool confirm_single_byte(Scanner* scanner, const Buffered& bytes, char* q) {
  bool at_end = false;
  int32_t stop = 0;
  if (!walk_fails(scanner, bytes, rule_move(rule_start_state, column_of(q[0])), q + 1, &at_end,
                  &stop))
    return false;
  if (at_end) note_silent_refill(scanner, q, bytes.storage);
  return true;
}

// Quiet bytes: the words of running text and the blanks between them. A
// walk that starts on one and reads only quiet bytes accepts nothing after
// its first byte, and once it has read a blank and a quiet byte that is no
// blank it is in one state, the quiet loop state, or dead: only the leading
// part of the marked-block rule is left. So in a stretch of quiet bytes
// every position up to the last such blank is one byte of the byte rule as
// soon as the quiet loop state is known to fail where the stretch ends. The
// columns are the largest set the automaton allows, found here from the
// tables: any column whose start is one byte of the byte rule, less those
// that break the claim next to the blank and the lower-case letters.
struct QuietColumns {
  uint32_t columns;     // bit c for column c
  uint32_t loop_state;  // the one state after a blank and a non-blank
  bool sound;           // the claim holds over every string of the columns
  // The states a walk can be in, by the mark of how far it got (below).
  bool reached[rule_state_count][3];
};

constexpr int32_t gap_column = rule_byte_column[static_cast<unsigned char>(' ')];

// Every walk over strings of `columns` from a start on one of them, with a
// mark of how far it got: 0 before a blank, 1 on blanks, 2 after a blank
// and a non-blank.
constexpr QuietColumns check_quiet(uint32_t columns) {
  QuietColumns result{columns, rule_dead_state, false, {}};
  auto& seen = result.reached;
  uint32_t stack_state[rule_state_count * 3] = {};
  int32_t stack_mark[rule_state_count * 3] = {};
  int32_t depth = 0;
  for (int32_t c = 0; c < rule_column_count; ++c) {
    if (((columns >> c) & 1u) == 0) continue;
    const uint32_t first = rule_move(rule_start_state, c);
    if (c == rule_end_of_buffer_column || rule_accepting[first] != single_byte_rule) return result;
    const int32_t mark = c == gap_column ? 1 : 0;
    if (first < first_final && !seen[first][mark]) {
      seen[first][mark] = true;
      stack_state[depth] = first;
      stack_mark[depth++] = mark;
    }
  }
  while (depth > 0) {
    --depth;
    const uint32_t state = stack_state[depth];
    const int32_t mark = stack_mark[depth];
    for (int32_t c = 0; c < rule_column_count; ++c) {
      if (((columns >> c) & 1u) == 0) continue;
      const uint32_t next = rule_move(state, c);
      if (next == rule_dead_state) continue;
      if (rule_accepting[next] != 0) return result;
      const int32_t next_mark = mark == 2 || (mark == 1 && c != gap_column) ? 2
                                : c == gap_column                           ? 1
                                                                            : 0;
      if (next_mark == 2) {
        if (result.loop_state == rule_dead_state) result.loop_state = next;
        if (result.loop_state != next) return result;
      }
      if (!seen[next][next_mark]) {
        seen[next][next_mark] = true;
        stack_state[depth] = next;
        stack_mark[depth++] = next_mark;
      }
    }
  }
  result.sound = result.loop_state != rule_dead_state;
  return result;
}

constexpr QuietColumns find_quiet_columns() {
  uint32_t letters = 0;
  for (const char byte : {'a', 'e', 't'})
    letters |= 1u << rule_byte_column[static_cast<unsigned char>(byte)];
  const uint32_t base = letters | (1u << gap_column);
  uint32_t columns = base;
  for (int32_t c = 0; c < rule_end_of_buffer_column; ++c) {
    if (check_quiet(base | (1u << c)).sound) columns |= 1u << c;
  }
  return check_quiet(columns);
}

constexpr QuietColumns quiet = find_quiet_columns();
static_assert(quiet.sound,
              "the rules left no quiet bytes: the byte rule's fast path needs rethinking");
static_assert((rule_state_kind[quiet.loop_state] & kind_loop) != 0);

enum QuietKind : uint8_t { loud = 0, quiet_word = 1, quiet_gap = 2 };

struct QuietBytes {
  uint8_t kind[256];
};

constexpr QuietBytes make_quiet_bytes() {
  QuietBytes bytes{};
  for (int b = 0; b < 256; ++b) {
    const int32_t c = rule_byte_column[b];
    if (((quiet.columns >> c) & 1u) != 0) bytes.kind[b] = c == gap_column ? quiet_gap : quiet_word;
  }
  return bytes;
}

constexpr QuietBytes quiet_bytes = make_quiet_bytes();
static_assert(quiet_bytes.kind[0] == loud, "the end of the buffered bytes is never quiet");

constexpr bool is_loud(unsigned char b) { return quiet_bytes.kind[b] == loud; }

constexpr NibbleSet loud_bytes =
    make_nibble_set([](int b) { return is_loud(static_cast<unsigned char>(b)); });
static_assert(loud_bytes.exact);

// Per loud byte, and by whether the stretch before it ends in a blank:
// whether every walk there that has not yet read a blank and a non-blank
// dies on it or goes on in the state the quiet loop state goes to. Such a
// walk is then in the one before a blank, or on the blanks at the end, and
// it fails where the quiet loop state fails: the last positions of the
// stretch, after its last blank before a non-blank, are one-byte matches
// too, as before a line feed or a colon after a blank.
struct TailJoin {
  bool joins[2][256];
};

constexpr TailJoin make_tail_join() {
  TailJoin join{};
  for (int b = 1; b < 256; ++b) {  // a NUL may be the end of the buffered bytes
    if (quiet_bytes.kind[b] != loud) continue;
    const int32_t column = rule_byte_column[b];
    const uint32_t loop_next = rule_move(quiet.loop_state, column);
    for (int32_t mark = 0; mark < 2; ++mark) {
      bool joins = true;
      for (uint32_t state = 0; state < rule_state_count; ++state) {
        const uint32_t next = rule_move(state, column);
        if (quiet.reached[state][mark] && next != rule_dead_state && next != loop_next)
          joins = false;
      }
      join.joins[mark][b] = joins;
    }
  }
  return join;
}

constexpr TailJoin tail_join = make_tail_join();

// In the quiet stretch [q, r), the last byte after q that starts a word
// after a blank; q when there is none. Mostly the word is short, and one
// wide look back from r finds it where a loop would guess its end wrong.
static_assert(
    [] {
      int gaps = 0;
      for (int b = 0; b < 256; ++b) gaps += quiet_bytes.kind[b] == quiet_gap ? 1 : 0;
      return gaps == 1 && quiet_bytes.kind[static_cast<unsigned char>(' ')] == quiet_gap;
    }(),
    "the wide look back takes the blank for the only gap byte");

inline char* last_word_start(const Buffered& bytes, char* q, char* r) {
  char* word = r - 1;
  if (bytes.wide && r - bytes.storage >= 16) {
    char* const found = const_cast<char*>(wide_last_word_start(r));
    if (found != nullptr) return found - 1 >= q ? found : q;
    word = std::max(r - 16, q);  // none after it
  }
  while (word > q && !(quiet_bytes.kind[static_cast<unsigned char>(word[-1])] == quiet_gap &&
                       quiet_bytes.kind[static_cast<unsigned char>(word[0])] == quiet_word))
    --word;
  return word;
}

// For the positions [at, until) just taken from a quiet run whose walks run
// on to the end of the text: the latest of them from which the walk of the
// faithful step (faithful_match) does so, and so refills. Before the joining tail every one does;
// in the tail, the ones whose walk lives on after the loud byte.
void note_quiet_run_refill(Scanner* scanner, const Buffered& bytes, const QuietRun& run, int32_t at,
                           char* until) {
  char* const storage = bytes.storage;
  const char* const loud = storage + run.end;
  char* x = until - 1;
  for (; x >= storage + std::max(at, run.tail); --x) {
    uint32_t state = rule_start_state;
    for (const char* b = x; b <= loud && state != rule_dead_state; ++b)
      state = rule_move(state, column_of(*b));
    if (state != rule_dead_state) break;
  }
  if (x >= storage + at) note_silent_refill(scanner, x, storage);
}

// Looks at the stretch of quiet bytes from q and puts the positions it shows
// to be one byte of the byte rule each into the scanner's quiet run: once
// the quiet loop state is known to fail where the stretch ends, those up to
// its last blank before a non-blank, and the ones after it as well where
// their walks die or join that state's there.
void look_at_quiet_stretch(Scanner* scanner, const Buffered& bytes, char* q) {
  char* const storage = bytes.storage;
  char* r = const_cast<char*>(first_member(q, bytes.limit, loud_bytes, bytes.wide,
                                           [](unsigned char b) { return is_loud(b); }));
  const auto from = static_cast<int32_t>(q - storage);
  const auto end = static_cast<int32_t>(r - storage);
  scanner->caches.quiet_run = {from, from, end, scanner->caches.loop_epoch, false, end, end};
  const bool ends_in_gap = quiet_bytes.kind[static_cast<unsigned char>(r[-1])] == quiet_gap;
  const bool tail_joins = tail_join.joins[ends_in_gap ? 1 : 0][static_cast<unsigned char>(*r)];
  // Unless the tail joins, the stretch's last word after a blank, mostly a
  // word back from the end: the positions before it are in the quiet loop
  // state where it ends.
  char* word = r;
  if (!tail_joins) {
    word = last_word_start(bytes, q, r);
    if (word == q) return;
  }
  // Mostly the stretch ends at a line feed, where the quiet loop state dies
  // at once: the walk would only note that.
  bool runs_on = false;
  int32_t stop = end;
  if (rule_move(quiet.loop_state, column_of(*r)) == rule_dead_state && *r != '\0') {
    mark_failing(bytes, end, end, quiet.loop_state, end);
  } else if (!walk_fails(scanner, bytes, quiet.loop_state, r, &runs_on, &stop)) {
    return;
  }
  scanner->caches.quiet_run.to = static_cast<int32_t>(word - storage);
  scanner->caches.quiet_run.runs_on = runs_on;
  scanner->caches.quiet_run.stop = stop;
  // Where the quiet loop state's walk runs on to the end of the text, so do
  // the walks from the positions before the last word; of those in a joining
  // tail, the ones that join it there.
  if (runs_on) {
    scanner->caches.quiet_run.tail =
        word == r ? static_cast<int32_t>(last_word_start(bytes, q, r) - storage) : end;
  }
}

}  // namespace

int32_t yy_match_single_bytes(Scanner* scanner, int32_t most, int32_t line_feed_most) {
  const Buffered bytes = buffered(scanner, current_buffer(scanner));
  uint16_t* const memo = bytes.memo;
  if (memo == nullptr || scanner->start_state != rule_start_state) return 0;
  char* const storage = bytes.storage;
  char* p = scanner->position;
  *p = scanner->held_byte;
  uint32_t here = column_of(p[0]);
  // Before a byte that starts a rule of its own, as before most real
  // matches, there is no run to take.
  const int32_t starts = rule_accepting[rule_move(rule_start_state, static_cast<int32_t>(here))];
  if (starts != single_byte_rule && (starts != line_feed_rule || line_feed_most <= 0)) return 0;
  char* q = p;
  char* const stop = p + most;
  char* const line_feed_stop = p + std::min(line_feed_most, most);
  while (q < stop) {
    const QuietRun& run = scanner->caches.quiet_run;
    const auto at = static_cast<int32_t>(q - storage);
    if (run.epoch != scanner->caches.loop_epoch || at >= run.end) {
      if (quiet_bytes.kind[static_cast<unsigned char>(*q)] != loud)
        look_at_quiet_stretch(scanner, bytes, q);
    }
    if (run.epoch == scanner->caches.loop_epoch && run.from <= at && at < run.to) {
      // A run whose walks read past the bytes delivered so far goes to the
      // matching step, which makes those reads.
      if (!reads_done(scanner, bytes, run.stop)) break;
      q = std::min(storage + run.to, stop);
      if (run.runs_on) note_quiet_run_refill(scanner, bytes, run, at, q);
      here = column_of(q[0]);
      continue;
    }
    const uint32_t next = column_of(q[1]);
    const uint16_t verdict = pair_table.entry[(here << pair_shift) | next];
    // One test for the sure cases: an entry of the memo is a state or 0. An
    // entry whose walk runs on to the end of the text is neither, so that
    // byte goes to the matching step, which notes the refill it implies.
    const bool memo_knows = verdict == memo[q + 2 - storage];
    if ((verdict == pair_single) | memo_knows |
        ((verdict == pair_line_feed) & (q < line_feed_stop))) {
      if (bytes.check_stops && memo_knows &&
          !reads_done(scanner, bytes, bytes.stops[q + 2 - storage]))
        break;
      here = next;
      ++q;
      continue;
    }
    if (verdict == pair_line_feed_if_third && q < line_feed_stop && q[2] != '\0' &&
        rule_move(rule_move(rule_move(rule_start_state, here), next), column_of(q[2])) ==
            rule_dead_state) {
      here = next;
      ++q;
      continue;
    }
    // A pair the table places leaves the walk in a state that the memo
    // knows nothing of there: mostly the first word of a real match, as
    // before a full stop, or the bytes after ":t". The matching step walks
    // those bytes anyway, so it decides, as it does where the table rules
    // the byte out. Pairs the table leaves open get the full question.
    if (verdict != pair_unsure || !confirm_single_byte(scanner, bytes, q)) break;
    here = next;
    ++q;
  }
  const auto count = static_cast<int32_t>(q - p);
  if (count == 0) return 0;
  // As after the last of those matches.
  scanner->match_start = q - 1;
  scanner->match_length = 1;
  scanner->last_accepting_state =
      static_cast<int32_t>(rule_move(rule_start_state, column_of(q[-1])));
  scanner->last_accepting_position = q;
  scanner->held_byte = *q;
  *q = '\0';
  scanner->position = q;
  return count;
}

#endif  // SEGMENTER_SCANNER_RULES_SINGLE_BYTES_H_
