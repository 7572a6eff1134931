// The other languages end to end, as a host calls them through the C++
// header with our tokenizer and morphology: by class, what their
// descriptors and lexicons decide, and the same text without lists
// ("xx" stands for a code that names no language), where it differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "segmenter/segmenter.hpp"

namespace {

std::vector<std::string> sentences_of(int32_t language, std::string_view text) {
  segmenter::Segmenter segmenter(segmenter::Options{.language = language});
  std::vector<std::string> out;
  for (const std::string_view sentence : segmenter.sentences(text)) out.emplace_back(sentence);
  return out;
}

TEST(Languages, EachClassByItsDescriptor) {
  struct Case {
    int line;
    const char* language;  // a name of lang/languages.inc, or "xx" for none
    const char* text;      // UTF-8
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      // Titles before a name, initials before a surname that is a word too.
      {__LINE__,
       "fr",
       "Selon M. Parent, tout va bien. La suite.",
       {"Selon M. Parent, tout va bien.", "La suite."}},
      {__LINE__,
       "xx",
       "Volgens dhr. Jansen is het zo. Daarna niet.",
       {"Volgens dhr.", "Jansen is het zo.", "Daarna niet."}},
      {__LINE__,
       "es",
       "Llegó el Sr. García con la Sra. Pérez. Luego se fue.",
       {"Llegó el Sr. García con la Sra. Pérez.", "Luego se fue."}},
      {__LINE__,
       "pt",
       "Ele viu A. Silva na Av. Paulista. Depois saiu.",
       {"Ele viu A. Silva na Av. Paulista.", "Depois saiu."}},
      {__LINE__,
       "nl",
       "Volgens dhr. Jansen is het c.q. de zaak van blz. 5. Daarna niet.",
       {"Volgens dhr. Jansen is het c.q. de zaak van blz. 5.", "Daarna niet."}},
      {__LINE__,
       "it",
       "Come prevede dall'art. 1002 il codice, ecc. Il resto segue.",
       {"Come prevede dall'art. 1002 il codice, ecc.", "Il resto segue."}},
      // A preposition abbreviated goes on, a numbered table, plurals of
      // initials with a space, a starter after an abbreviation that closes.
      {__LINE__,
       "fr",
       "Il est mort en 14 apr. J.-C. dans sa villa. Voir le tab. 3 du rapport.",
       {"Il est mort en 14 apr. J.-C. dans sa villa.", "Voir le tab. 3 du rapport."}},
      {__LINE__,
       "es",
       "Viven en EE. UU. desde 2000. Lo vimos en EE. UU. Después nos fuimos.",
       {"Viven en EE. UU. desde 2000.", "Lo vimos en EE. UU.", "Después nos fuimos."}},
      {__LINE__,
       "it",
       "Ho visto cani, gatti ecc. Nel frattempo pioveva.",
       {"Ho visto cani, gatti ecc.", "Nel frattempo pioveva."}},
      // Quotation marks: a closing guillemet before the full stop, an
      // opening one after it, Dutch quotes that open with commas and close
      // with two apostrophes.
      {__LINE__,
       "fr",
       "C'est un aspect « formel ». De 1980 à 1983 elle part. « Tu pars ? » Oui.",
       {"C'est un aspect « formel ».", "De 1980 à 1983 elle part.", "« Tu pars ? »", "Oui."}},
      {__LINE__,
       "xx",
       "C'est un aspect « formel ». De 1980 à 1983 elle part.",
       {"C'est un aspect « formel ». De 1980 à 1983 elle part."}},
      {__LINE__,
       "es",
       "Se fue de la casa. « Nos vamos », dijo. Es todo.",
       {"Se fue de la casa.", "« Nos vamos », dijo.", "Es todo."}},
      {__LINE__,
       "nl",
       "Hij won de wedstrijd. ,, Het lijkt een droom. '' Daarna ging hij.",
       {"Hij won de wedstrijd.", ",, Het lijkt een droom. ''", "Daarna ging hij."}},
      // Ordinals that label an article, a unit after an abbreviation.
      {__LINE__,
       "pt",
       "Art. 3º. Fica revogada a lei. O resto vale.",
       {"Art. 3º. Fica revogada a lei.", "O resto vale."}},
      {__LINE__,
       "es",
       "La densidad era de 288,32 hab. / km². Tuvo importancia.",
       {"La densidad era de 288,32 hab. / km².", "Tuvo importancia."}},
      // A small word after a full stop between known words starts a
      // sentence, the verb form before it known through the suffixes of
      // the Hunspell list (where it is installed, else by the compiled-in
      // closed classes alone).
      {__LINE__,
       "it",
       "Lo abbiamo detto ieri. poi siamo andati via.",
       {"Lo abbiamo detto ieri.", "poi siamo andati via."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t code = 2;
    if (std::string_view(c.language) != "xx") {
      ASSERT_TRUE(segmenter::parse_language(c.language, &code));
    }
    EXPECT_EQ(sentences_of(code, c.text), c.sentences);
  }
}

}  // namespace
