// lexgen: compiles the lexicon files of one language into the tables that the
// morphology library searches (keys, senses, string pool) and into the
// abbreviation table of the tokenizer. Runs at build time; the output is
// reproducible (sorted, no dates, input names as given).
//
// Usage: lexgen NAME MORPH_OUT ABBREVIATION_OUT FILE...
//
// Input files are UTF-8 text, converted to Windows-1252. A line is one of
//   # comment
//   @CLASS                 the class of the word lines that follow
//   word word form=lemma   word lines: entries of the current class
//   form<TAB>classes[<TAB>lemma]
// where classes is a comma-separated list of noun proper verb aux adj adv det prep
// pron conj num intj part name abbr:title abbr:inner abbr:final abbr:number.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "morphology/fold.h"
#include "morphology/lexicon_table.h"
#include "morphology/morphology.h"

namespace {

struct ClassName {
  const char* name;
  int code;
  int abbreviation_kind;  // 0: no abbreviation
};

constexpr ClassName class_names[] = {
    {"noun", QAL_MORPH_NOUN, 0},
    {"proper", QAL_MORPH_PROPER, 0},
    {"verb", QAL_MORPH_VERB, 0},
    {"aux", QAL_MORPH_AUXILIARY, 0},
    {"adj", QAL_MORPH_ADJECTIVE, 0},
    {"adv", QAL_MORPH_ADVERB, 0},
    {"pron", QAL_MORPH_PRONOUN, 0},
    {"det", QAL_MORPH_DETERMINER, 0},
    {"prep", QAL_MORPH_PREPOSITION, 0},
    {"conj", QAL_MORPH_CONJUNCTION, 0},
    {"num", QAL_MORPH_NUMERAL, 0},
    {"intj", QAL_MORPH_INTERJECTION, 0},
    {"part", QAL_MORPH_PARTICLE, 0},
    {"name", QAL_MORPH_NAME, 0},
    {"abbr:title", QAL_MORPH_ABBREVIATION, 1},
    {"abbr:inner", QAL_MORPH_ABBREVIATION, 2},
    {"abbr:final", QAL_MORPH_ABBREVIATION, 3},
    {"abbr:number", QAL_MORPH_ABBREVIATION, 4},
};

// The characters of 0x80-0x9F in Windows-1252, as Unicode code points.
constexpr uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool to_cp1252(const std::string& utf8, std::string* out) {
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else
      return false;
    if (i + n > utf8.size()) return false;
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(static_cast<char>(cp));
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (cp1252_high[k] == cp && cp != 0) found = k;
    if (found < 0) return false;
    out->push_back(static_cast<char>(0x80 + found));
  }
  return true;
}

std::string folded(const std::string& form) {
  std::string key(form);
  for (char& c : key) c = static_cast<char>(morph::fold(c));
  return key;
}

struct Sense {
  std::string lemma;
  uint32_t classes;
};

class Builder {
 public:
  bool add(const std::string& form, const std::string& class_list, const std::string& lemma,
           const std::string& where) {
    uint32_t classes = 0;
    int kind = 0;
    std::stringstream list(class_list);
    std::string name;
    while (std::getline(list, name, ',')) {
      const ClassName* match = nullptr;
      for (const auto& c : class_names)
        if (name == c.name) match = &c;
      if (match == nullptr) {
        std::fprintf(stderr, "%s: unknown class '%s'\n", where.c_str(), name.c_str());
        return false;
      }
      classes |= 1u << match->code;
      if (match->abbreviation_kind != 0) kind = match->abbreviation_kind;
    }
    if (form.empty() || lemma.empty() || classes == 0) {
      std::fprintf(stderr, "%s: empty form, lemma or class\n", where.c_str());
      return false;
    }
    if (kind != 0) abbreviations_[form] = kind;
    auto& senses = entries_[folded(form)];
    for (auto& sense : senses) {
      if (sense.lemma == lemma) {
        sense.classes |= classes;
        return true;
      }
    }
    if (senses.size() == morph::max_senses) {
      std::fprintf(stderr, "%s: more than %u base forms for one form\n", where.c_str(),
                   morph::max_senses);
      return false;
    }
    senses.push_back({lemma, classes});
    return true;
  }

