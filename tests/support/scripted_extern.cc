// The scripted tokenizer and morphology, and the imported functions that
// forward to whichever script is installed.
#include "tests/support/scripted_extern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "extern/qal_morph.h"

namespace {
// The imported C functions receive no script, so they find it through these two pointers, which
// are null while none is installed.
ScriptedTokenizer* installed_tokenizer = nullptr;
ScriptedMorphology* installed_morphology = nullptr;

// A script is installed for as long as it lives, and only one of a kind.
template <typename Script>
void install(Script*& slot, Script* script, const char* name) {
  // A second script is reported as a test failure but still takes the slot.
  if (slot != nullptr) ADD_FAILURE() << "a " << name << " is installed already";
  slot = script;
}

template <typename Script>
void uninstall(Script*& slot, const Script* script) {
  // Clears the slot only for its present owner, so the end of a replaced script does not remove
  // the one that took over.
  if (slot == script) slot = nullptr;
}

// Makes text readable in failure messages: printable ASCII stays, while quotes, backslashes and
// other bytes become hex escapes, so byte 0xE9 shows as a backslash and xe9.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and give a wrong index into the
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}
}  // namespace

// One list as handed out: the records the code under test sees, the script
// they were built from (to spot writes to read-only fields) and, once freed,
// what the code under test left in them.
struct ScriptedTokenizer::HandedOut {
  // The records are separate heap blocks, so the raw pointers between them stay valid while the
  // vectors grow.
  std::unique_ptr<TokenList> list = std::make_unique<TokenList>();
  std::vector<std::unique_ptr<Token>> tokens;
  std::vector<std::unique_ptr<TokenInfo>> infos;
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<ScriptedToken> script;
  TokenList* address = nullptr;  // kept after the records are gone
  bool freed = false;
  // Copied from the records just before they are released; tokens() answers from it afterwards.
  std::vector<TokenState> final_state;

  // Copies what a test may look at, reading the text through the token so that changes made in
  // place show up.
  std::vector<TokenState> state() const {
    std::vector<TokenState> out;
    for (const auto& token : tokens) {
      out.push_back({.text = token->text != nullptr ? token->text : "",
                     .start = token->start,
                     .end = token->end,
                     .mark = token->mark});
    }
    return out;
  }

  // Compares the records with the script. A token's end, mark and text bytes are not compared, so
  // the code under test may change them; they are reported through state() instead.
  void check_read_only_fields() const {
    if (list->first != (tokens.empty() ? nullptr : tokens.front().get()) ||
        list->last != (tokens.empty() ? nullptr : tokens.back().get())) {
      ADD_FAILURE() << "TokenList.first or .last was overwritten";
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token& token = *tokens[i];
      const ScriptedToken& want = script[i];
      const Token* next = i + 1 < tokens.size() ? tokens[i + 1].get() : nullptr;
      const TokenInfo* info = infos[i].get();
      // The pointers must still lead to the blocks handed out, so a link to an equal copy counts
      // as overwritten. The kind is read only where an info exists, because want.info is empty
      // otherwise.
      if (token.type != want.type || token.start != want.start || token.flags != want.flags ||
          token.aux_flag != want.aux_flag || token.aux_count != want.aux_count ||
          token.next != next || token.info != info || token.text != texts[i].get() ||
          (info != nullptr && info->kind != *want.info)) {
        ADD_FAILURE() << "a read-only field of token " << i << " (" << quoted(want.text)
                      << ") was overwritten";
      }
    }
  }
};

ScriptedTokenizer::ScriptedTokenizer() { install(installed_tokenizer, this, "ScriptedTokenizer"); }

ScriptedTokenizer::~ScriptedTokenizer() {
  uninstall(installed_tokenizer, this);
  // Lists that the code under test did not give back by now become a test failure.
  const int outstanding = lists_outstanding();
  if (outstanding != 0) {
    ADD_FAILURE() << outstanding << " token list(s) never freed";
  }
}

