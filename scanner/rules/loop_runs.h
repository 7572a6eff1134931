// Loop runs and the trail: bytes the walk crosses without stepping through
// them. Included by match.cc alone (see there).
//
// What it buys:
//
// - Loop runs. A loop state (rule_kind_loop: it stays where it is on at least
//   16 bytes) crosses its run with one scan for the first byte that leaves it,
//   sixteen bytes at a time where the processor has a byte shuffle
//   (byte_scan.h). A run of 32 bytes or more is kept (LoopRun), so the walks
//   that start inside it go on from its end: where the leading part of the
//   marked-block rule runs on over a long line, the walks from its bytes cross
//   it once between them, not once each. Guarded by: the generator's loop states
//   fit the scanner's notes (rule_loop_count <= max_loop_states), the exit
//   sets are built from the tables' loop exits (loop_exit_sets), and a run
//   long enough to be marked failing as a whole is one that is noted.
// - The trail. A long match that its rule shortens gives back bytes that the
//   next walks cross again, and on text such as `\v:` repeated each of them
//   would cross the whole rest of the run: quadratic. The walk of the latest
//   such match leaves marks (state and trail id per byte), and a walk that
//   meets one within 64 bytes goes on from the trail's end in its state.
//   Such texts now run at 9 to 21 MB/s at 256 kB and 1 MB alike. Guarded by:
//   every state fits the mark's state bits (rule_state_count <= 1 <<
//   trail_state_bits).
#ifndef SEGMENTER_SCANNER_RULES_LOOP_RUNS_H_
#define SEGMENTER_SCANNER_RULES_LOOP_RUNS_H_