  bool write_morph(const std::string& name, const std::string& path) {
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // key offset, first sense
    std::vector<uint32_t> counts;
    std::vector<std::pair<uint32_t, uint32_t>> senses;
    for (const auto& [key, list] : entries_) {
      keys.emplace_back(intern(key), static_cast<uint32_t>(senses.size()));
      counts.push_back(static_cast<uint32_t>(list.size()));
      for (const auto& sense : list) senses.emplace_back(intern(sense.lemma), sense.classes);
    }
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "// Generated by lexgen from the %s lexicon files. Do not edit.\n",
                 name.c_str());
    std::fprintf(out, "namespace lexicon_%s {\n", name.c_str());
    write_pool(out);
    std::fprintf(out, "constexpr morph::LexiconKey keys[] = {\n");
    for (size_t i = 0; i < keys.size(); ++i)
      std::fprintf(out, "{%u,%uu},\n", keys[i].first, keys[i].second << 4 | counts[i]);
    std::fprintf(out, "};\nconstexpr morph::LexiconSense senses[] = {\n");
    for (const auto& [lemma, classes] : senses) std::fprintf(out, "{%u,0x%xu},\n", lemma, classes);
    std::fprintf(out, "};\nconstexpr morph::Lexicon lexicon{pool, keys, %zu, senses};\n",
                 keys.size());
    std::fprintf(out, "}  // namespace lexicon_%s\n", name.c_str());
    return std::fclose(out) == 0;
  }

  bool write_abbreviations(const std::string& name, const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "// Generated by lexgen from the %s lexicon files. Do not edit.\n",
                 name.c_str());
    std::fprintf(out, "namespace abbreviations_%s {\n", name.c_str());
    std::fprintf(out, "constexpr morph::Abbreviation table[] = {\n");
    for (const auto& [text, kind] : abbreviations_) {
      std::fprintf(out, "{");
      write_literal(out, text);
      std::fprintf(out, ",morph::AbbreviationKind(%d)},\n", kind);
    }
    if (abbreviations_.empty()) std::fprintf(out, "{\"\",morph::AbbreviationKind(0)},\n");
    std::fprintf(out, "};\nconstexpr size_t count = %zu;\n}  // namespace abbreviations_%s\n",
                 abbreviations_.size(), name.c_str());
    return std::fclose(out) == 0;
  }

 private:
  uint32_t intern(const std::string& text) {
    const auto it = offsets_.find(text);
    if (it != offsets_.end()) return it->second;
    const auto offset = static_cast<uint32_t>(pool_.size());
    pool_ += text;
    pool_.push_back('\0');
    offsets_.emplace(text, offset);
    return offset;
  }

  static void write_literal(std::FILE* out, const std::string& text) {
    std::fputc('"', out);
    for (const char c : text) {
      const auto b = static_cast<uint8_t>(c);
      if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\' || c == '?')
        std::fprintf(out, "\\%03o", b);
      else
        std::fputc(c, out);
    }
    std::fputc('"', out);
  }

  void write_pool(std::FILE* out) const {
    std::fprintf(out, "constexpr char pool[] =\n");
    for (size_t i = 0; i < pool_.size(); i += 96) {
      write_literal(out, pool_.substr(i, 96));
      std::fputc('\n', out);
    }
    if (pool_.empty()) std::fprintf(out, "\"\"\n");
    std::fprintf(out, ";\n");
  }

  std::map<std::string, std::vector<Sense>> entries_;  // folded form -> senses
  std::map<std::string, int> abbreviations_;           // form -> kind
  std::string pool_;
  std::unordered_map<std::string, uint32_t> offsets_;
};

bool read_file(const char* path, Builder* builder) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lexgen: cannot read %s\n", path);
    return false;
  }
  std::string raw;
  std::string line;
  std::string current_class;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string where = std::string(path) + ":" + std::to_string(number);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!to_cp1252(raw, &line)) {
      std::fprintf(stderr, "%s: not UTF-8 or not in Windows-1252\n", where.c_str());
      return false;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.find('\t') != std::string::npos) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      std::string field;
      while (std::getline(split, field, '\t')) fields.push_back(field);
      if (fields.size() < 2 || fields.size() > 3) {
        std::fprintf(stderr, "%s: expected form, classes and an optional lemma\n", where.c_str());
        return false;
      }
      if (!builder->add(fields[0], fields[1], fields.size() == 3 ? fields[2] : fields[0], where))
        return false;
      continue;
    }
    if (line[0] == '@') {
      current_class = line.substr(1);
      continue;
    }
    if (current_class.empty()) {
      std::fprintf(stderr, "%s: word line before any @class line\n", where.c_str());
      return false;
    }
    std::stringstream words(line);
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      const std::string form = word.substr(0, eq);
      const std::string lemma = eq == std::string::npos ? form : word.substr(eq + 1);
      if (!builder->add(form, current_class, lemma, where)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: lexgen NAME MORPH_OUT ABBREVIATION_OUT FILE...\n");
    return 2;
  }
  Builder builder;
  for (int i = 4; i < argc; ++i)
    if (!read_file(argv[i], &builder)) return 1;
  if (!builder.write_morph(argv[1], argv[2]) || !builder.write_abbreviations(argv[1], argv[3])) {
    std::fprintf(stderr, "lexgen: cannot write the output\n");
    return 1;
  }
  return 0;
}