// Stores the answer for one exact text. A negative start or end asks for the offset to be worked
// out: in "a b a", the tokens a, b, a get the starts 0, 2 and 4.
void ScriptedTokenizer::on(std::string_view text, std::vector<ScriptedToken> tokens) {
  int32_t previous_end = 0;
  for (ScriptedToken& token : tokens) {
    if (token.start < 0) {
      // The search resumes at the end of the token before; from 0 it would find the first "a"
      // again for a repeated word.
      const size_t at = text.find(token.text, static_cast<size_t>(previous_end));
      if (at == std::string_view::npos) {
        ADD_FAILURE() << "token " << quoted(token.text) << " is not in " << quoted(text)
                      << " after offset " << previous_end;
        // The failure is already reported; this gives the token, and the search for the next one,
        // a usable offset.
        token.start = previous_end;
      } else {
        token.start = static_cast<int32_t>(at);
      }
    }
    // An end given by the test is kept, so a token can span a different length than its text has.
    if (token.end < 0) {
      token.end = token.start + static_cast<int32_t>(token.text.size());
    }
    previous_end = token.end;
  }
  // Scripting the same text again replaces its earlier answer.
  script_[std::string(text)] = {.kind = Answer::Kind::tokens, .tokens = std::move(tokens)};
}

void ScriptedTokenizer::fail(std::string_view text, int32_t result) {
  script_[std::string(text)] = {.kind = Answer::Kind::failure, .result = result};
}

// A success without a list: process_string returns 0 and stores null, unlike a scripted empty
// list, which is a real list without tokens.
void ScriptedTokenizer::no_list(std::string_view text) {
  script_[std::string(text)] = {.kind = Answer::Kind::no_list};
}

// From here on an unscripted text is no test failure; process_string returns this result for it.
void ScriptedTokenizer::fail_others(int32_t result) { others_fail_ = result; }

int ScriptedTokenizer::lists_outstanding() const {
  int outstanding = 0;
  for (const auto& handed_out : lists_) outstanding += !handed_out->freed;
  return outstanding;
}

// Lists are numbered from 0 in the order they were handed out. The records of a freed list are
// gone, so its final_state answers in their place.
std::vector<TokenState> ScriptedTokenizer::tokens(size_t n) const {
  if (n >= lists_.size()) {
    ADD_FAILURE() << "no token list " << n << "; " << lists_.size() << " handed out";
    return {};
  }
  const HandedOut& handed_out = *lists_[n];
  return handed_out.freed ? handed_out.final_state : handed_out.state();
}

std::vector<TokenState> ScriptedTokenizer::last_tokens() const {
  if (lists_.empty()) {
    ADD_FAILURE() << "no token list was handed out";
    return {};
  }
  return tokens(lists_.size() - 1);
}

std::vector<int16_t> ScriptedTokenizer::last_marks() const {
  std::vector<int16_t> marks;
  for (const TokenState& token : last_tokens()) marks.push_back(token.mark);
  return marks;
}

// Finds the answer for a text. An unexpected call is reported here and gets the fixed failure; a
// null return means the text is unscripted but fail_others allows that, and the caller picks the
// result.
const ScriptedTokenizer::Answer* ScriptedTokenizer::answer_for(const char* text) {
  static const Answer failure{.kind = Answer::Kind::failure, .result = 1};
  if (text == nullptr) {
    ADD_FAILURE() << "the tokenizer was given a null text";
    return &failure;
  }
  const auto found = script_.find(std::string_view(text));
  if (found != script_.end()) return &found->second;
  if (!others_fail_.has_value()) {
    ADD_FAILURE() << "unscripted tokenizer call for " << quoted(text);
    return &failure;
  }
  return nullptr;
}

// Builds new records for each call, so changes to one list reach neither the script nor a later
// list for the same text.
TokenList* ScriptedTokenizer::hand_out(const Answer& answer) {
  auto handed_out = std::make_unique<HandedOut>();
  const size_t count = answer.tokens.size();
  for (size_t i = 0; i < count; ++i) {
    const ScriptedToken& want = answer.tokens[i];
    auto text = std::make_unique<char[]>(want.text.size() + 1);
    // Copies the NUL as well. The block has exactly this size, so a sanitizer can notice a write
    // past the text.
    std::memcpy(text.get(), want.text.c_str(), want.text.size() + 1);
    auto token = std::make_unique<Token>();
    token->type = want.type;
    token->text = text.get();
    token->start = want.start;
    token->end = want.end;
    token->aux_flag = want.aux_flag;
    token->aux_count = want.aux_count;
    token->mark = want.mark;
    token->flags = want.flags;
    std::unique_ptr<TokenInfo> info;
    if (want.info.has_value()) {
      info = std::make_unique<TokenInfo>();
      info->kind = *want.info;
      token->info = info.get();
    }
    handed_out->texts.push_back(std::move(text));
    // Stored even when null, so that index i means the same token in texts, infos, tokens and
    // script.
    handed_out->infos.push_back(std::move(info));
    handed_out->tokens.push_back(std::move(token));
  }
  // A second pass, because a token's successor does not exist yet while the token is built.
  // Writing the test as i + 1 < count matters for an empty list, where count - 1 would wrap
  // around.
  for (size_t i = 0; i + 1 < count; ++i) {
    handed_out->tokens[i]->next = handed_out->tokens[i + 1].get();
  }
  TokenList* list = handed_out->list.get();
  if (count != 0) {
    list->first = handed_out->tokens.front().get();
    list->last = handed_out->tokens.back().get();
  }
  // free_list recognises the list by this address, also after the record itself has been released.
  handed_out->address = list;
  handed_out->script = answer.tokens;
  lists_.push_back(std::move(handed_out));
  return list;
}