namespace {

static_assert(rule_loop_count <= max_loop_states);

// Whether loop state number `index` moves elsewhere on byte `b`.
constexpr bool leaves_loop(int32_t index, unsigned char b) {
  return ((rule_loop_exits[index] >> rule_byte_column[b]) & 1u) != 0;
}

// Per loop state, the bytes on which it moves elsewhere.
struct LoopExitSets {
  NibbleSet set[rule_loop_count];
};

constexpr LoopExitSets make_loop_exit_sets() {
  LoopExitSets sets{};
  for (int32_t i = 0; i < rule_loop_count; ++i) {
    sets.set[i] =
        make_nibble_set([i](int b) { return leaves_loop(i, static_cast<unsigned char>(b)); });
  }
  return sets;
}

constexpr LoopExitSets loop_exit_sets = make_loop_exit_sets();

// The first byte at or after `p` on which loop state `state` moves elsewhere.
// The buffered bytes end in a NUL, on which every state leaves, so the scan
// stops within them.
inline char* loop_exit(const Buffered& bytes, uint32_t state, char* p) {
  const int32_t index = rule_loop_index[state];
  return const_cast<char*>(
      first_member(p, bytes.limit, loop_exit_sets.set[index], bytes.wide,
                   [index](unsigned char b) { return leaves_loop(index, b); }));
}

// As loop_exit, where a run found once answers every later question inside
// it until the buffered bytes change. Only runs of at least this many bytes
// are noted: a walk crosses a shorter one again for less than the note
// costs, and every action that rewrites bytes looks at every note.
constexpr int32_t shortest_noted_run = 32;
inline char* end_of_loop(Scanner* scanner, const Buffered& bytes, uint32_t state, char* p) {
  LoopRun& run = scanner->caches.loop_runs[rule_loop_index[state]];
  const auto at = static_cast<int32_t>(p - bytes.storage);
  if (run.epoch == scanner->caches.loop_epoch && run.from <= at && at <= run.to)
    return bytes.storage + run.to;
  char* q = loop_exit(bytes, state, p);
  // A short run costs less to scan again than to note, and to look at again
  // wherever an action rewrites bytes.
  if (q - p < shortest_noted_run) return q;
  run = {at, static_cast<int32_t>(q - bytes.storage), scanner->caches.loop_epoch, false, false, 0};
  scanner->caches.runs_noted |= uint64_t{1} << rule_loop_index[state];
  scanner->caches.runs_failing &= ~(uint64_t{1} << rule_loop_index[state]);
  return q;
}
static_assert(shortest_noted_run <= longest_marked_run, "a long run that fails is a noted one");

static_assert(rule_state_count <= (1 << trail_state_bits));

constexpr uint32_t trail_mark(uint32_t id, uint32_t state) {
  return id << trail_state_bits | state;
}

// The buffer's trail marks where the scanner's trail may serve a walk from
// `start` (else null): its bytes are unchanged, and the walk starts inside
// it. The reader's bytes must all be there; the deliveries of a carried
// text are made where the walk meets it.
inline const uint32_t* serving_trail(const Scanner* scanner, const InputBuffer* buffer,
                                     const char* start) {
  const Trail& trail = scanner->caches.trail;
  if (trail.id == 0 || trail.epoch != scanner->caches.loop_epoch ||
      start - buffer->storage >= trail.to || scanner->start_state != rule_start_state)
    return nullptr;
  if (trail.to > scanner->byte_count && scanner->carried.host == nullptr) return nullptr;
  return buffer->trail_marks;
}

// Where the walk from `start` meets the scanner's trail within a few bytes
// (null if it does not): a cycle state at a byte that the trail marks with
// that state. From there the walk goes on as the trail's did, to its end.
// The bytes up to there are delivered ones, no NUL among them.
constexpr int most_steps_to_trail = 64;

[[gnu::noinline]] char* meet_trail(const Scanner* scanner, const InputBuffer* buffer, char* start) {
  const uint32_t* marks = serving_trail(scanner, buffer, start);
  if (marks == nullptr) return nullptr;
  const char* const delivered = buffer->storage + scanner->byte_count;
  const uint32_t id = scanner->caches.trail.id;
  uint32_t state = rule_start_state;
  char* q = start;
  for (int step = 0; step < most_steps_to_trail && q < delivered && *q != '\0'; ++step) {
    const uint8_t kind = rule_state_kind[state];
    if ((kind & kind_cycle) != 0 && marks[q - buffer->storage] == trail_mark(id, state)) return q;
    if ((kind & kind_loop) != 0) {
      // A run noted crossed as the trail's walk crossed it.
      const LoopRun& run = scanner->caches.loop_runs[rule_loop_index[state]];
      const ptrdiff_t at = q - buffer->storage;
      if (run.epoch == scanner->caches.loop_epoch && run.from <= at && at <= run.to) {
        q = buffer->storage + run.to;
        if (q >= delivered || *q == '\0') return nullptr;
      }
    }
    state = rule_move(state, column_of(*q));
    if (state == rule_dead_state || state >= first_final) return nullptr;
    ++q;
  }
  return nullptr;
}

// Marks the trail from `from` up to `until`: at each byte where the
// matching step looks at a state on a cycle, that state.
void write_trail(Scanner* scanner, const Buffered& bytes, uint32_t* marks, char* from,
                 const char* until) {
  const uint32_t id = scanner->caches.trail.id;
  uint32_t state = rule_start_state;
  char* q = from;
  while (q < until) {
    const uint8_t kind = rule_state_kind[state];
    if ((kind & kind_cycle) != 0) marks[q - bytes.storage] = trail_mark(id, state);
    if ((kind & kind_loop) != 0) {
      q = end_of_loop(scanner, bytes, state, q);
      if (q >= until) return;
    }
    uint32_t next = rule_move(state, column_of(*q));
    if (next == rule_dead_state && *q == '\0') next = rule_move(state, rule_nul_column);
    if (next == rule_dead_state || next >= first_final) return;
    state = next;
    ++q;
  }
}

// After a match that its rule shortens: where its walk met the trail at
// `merged`, the trail now starts at the match, with the bytes before that;
// otherwise a long one starts a new trail, of its own walk up to its end in
// `state`.
constexpr int32_t shortest_trail = 16;

[[gnu::noinline]] void note_trail(Scanner* scanner, const Buffered& bytes, char* start,
                                  char* merged, char* end, uint32_t state) {
  InputBuffer* buffer = current_buffer(scanner);
  if (scanner->start_state != rule_start_state) return;
  if (merged != nullptr) {
    // A read on the way may have moved the storage, which drops the marks.
    if (scanner->caches.trail.id != 0 && buffer->trail_marks != nullptr)
      write_trail(scanner, bytes, buffer->trail_marks, start, merged);
    return;
  }
  if (end - start < shortest_trail || !have_trail_marks(buffer, scanner)) return;
  if (scanner->caches.trail_ids == trail_last_id) {
    // Marks of old trails may hold any id before this one: they go.
    std::memset(buffer->trail_marks, 0,
                (static_cast<size_t>(buffer->capacity) + 2) * sizeof(uint32_t));
    scanner->caches.trail_ids = 0;
  }
  scanner->caches.trail = {++scanner->caches.trail_ids, scanner->caches.loop_epoch,
                           static_cast<int32_t>(end - bytes.storage), state};
  write_trail(scanner, bytes, buffer->trail_marks, start, end);
}

}  // namespace

#endif  // SEGMENTER_SCANNER_RULES_LOOP_RUNS_H_
