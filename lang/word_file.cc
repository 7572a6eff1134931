#include "lang/word_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lang/cp1252.h"

namespace lang {
namespace {

// The length of the UTF-8 sequence that starts at `at`, with its code point,
// or 0 when the bytes there are no valid sequence.
size_t utf8_sequence(std::string_view text, size_t at, char32_t* code_point) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t n;
  char32_t cp;
  if (b < 0x80) {
    *code_point = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  *code_point = cp;
  return n;
}

// The end of the run of ASCII bytes that starts at `at`, looked for eight
// bytes at a time: word lists are ASCII but for a byte here and there.
size_t ascii_end(std::string_view text, size_t at) {
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, 8);
    if ((bytes & 0x8080808080808080u) != 0) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

bool is_utf8(std::string_view text) {
  char32_t cp;
  for (size_t i = ascii_end(text, 0); i < text.size(); i = ascii_end(text, i)) {
    const size_t n = utf8_sequence(text, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool utf8_to_cp1252(std::string_view utf8, std::string* out) {
  // Windows-1252 takes a byte for each character, never more than UTF-8.
  out->resize(utf8.size());
  char* const start = out->data();
  char* at = start;
  char32_t cp;
  bool ok = true;
  for (size_t i = 0; i < utf8.size();) {
    // A run of ASCII, most of a word list, goes over as it stands.
    const size_t ascii = ascii_end(utf8, i);
    std::memcpy(at, utf8.data() + i, ascii - i);
    at += ascii - i;
    i = ascii;
    if (i == utf8.size()) break;
    const size_t n = utf8_sequence(utf8, i, &cp);
    const int byte = n == 0 ? -1 : cp1252_byte(cp);
    if (byte < 0) {
      ok = false;
      break;
    }
    *at++ = static_cast<char>(byte);
    i += n;
  }
  out->resize(static_cast<size_t>(at - start));
  return ok;
}

bool WordFile::open(const char* path, std::string* error) {
  text_.clear();
  position_ = 0;
  line_number_ = 0;
  // Closed however the reading ends, running out of memory included.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      path != nullptr ? std::fopen(path, "rb") : nullptr, &std::fclose);
  // Windows refuses to open a folder at all, with no word of why.
  struct stat status {};
  if (file == nullptr && path != nullptr && stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
    *error = std::string(path) + ": is a directory";
    return false;
  }
  if (file == nullptr) {
    *error = std::string(path != nullptr ? path : "(null)") + ": " +
             (path != nullptr ? std::strerror(errno) : "no file name");
    return false;
  }
  // A folder opens for reading too, and tells a size no memory holds.
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    *error = std::string(path) + ": is a directory";
    return false;
  }
  // Room for the whole file at once, when its size can be told.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0) text_.reserve(static_cast<size_t>(size));
    std::rewind(file.get());
  }
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text_.append(chunk, got);
  if (std::ferror(file.get()) != 0) {
    *error = std::string(path) + ": read error";
    return false;
  }
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
  utf8_ = is_utf8(std::string_view(text_).substr(position_));
  return true;
}

bool WordFile::next(std::string* line) {
  std::string_view view;
  if (!next(&view)) return false;
  line->assign(view);
  return true;
}

bool WordFile::next(std::string_view* line) {
  while (position_ < text_.size()) {
    size_t end = text_.find('\n', position_);
    if (end == std::string::npos) end = text_.size();
    size_t first = position_;
    size_t last = end;
    position_ = end + 1;
    ++line_number_;
    while (first < last && is_blank(text_[first])) ++first;
    while (last > first && is_blank(text_[last - 1])) --last;
    if (first == last || text_[first] == '#') continue;
    const std::string_view raw(text_.data() + first, last - first);
    // A line that needs no conversion is given where it stands.
    unencodable_ = false;
    *line = raw;
    if (utf8_ && ascii_end(raw, 0) != raw.size()) {
      unencodable_ = !utf8_to_cp1252(raw, &line_);
      if (!unencodable_) *line = line_;
    }
    return true;
  }
  return false;
}

// Whether one of the flags is among those to skip, each of one byte or, for
// `pairs`, of two.
static bool has_flag_of(std::string_view flags, std::string_view skip, bool pairs) {
  if (!pairs) return flags.find_first_of(skip) != std::string_view::npos;
  for (size_t i = 0; i + 1 < flags.size(); i += 2)
    for (size_t k = 0; k + 1 < skip.size(); k += 2)
      if (flags[i] == skip[k] && flags[i + 1] == skip[k + 1]) return true;
  return false;
}

std::string_view hunspell_word(std::string_view line, std::string_view skip, bool pairs) {
  const size_t blank = std::min(line.find(' '), line.find('\t'));
  const size_t slash = line.find('/');
  if (blank != std::string_view::npos && (slash == std::string_view::npos || slash > blank))
    return {};
  const std::string_view word = line.substr(0, std::min(slash, line.size()));
  if (word.find_first_not_of("0123456789") == std::string_view::npos) return {};
  if (slash != std::string_view::npos) {
    const std::string_view flags = line.substr(slash + 1, blank - std::min(blank, slash + 1));
    if (has_flag_of(flags, skip, pairs)) return {};
  }
  return word;
}

namespace {

// The blank-separated fields of a line.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t from = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > from) fields.push_back(line.substr(from, at - from));
  }
  return fields;
}

// Whether `stem` ends in what `condition` describes.
bool meets(std::string_view stem, std::string_view condition) {
  std::vector<std::string_view> elements;  // each a byte, "." or a [set]
  for (size_t i = 0; i < condition.size();) {
    size_t end = i + 1;
    if (condition[i] == '[') {
      end = condition.find(']', i);
      if (end == std::string_view::npos) return false;
      ++end;
    }
    elements.push_back(condition.substr(i, end - i));
    i = end;
  }
  if (elements.size() > stem.size()) return false;
  const size_t start = stem.size() - elements.size();
  for (size_t k = 0; k < elements.size(); ++k) {
    const std::string_view e = elements[k];
    const char c = stem[start + k];
    if (e == ".") continue;
    if (e.size() == 1) {
      if (e[0] != c) return false;
      continue;
    }
    const bool negated = e.size() > 2 && e[1] == '^';
    const std::string_view set = e.substr(negated ? 2 : 1, e.size() - (negated ? 3 : 2));
    if ((set.find(c) != std::string_view::npos) == negated) return false;
  }
  return true;
}

}  // namespace

bool read_hunspell_suffixes(const char* aff_path, HunspellSuffixes* suffixes) {
  WordFile file;
  std::string ignored;
  if (!file.open(aff_path, &ignored)) return false;
  *suffixes = HunspellSuffixes();
  std::string line;
  while (file.next(&line)) {
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() < 2) continue;
    const std::string_view name = fields[0];
    const std::string_view value = fields[1];
    if (name == "FLAG") {
      // UTF-8 flags are single bytes once the lines are Windows-1252, as
      // the stem list's are when read.
      if (value == "long")
        suffixes->pairs = true;
      else if (value != "UTF-8")
        return false;
    }
    const size_t flag_size = suffixes->pairs ? 2 : 1;
    const std::string_view flag = value.substr(0, flag_size);
    if (name == "ONLYINCOMPOUND" || name == "FORBIDDENWORD") suffixes->skip.append(flag);
    if (name == "NEEDAFFIX" || name == "PSEUDOROOT") suffixes->need_affix.append(flag);
    if (name == "ONLYINCOMPOUND" || name == "FORBIDDENWORD" || name == "NEEDAFFIX" ||
        name == "PSEUDOROOT")
      suffixes->no_stem.append(flag);
    // "SFX flag strip add[/flags] condition ...", after its header line
    // "SFX flag cross count".
    const bool header = fields.size() >= 4 && (fields[2] == "Y" || fields[2] == "N") &&
                        fields[3].find_first_not_of("0123456789") == std::string_view::npos;
    if (name == "SFX" && fields.size() >= 5 && !header) {
      const std::string_view add = fields[3].substr(0, fields[3].find('/'));
      // The entries of one flag stand together, after its header.
      auto& by_flag = suffixes->by_flag;
      if (by_flag.empty() || by_flag.back().first != value)
        by_flag.push_back({std::string(value), {}});
      by_flag.back().second.push_back({fields[2] == "0" ? "" : std::string(fields[2]),
                                       add == "0" ? "" : std::string(add), std::string(fields[4])});
    }
  }
  // No std::map here: a symbol that it leaves in the library would keep the
  // library from ever being unloaded.
  std::stable_sort(suffixes->by_flag.begin(), suffixes->by_flag.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool hunspell_skip_flags(const char* aff_path, std::string* skip, bool* pairs) {
  HunspellSuffixes suffixes;
  if (!read_hunspell_suffixes(aff_path, &suffixes)) return false;
  *skip = suffixes.no_stem;
  *pairs = suffixes.pairs;
  return true;
}

void hunspell_forms(std::string_view line, const HunspellSuffixes& suffixes, size_t limit,
                    std::vector<std::string>* forms) {
  forms->clear();
  const std::string_view stem = hunspell_word(line, suffixes.skip, suffixes.pairs);
  if (stem.empty()) return;
  const size_t slash = line.find('/');
  const std::string_view flags = slash == std::string_view::npos
                                     ? std::string_view()
                                     : line.substr(slash + 1, line.find_first_of(" \t", slash) -
                                                                  std::min(line.size(), slash + 1));
  if (!has_flag_of(flags, suffixes.need_affix, suffixes.pairs)) forms->emplace_back(stem);
  const size_t step = suffixes.pairs ? 2 : 1;
  for (size_t i = 0; i + step <= flags.size() && forms->size() < limit; i += step) {
    const std::string_view flag = flags.substr(i, step);
    const auto found =
        std::lower_bound(suffixes.by_flag.begin(), suffixes.by_flag.end(), flag,
                         [](const auto& entry, std::string_view f) { return entry.first < f; });
    if (found == suffixes.by_flag.end() || found->first != flag) continue;
    for (const HunspellSuffixes::Suffix& suffix : found->second) {
      if (forms->size() >= limit) break;
      if (suffix.strip.size() > stem.size() || !meets(stem, suffix.condition) ||
          stem.substr(stem.size() - suffix.strip.size()) != suffix.strip)
        continue;
      std::string form(stem.substr(0, stem.size() - suffix.strip.size()));
      form += suffix.add;
      if (!form.empty()) forms->push_back(std::move(form));
    }
  }
}

std::string decimal(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

std::string line_message(const char* path, int64_t line, const std::string& message) {
  return std::string(path) + ":" + decimal(line) + ": " + message;
}

void write_message(const std::string& message, char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return;
  const size_t length = std::min(message.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, message.data(), length);
  buffer[length] = '\0';
}

}  // namespace lang