int32_t ScriptedTokenizer::process_string(void* tokenizer, char* text, TokenList** list,
                                          int32_t options, int32_t mode) {
  // Recorded before the answer is looked up, so failing and unscripted calls are in the record
  // too. This function takes no language, which -1 stands for.
  calls_.push_back({.function = TokenizeCall::Function::process_string,
                    .text = text != nullptr ? text : "",
                    .handle = tokenizer,
                    .options = options,
                    .language = -1,
                    .mode = mode});
  const Answer* answer = answer_for(text);
  const int32_t others_result = others_fail_.value_or(1);
  if (list == nullptr) {
    ADD_FAILURE() << "QaTokenizer_ProcessString without a list address";
    return 1;
  }
  // A failing call stores the decoy's address rather than null, so code that frees the list in
  // spite of the failure is caught in free_list.
  if (answer == nullptr || answer->kind == Answer::Kind::failure) {
    *list = &decoy_;
    return answer == nullptr ? others_result : answer->result;
  }
  if (answer->kind == Answer::Kind::no_list) {
    *list = nullptr;
    return 0;
  }
  *list = hand_out(*answer);
  return 0;
}

TokenList* ScriptedTokenizer::tokenize_char(void* handle, char* text, int32_t options,
                                            int32_t language, int32_t mode) {
  calls_.push_back({.function = TokenizeCall::Function::tokenize_char,
                    .text = text != nullptr ? text : "",
                    .handle = handle,
                    .options = options,
                    .language = language,
                    .mode = mode});
  const Answer* answer = answer_for(text);
  // There is no result code here, so a scripted failure, a scripted missing list and an unscripted
  // text all come back as null.
  if (answer == nullptr || answer->kind != Answer::Kind::tokens) return nullptr;
  return hand_out(*answer);
}

void ScriptedTokenizer::free_list(TokenList* list) {
  // The decoy was not built by hand_out, so it has no entry in lists_ and must be told apart
  // first.
  if (list == &decoy_) {
    ADD_FAILURE() << "freed the list stored by a failing tokenizer call";
    return;
  }
  // A freed list's address may come back for a later list, so the live
  // list of that address is the one meant.
  bool freed_before = false;
  for (size_t i = 0; i < lists_.size(); ++i) {
    HandedOut& handed_out = *lists_[i];
    if (handed_out.address != list) continue;
    if (handed_out.freed) {
      // Just remembered for now: if list 0 was freed and list 1 now has the same address, the
      // search must go on and free list 1.
      freed_before = true;
      continue;
    }
    // The check and the copy both read the records, so they must come before the resets below.
    handed_out.check_read_only_fields();
    handed_out.final_state = handed_out.state();
    handed_out.freed = true;
    // The memory really goes back here, so a sanitizer can report later use of the list; the entry
    // stays in lists_ to keep the numbering and to spot a second free.
    handed_out.list.reset();
    handed_out.tokens.clear();
    handed_out.infos.clear();
    handed_out.texts.clear();
    return;
  }
  if (freed_before) {
    ADD_FAILURE() << "a token list freed twice";
  } else {
    // A null list ends here too, since no entry has a null address.
    ADD_FAILURE() << "freed a token list that no tokenizer call returned";
  }
}

ScriptedMorphology::ScriptedMorphology() {
  install(installed_morphology, this, "ScriptedMorphology");
}

ScriptedMorphology::~ScriptedMorphology() { uninstall(installed_morphology, this); }

void ScriptedMorphology::knows(std::string_view word, MorphAnswer answer) {
  script_[std::string(word)] = {.known = true, .result = 0, .known_answer = std::move(answer)};
}

