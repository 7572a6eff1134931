// Drives the whole public interface the way a careless host might: one
// handle with a callback and one without, fed a random mix of calls on the
// same text (the whole text, single positions, every position, fragment
// lists of random shapes, two lists interleaved, lists rebuilt, restarted or
// edited between calls), in every language and line mode. It checks what
// the interface promises: results 0 or 1, no offset past the text's NUL,
// positions inside the sentence returned for them, sentences that tile the
// text, every pass over a list ending, no end reported twice in one pass,
// and a pass over a list that covers the text reporting what segmentation
// with a callback reports.
//
// Input: [setup] [call count] [count x (call, a, b)] [text...]
// setup: bits 0-1 language (0, 1, 2, 7), bit 2 line mode, bit 3 our tokenizer
// and morphology attached, bit 4 lists may hold shapes a host must not build
// but the library checks (starts running back or before 0, cycles), bit 5
// the last fragment may end past the NUL.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t most_fragments = 24;
// A call that walks the positions tries every one in texts up to this
// length, and as many at even steps in longer ones.
constexpr int32_t most_positions = 256;

// A list of the host's, with what the checks need to know about its pass.
struct HostList {
  FragmentList list{};
  std::vector<Fragment> fragments;
  bool cyclic = false;
  bool in_order = true;            // starts from 0 up, within the text, no cycle
  bool has_gap = false;            // an empty fragment leaves bytes out
  bool covers_text = false;        // serves the whole text, from 0 to its NUL
  bool pass_clean = true;          // nothing changed since the pass began
  std::vector<int32_t> pass_ends;  // this pass
};

// What a list's shape lets the checks expect.
void classify(HostList* host, int32_t length) {
  const std::vector<Fragment>& f = host->fragments;
  host->in_order = !host->cyclic;
  host->has_gap = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].start < 0 || f[i].start > length || (i > 0 && f[i].start < f[i - 1].start))
      host->in_order = false;
    if (i + 1 < f.size() && f[i].end <= f[i].start && f[i].start < f[i + 1].start)
      host->has_gap = true;
  }
  host->covers_text = host->in_order && !host->has_gap && f.front().start == 0 &&
                      f.back().end > f.back().start && f.back().end >= length;
}

// What the callback reports into: set around every driver call.
struct Call {
  const int32_t* scan_start = nullptr;  // segmentation: *start as it moves
  HostList* host = nullptr;             // segmentationSH: offsets count from 0
  int32_t text_length = 0;
  std::vector<int32_t>* ends = nullptr;  // placed in the text
};
Call* call = nullptr;

void on_sentence(void* user_data, int32_t end) {
  check(call != nullptr);
  if (call->host != nullptr) {
    check(user_data == &call->host->list);
  } else {
    check(user_data == nullptr);
  }
  const int64_t placed = int64_t{end} + (call->host != nullptr ? 0 : *call->scan_start);
  check(end >= 0);
  check(placed <= int64_t{call->text_length} + 1);
  call->ends->push_back(static_cast<int32_t>(placed));
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
};

int32_t pick_language(uint8_t setup) {
  static constexpr int32_t languages[] = {0, 1, 2, 7};
  return languages[setup & 3];
}

// Lays out a list from two bytes: how many fragments, how they are cut.
void build_list(HostList* host, const char* text, int32_t length, uint8_t a, uint8_t b,
                bool hostile, bool past_nul) {
  const size_t count = 1 + a % most_fragments;
  host->fragments.assign(count, Fragment{});
  uint32_t seed = 0x9E3779B9u * (a + 1) ^ (b * 0x85EBCA6Bu);
  auto random = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  int32_t start = 0;
  // Mostly even cuts that tile the text, so passes cover all of it.
  const int32_t step = std::max<int32_t>(1, length / static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    Fragment& f = host->fragments[i];
    switch (random() % 8) {
      case 0:  // shares the start before it
        break;
      case 1:  // starts further on; the fragment before serves up to here
        start = std::min(length, start + static_cast<int32_t>(random() % 9));
        break;
      default:
        if (i > 0) start = std::min(length, start + step);
        break;
    }
    f.start = start;
    // Mostly the last fragment runs to the end of the text, as a host's would.
    const bool to_the_end = i + 1 == count && random() % 4 != 0;
    f.end = to_the_end ? length : std::min(length, start + step);
    if (random() % 7 == 0) f.end = f.start - static_cast<int32_t>(random() % 3);  // empty
    if (hostile && random() % 5 == 0) {
      if (random() % 2 == 0) {
        f.start = start - 1 - static_cast<int32_t>(random() % 16);  // runs back
      } else {
        f.start = -1 - static_cast<int32_t>(random() % 4);
      }
    }
    f.next = i + 1 < count ? &host->fragments[i + 1] : nullptr;
  }
  Fragment& last = host->fragments.back();
  if (past_nul) last.end = b % 3 == 0 ? INT32_MAX : length + 1 + b % 7;
  host->cyclic = hostile && b % 4 == 0;
  if (host->cyclic) last.next = &host->fragments[random() % count];
  host->list = FragmentList{text, {}, host->fragments.data(), 0, nullptr};
  host->pass_clean = true;
  host->pass_ends.clear();
  classify(host, length);
}

