// Drives the whole public interface the way a careless host might: one
// handle with a callback and one without, fed a random mix of calls on the
// same text (the whole text, single positions, every position, fragment
// lists of random shapes, two lists interleaved, lists rebuilt, restarted or
// edited between calls), in every language and line mode. It checks what
// the interface promises: results 0 or 1, no offset past the text's NUL,
// positions inside the sentence returned for them, and no end reported
// twice in one pass over a list.
//
// Input: [setup] [call count] [count x (call, a, b)] [text...]
// setup: bits 0-1 language (0, 1, 2, 7), bit 2 line mode, bit 3 our tokenizer
// and morphology attached, bit 4 lists may hold shapes a host must not build
// but the library checks (starts running back, negative offsets, ends before
// starts, an end at INT32_MAX), bit 5 the last fragment ends past the NUL.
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
  bool well_formed = true;  // in text order, inside the text
  bool pass_clean = true;   // no edits since the pass began
  std::vector<int32_t> pass_ends;  // placed in the text, this pass
};

// What the callback reports into: set around every driver call.
struct Call {
  const int32_t* scan_start = nullptr;  // segmentation: *start as it moves
  HostList* host = nullptr;             // segmentationSH
  int32_t base = 0;                     // segmentationSH: where offsets count from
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
  const int64_t placed =
      int64_t{end} + (call->host != nullptr ? call->base : *call->scan_start);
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
  host->well_formed = true;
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
      case 1:  // a gap
        start = std::min(length, start + static_cast<int32_t>(random() % 9));
        break;
      default:
        if (i > 0) start = std::min(length, start + step);
        break;
    }
    f.start = start;
    f.end = random() % 6 == 0 ? start : std::min(length, start + step);
    if (hostile && random() % 5 == 0) {
      switch (random() % 4) {
        case 0:
          f.start = start - 1 - static_cast<int32_t>(random() % 16);  // runs back
          break;
        case 1:
          f.start = -1 - static_cast<int32_t>(random() % 4);
          break;
        case 2:
          f.end = f.start - 1 - static_cast<int32_t>(random() % 4);
          break;
        default:
          f.end = INT32_MAX;
          break;
      }
      host->well_formed = false;
    }
    f.next = i + 1 < count ? &host->fragments[i + 1] : nullptr;
  }
  if (past_nul) host->fragments.back().end = length + 1 + b % 7;
  if (past_nul) host->well_formed = false;
  host->list = FragmentList{text, {}, host->fragments.data(), 0, nullptr};
  host->pass_clean = true;
  host->pass_ends.clear();
}

// Where the offsets of the next segmentationSH call on `host` count from.
int32_t report_base(const HostList& host) {
  const Fragment* f = host.list.cursor;
  if (f == nullptr) return 0;
  return f->start;
}

void run_list_call(HostList* host, Segmenter* segmenter, int32_t length) {
  const bool fresh = host->list.cursor == nullptr;
  if (fresh) {
    host->pass_clean = true;
    host->pass_ends.clear();
  }
  std::vector<int32_t> ends;
  Call current;
  current.host = host;
  current.base = report_base(*host);
  current.text_length = length;
  current.ends = &ends;
  call = &current;
  const int32_t result = segmentationSH(&host->list, segmenter);
  call = nullptr;
  check(result == 0 || result == 1);
  const Fragment* cursor = host->list.cursor;
  check(cursor == nullptr || (cursor >= host->fragments.data() &&
                              cursor < host->fragments.data() + host->fragments.size()));
  if (host->well_formed && host->pass_clean) {
    for (const int32_t end : ends) {
      check(std::find(host->pass_ends.begin(), host->pass_ends.end(), end) ==
            host->pass_ends.end());
      host->pass_ends.push_back(end);
    }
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
  void* morph = equipped ? qal_morph_create(language) : nullptr;
  for (Segmenter* segmenter : {reporting, silent}) {
    if (tokenizer != nullptr) check(segmenter_use_tokenizer(segmenter, tokenizer) == 0);
    if (tokenizer != nullptr && morph != nullptr)
      check(segmenter_use_morph(segmenter, morph) == 0);
  }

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
    int32_t start = 0, end = 0;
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
      case 4:
        // A pass over the list, or part of one: a few calls in a row.
        for (int k = 0; k <= a % 4; ++k) run_list_call(&host, reporting, length);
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
        }
        break;
    }
  }
  // Finally complete passes over both lists, as a host would end.
  for (HostList& host : lists) {
    for (size_t k = 0; k < 2 * host.fragments.size() + 2; ++k) {
      run_list_call(&host, reporting, length);
      if (host.list.cursor == nullptr) break;
    }
  }

  deinit_segmenter(reporting);
  deinit_segmenter(silent);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  std::free(text);
  return 0;
}