// The lookup then returns this result and leaves the caller's outputs untouched.
void ScriptedMorphology::unknown(std::string_view word, int32_t result) {
  script_[std::string(word)] = {.known = false, .result = result};
}

// Words in the order they were asked for, repeats included.
std::vector<std::string> ScriptedMorphology::words() const {
  std::vector<std::string> out;
  for (const MorphLookup& lookup : lookups_) out.push_back(lookup.word);
  return out;
}

int32_t ScriptedMorphology::has_lemma(void* morph, const char* word, char* lemma,
                                      int32_t lemma_size, int32_t* part_of_speech, int32_t* extra) {
  // A null handle is reported but the lookup still goes on; a null word ends it, as there is
  // nothing to record or search for.
  if (morph == nullptr) ADD_FAILURE() << "QalMorph_HasLemma with a null handle";
  if (word == nullptr) {
    ADD_FAILURE() << "QalMorph_HasLemma with a null word";
    return 1;
  }
  lookups_.push_back({.morph = morph, .word = word, .lemma_size = lemma_size});
  const auto found = script_.find(std::string_view(word));
  if (found == script_.end()) {
    // others_unknown_ silences the report only; the word counts as unknown, with result 1, in both
    // cases.
    if (!others_unknown_) {
      ADD_FAILURE() << "unscripted morphology lookup of " << quoted(word);
    }
    return 1;
  }
  const Answer& answer = found->second;
  if (!answer.known) return answer.result;
  const std::string& text = answer.known_answer.lemma;
  // A size of 0 or less writes nothing, which also keeps the subtraction below from wrapping.
  if (lemma != nullptr && lemma_size > 0) {
    // One byte is kept for the NUL: "running" with a lemma_size of 4 is cut to "run". The return
    // value does not tell that it was cut.
    const size_t kept = std::min(text.size(), static_cast<size_t>(lemma_size) - 1);
    std::memcpy(lemma, text.data(), kept);
    lemma[kept] = '\0';
  }
  if (part_of_speech != nullptr) {
    *part_of_speech = answer.known_answer.part_of_speech;
  }
  if (extra != nullptr) *extra = answer.known_answer.extra;
  return 0;
}

void* FakeTokenizerHandle::morph() const {
  void* morph = nullptr;
  // The slot is a byte offset into a raw record, so the pointer is copied bytewise, which needs no
  // alignment and no Token-like type there.
  std::memcpy(&morph, record_ + QA_TOKENIZER_MORPH_SLOT_OFFSET, sizeof morph);
  return morph;
}

void FakeTokenizerHandle::set_morph(void* morph) {
  std::memcpy(record_ + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph, sizeof morph);
}

extern "C" {

int32_t QaTokenizer_ProcessString(void* tokenizer, char* text, TokenList** list, int32_t options,
                                  int32_t mode) {
  // Without a script the call fails the test and returns an error, where following the null
  // pointer would crash the whole test program.
  if (installed_tokenizer == nullptr) {
    ADD_FAILURE() << "QaTokenizer_ProcessString without a ScriptedTokenizer";
    return 1;
  }
  return installed_tokenizer->process_string(tokenizer, text, list, options, mode);
}

TokenList* tokenize_char(void* handle, char* text, int32_t options, int32_t language,
                         int32_t mode) {
  if (installed_tokenizer == nullptr) {
    ADD_FAILURE() << "tokenize_char without a ScriptedTokenizer";
    return nullptr;
  }
  return installed_tokenizer->tokenize_char(handle, text, options, language, mode);
}

int32_t freeTokenHandle(TokenList* list) {
  if (installed_tokenizer == nullptr) {
    ADD_FAILURE() << "freeTokenHandle without a ScriptedTokenizer";
    return 0;
  }
  // Wrong frees are reported by free_list as test failures; the caller gets 0 regardless.
  installed_tokenizer->free_list(list);
  return 0;
}

int32_t QalMorph_HasLemma(void* morph, const char* word, char* lemma, int32_t lemma_size,
                          int32_t* part_of_speech, int32_t* extra) {
  // As for the tokenizer, a missing script is a test failure, and the word is answered as unknown.
  if (installed_morphology == nullptr) {
    ADD_FAILURE() << "QalMorph_HasLemma without a ScriptedMorphology";
    return 1;
  }
  return installed_morphology->has_lemma(morph, word, lemma, lemma_size, part_of_speech, extra);
}

}  // extern "C"