// What segmentation with a callback reports over the whole text.
const std::vector<int32_t>* whole_text_ends = nullptr;

void run_list_call(HostList* host, Segmenter* segmenter, int32_t length) {
  const bool fresh = host->list.cursor == nullptr;
  if (fresh) {
    host->pass_clean = true;
    host->pass_ends.clear();
  }
  std::vector<int32_t> ends;
  Call current;
  current.host = host;
  current.text_length = length;
  current.ends = &ends;
  call = &current;
  const int32_t result = segmentationSH(&host->list, segmenter);
  call = nullptr;
  check(result == 0 || result == 1);
  const Fragment* cursor = host->list.cursor;
  check(cursor == nullptr || (cursor >= host->fragments.data() &&
                              cursor < host->fragments.data() + host->fragments.size()));
  if (!host->pass_clean) return;
  for (const int32_t end : ends) {
    // Where an empty fragment leaves bytes out, the offsets after it in a
    // scan close up over the gap, so they may meet those of the next scan.
    if (host->in_order && !host->has_gap)
      check(std::find(host->pass_ends.begin(), host->pass_ends.end(), end) ==
            host->pass_ends.end());
    host->pass_ends.push_back(end);
  }
  if (cursor == nullptr && host->covers_text) check(host->pass_ends == *whole_text_ends);
}

// Calls until the pass is complete, as a host does; any list ends in time.
void finish_pass(HostList* host, Segmenter* segmenter, int32_t length) {
  const size_t bound = static_cast<size_t>(length) + 2 * host->fragments.size() + 4;
  for (size_t calls = 0;; ++calls) {
    check(calls < bound);
    run_list_call(host, segmenter, length);
    if (host->list.cursor == nullptr) return;
  }
}

void run_text_call(const char* text, int32_t length, int32_t position, Segmenter* segmenter,
                   bool reporting, int32_t* start, int32_t* end) {
  std::vector<int32_t> ends;
  *start = -7;
  *end = -7;
  Call current;
  current.scan_start = start;
  current.text_length = length;
  current.ends = &ends;
  call = &current;
  const int32_t result = segmentation(text, position, segmenter, start, end);
  call = nullptr;
  check(result == 0 || result == 1);
  if (!reporting) check(ends.empty());
  // One call with a callback is one pass over the text: each end once.
  for (size_t i = 1; i < ends.size(); ++i) check(ends[i] > ends[i - 1]);
  if (position < 0) {
    check(result == 1 && *start == 0 && *end == 0);
    return;
  }
  check(0 <= *start && *start <= *end && *end <= length + 1);
  if (result == 1) {
    check(*start <= position && position < *end);
  } else {
    check(*start == *end);
  }
}

// Without a callback, the sentences around the positions tile the text:
// each position lies in its own, and the positions of one sentence agree.
void walk_every_position(const char* text, int32_t length, Segmenter* silent) {
  const int32_t step = length / most_positions + 1;
  int32_t known_start = -1, known_end = -1;
  for (int32_t position = 0; position <= length + 1; position += step) {
    int32_t start = 0, end = 0;
    run_text_call(text, length, position, silent, false, &start, &end);
    if (position < known_end) check(start == known_start && end == known_end);
    if (end > position) {
      check(start >= known_end || start == known_start);
      known_start = start;
      known_end = end;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const uint8_t setup = data[0];
  const size_t calls = data[1] % 32;
  if (size < 2 + 3 * calls) return 0;
  const int32_t language = pick_language(setup);
  const int32_t line_mode = (setup >> 2) & 1;
  const bool equipped = (setup & 8) != 0;
  const bool hostile = (setup & 16) != 0;
  const bool past_nul = (setup & 32) != 0;

  // The text ends at its first NUL and gets an allocation of exactly its
  // size, so the sanitizers see any read past it.
  const auto* body = reinterpret_cast<const char*>(data + 2 + 3 * calls);
  const size_t text_size = strnlen(body, size - 2 - 3 * calls);
  char* text = static_cast<char*>(std::malloc(text_size + 1));
  std::memcpy(text, body, text_size);
  text[text_size] = '\0';
  const auto length = static_cast<int32_t>(text_size);

  Segmenter* reporting = init_segmenter(language, 0, line_mode, on_sentence);
  Segmenter* silent = init_segmenter(language, 0, line_mode, nullptr);
  check(reporting != nullptr && silent != nullptr);
  void* tokenizer = equipped ? qa_tokenizer_create(language) : nullptr;
  // The compiled-in lexicon: loading the installed word lists per input would
  // leave no time for fuzzing.
  void* morph = equipped ? qal_morph_create_embedded(language) : nullptr;
  for (Segmenter* segmenter : {reporting, silent}) {
    if (tokenizer != nullptr) check(segmenter_use_tokenizer(segmenter, tokenizer) == 0);
    if (tokenizer != nullptr && morph != nullptr) check(segmenter_use_morph(segmenter, morph) == 0);
  }

  int32_t start = 0, end = 0;
  std::vector<int32_t> reference;
  {
    // The whole text once, with the callback: what passes over lists that
    // cover it must report too.
    Call current;
    current.scan_start = &start;
    current.text_length = length;
    current.ends = &reference;
    call = &current;
    segmentation(text, length, reporting, &start, &end);
    call = nullptr;
  }
  whole_text_ends = &reference;

  HostList lists[2];
  build_list(&lists[0], text, length, 0, 0, false, false);
  build_list(&lists[1], text, length, 7, 1, false, false);
  Input input{data + 2, 3 * calls};
  for (size_t i = 0; i < calls; ++i) {
    const uint8_t kind = input.next();
    const uint8_t a = input.next();
    const uint8_t b = input.next();
    HostList& host = lists[kind & 1];
    const int32_t position = (a | b << 8) % (length + 3) - 1;  // -1 to past the NUL
    switch ((kind >> 1) % 8) {
      case 0:
        run_text_call(text, length, position, reporting, true, &start, &end);
        break;
      case 1:
        run_text_call(text, length, position, silent, false, &start, &end);
        break;
      case 2:
        walk_every_position(text, length, silent);
        break;
      case 3:
        // A pass over the list, or part of one: a few calls in a row.
        for (int k = 0; k <= a % 4; ++k) run_list_call(&host, reporting, length);
        break;
      case 4:
        // The list on the other handle: that handle does not know where the
        // first one left it, so this pass may see ends again.
        segmentationSH(&host.list, silent);
        host.pass_clean = false;
        break;
      case 5:
        build_list(&host, text, length, a, b, hostile, past_nul);
        break;
      case 6:
        // The host starts the list over from its first fragment.
        host.list.cursor = (a & 1) != 0 ? host.list.first : nullptr;
        host.pass_clean = false;
        break;
      default:
        // The host shortens or moves the fragment under the cursor.
        if (Fragment* f = host.list.cursor) {
          f->end = std::max(f->start, std::min(length, f->start + a % 32));
          if ((b & 1) != 0) f->start = std::min(f->end, f->start + b % 8);
          host.pass_clean = false;
          classify(&host, length);
        }
        break;
    }
  }
  // Finally a pass over each list to its end, and a whole new one.
  for (HostList& host : lists) {
    finish_pass(&host, reporting, length);
    finish_pass(&host, reporting, length);
  }
  whole_text_ends = nullptr;

  deinit_segmenter(reporting);
  deinit_segmenter(silent);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  std::free(text);
  return 0;
}
