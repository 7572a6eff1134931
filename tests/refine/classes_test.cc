// Each class of refinement, in English and German and in the languages whose
// writing shows a class, through the shipped libraries: the text, the
// sentences the layer gives (apart by " | ", a line break shown as "/"), and
// the refinement that decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "lang/languages.h"
#include "tests/refine/refine_fixture.h"

namespace {

using refine::LineBreaks;
using refine::Reason;
using refine_test::Layer;

// These four codes are constants worked out while compiling. A name the language table doesn't
// resolve to a usable entry breaks the build here, since a null pointer can't be followed in a
// constant expression, so no test ever starts with a wrong code. German and English rows write 0
// and 1 directly.
constexpr int32_t es = segmenter::language_named("es")->code;
constexpr int32_t fr = segmenter::language_named("fr")->code;
constexpr int32_t it = segmenter::language_named("it")->code;
constexpr int32_t pt = segmenter::language_named("pt")->code;

// One row of a table, shared by all the suites below. It is a plain aggregate, so the rows fill it
// by position and a new field has to go at the end or be added to each row. The unnamed namespace
// keeps it apart from the different Case in the line-break tests.
struct Case {
  int32_t language;  // 0 German, 1 English, or a code below
  // Written with accents and typographic quotes as the source has them; check() decides which
  // calls get this form and which get code page 1252.
  const char* text;
  // Each line break in the texts of these tables falls at a sentence end, so it shows here as " |
  // " too. The only slashes are those of the date in the timestamp row, which belong to the text.
  const char* sentences;
  // Anything but rules makes check() ask two more things of the row: that this reason turns up in
  // the result, and that the faithful sentences differ from the expected ones. A row with rules is
  // held to its sentences alone.
  Reason reason;  // the refinement that decides; rules where the faithful result stands
};

// Whether the reason decided an end of the result or took one away.
bool decided(const refine::Result& result, Reason reason) {
  // Both lists have to be searched, because a refinement can work either way. "Golf 8. | Er ist
  // neu." needs an end, which is found in ends; "ihren 100. Geburtstag" needs one gone, and an end
  // that is gone can only be found in removed. One match anywhere is enough; its offset isn't
  // compared.
  return std::any_of(result.ends.begin(), result.ends.end(),
                     [&](const refine::End& e) { return e.reason == reason; }) ||
         std::any_of(result.removed.begin(), result.removed.end(),
                     [&](const refine::Removal& r) { return r.reason == reason; });
}

// Each row gets a layer of its own, so nothing carries over from one case to the next. The
// expectations don't stop at the first failure: a row with wrong sentences still reports whether
// its reason was found.
void check(const Case& c) {
  Layer layer(c.language);
  const std::string text = c.text;
  // The layer's answer comes back in code page 1252, so the expected sentences are converted
  // before comparing. Without this, rows with umlauts, accents or bullets would differ in their
  // bytes though they read the same.
  const std::string expected = refine_test::cp1252(c.sentences);
  // The whole joined string is compared, so a missing, extra or shifted end fails alike. The
  // faithful sentences are worked out only when the comparison fails, to show what the rules alone
  // gave.
  EXPECT_EQ(layer.sentences(text), expected) << "faithful: " << layer.faithful_sentences(text);
  if (c.reason != Reason::rules) {
    // result() takes the converted bytes, while sentences() above takes the text as written. The
    // policy is automatic, so rows such as "1. Den Deckel abnehmen\n2. Das Wasser einfüllen" can
    // name line_break as their reason.
    EXPECT_TRUE(decided(layer.result(refine_test::cp1252(text), LineBreaks::automatic), c.reason))
        << refine::reason_name(c.reason);
    // Keeps a row from passing without its refinement: if the rules alone gave the expected
    // sentences, the row would prove nothing about the reason it names. Such a row belongs under
    // Reason::rules.
    EXPECT_NE(layer.faithful_sentences(text), expected) << "the rules decide this already";
  }
}

// The case's text in the test's name, so that a failure names it.
void PrintTo(const Case& c, std::ostream* out) { *out << c.text; }

// Adds nothing to the base class; it only gives the tables one suite to be instantiated on, so
// that a single test body serves them all.
class RefineClasses : public testing::TestWithParam<Case> {};

// Runs once for each row of each table instantiated below; a table without an INSTANTIATE line
// would never be checked.
TEST_P(RefineClasses, GivesTheSentencesReadersExpect) { check(GetParam()); }

// A label belongs to the item after it, so its own full stop is no end, and the end goes before
// the next label. "Choose one: a. The red one b. The blue one" has one inner end, before "b."; the
// first label stays with the words leading into it. When a break comes before the first label, as
// after "Options", the lead-in stands alone. The German rows that name line_break check the end at
// the break, not the label.
const Case list_labels[] = {
    {1, "1. Open the box\n2. Take out the lamp", "1. Open the box | 2. Take out the lamp",
     Reason::list_label},
    {1, "Options\na. Walk to the station\nb. Take the bus",
     "Options | a. Walk to the station | b. Take the bus", Reason::list_label},
    {1, "• 9. Return the form by Friday", "• 9. Return the form by Friday", Reason::list_label},
    {1, "C. The cheaper plan wins", "C. The cheaper plan wins", Reason::list_label},
    {1, "Contents\n1.1. Scope of the work\n1.2. Terms used here",
     "Contents | 1.1. Scope of the work | 1.2. Terms used here", Reason::list_label},
    {1, "Steps: 1.) Fill the kettle 2.) Boil the water 3.) Pour it.",
     "Steps: 1.) Fill the kettle | 2.) Boil the water | 3.) Pour it.", Reason::list_label},
    {0, "1. Den Deckel abnehmen\n2. Das Wasser einfüllen",
     "1. Den Deckel abnehmen | 2. Das Wasser einfüllen", Reason::line_break},
    {0, "Zutaten\na. Mehl und Zucker\nb. Drei frische Eier",
     "Zutaten | a. Mehl und Zucker | b. Drei frische Eier", Reason::list_label},
    {0, "2.1. Geltungsbereich\n2.2. Begriffe", "2.1. Geltungsbereich | 2.2. Begriffe",
     Reason::line_break},
    {0, "So geht es: 1.) Den Kessel füllen 2.) Das Wasser kochen",
     "So geht es: 1.) Den Kessel füllen | 2.) Das Wasser kochen", Reason::list_label},
    {1, "Choose one: a. The red one b. The blue one",
     "Choose one: a. The red one | b. The blue one", Reason::list_label},
    {1, "• 9. Return the form • 10. Sign the letter",
     "• 9. Return the form | • 10. Sign the letter", Reason::list_label},
    {0, "Es gibt zwei Wege: a) Den Zug nehmen b) Das Auto nehmen",
     "Es gibt zwei Wege: a) Den Zug nehmen | b) Das Auto nehmen", Reason::list_label},
    // Initials and numbers in brackets are no list.
    {1, "We saw A. B. Miller there.", "We saw A. B. Miller there.", Reason::rules},
    {1, "See items 1) and 2) above.", "See items 1) and 2) above.", Reason::rules},
};
// Makes one test per row, numbered from 0 in table order:
// ListLabels/RefineClasses.GivesTheSentencesReadersExpect/3 is "C. The cheaper plan wins". A row
// put in the middle shifts the numbers after it. Each prefix has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(ListLabels, RefineClasses, testing::ValuesIn(list_labels));

// Here one full stop both closes the abbreviation and ends the sentence, and what follows tells:
// "U.S. How do" is cut, "U.S. Navy" is not. With two abbreviations in a row, as in "Corp. Mr.
// Hale", only the first ends a sentence. An opening quotation mark goes with the sentence after
// the cut.
const Case closing_abbreviations[] = {
    {1, "We moved to the U.S. How do you like it?", "We moved to the U.S. | How do you like it?",
     Reason::closing_abbreviation},
    {1, "She sold Nordic Mining Corp. Mr. Hale bought it.",
     "She sold Nordic Mining Corp. | Mr. Hale bought it.", Reason::closing_abbreviation},
    {1, "They moved to Calif. \"The rent is lower,\" she said.",
     "They moved to Calif. | \"The rent is lower,\" she said.", Reason::closing_abbreviation},
    {1, "The train left at 6 p.m. Mrs. Lee missed it.",
     "The train left at 6 p.m. | Mrs. Lee missed it.", Reason::closing_abbreviation},
    {1, "The U.S. Navy sent a ship.", "The U.S. Navy sent a ship.", Reason::rules},
    {0, "Sie lebt in den U.S.A. Dort ist es warm.", "Sie lebt in den U.S.A. | Dort ist es warm.",
     Reason::closing_abbreviation},
    {0, "Er kaufte Brot, Käse u.a. „Das reicht“, sagte er.",
     "Er kaufte Brot, Käse u.a. | „Das reicht“, sagte er.", Reason::closing_abbreviation},
};
INSTANTIATE_TEST_SUITE_P(ClosingAbbreviations, RefineClasses,
                         testing::ValuesIn(closing_abbreviations));

// The reason covers more than words in small letters: "Co. KG" and "Bio. $" are held together
// under it as well. The last row is the limit in English: "early" is no abbreviation, so the
// sentence ends there although "then" is small.
const Case small_words_after[] = {
    {1, "He worked at Delta Cos. for a year.", "He worked at Delta Cos. for a year.",
     Reason::small_word_after},
    {1, "She joined Weber GmbH & Co. KG last year.", "She joined Weber GmbH & Co. KG last year.",
     Reason::small_word_after},
    {0, "Das gilt resp. für alle Mitglieder.", "Das gilt resp. für alle Mitglieder.",
     Reason::small_word_after},
    {0, "Die Muster SE & Co. KG zahlt gut.", "Die Muster SE & Co. KG zahlt gut.",
     Reason::small_word_after},
    {0, "Der Schaden lag bei 1,4 Bio. $ im Jahr.", "Der Schaden lag bei 1,4 Bio. $ im Jahr.",
     Reason::small_word_after},
    {1, "We left early. then it rained.", "We left early. | then it rained.", Reason::rules},
};
INSTANTIATE_TEST_SUITE_P(SmallWordsAfter, RefineClasses, testing::ValuesIn(small_words_after));

// An initial after a first name isn't enough to join. "Peter W. May" stays whole, while "Peter W.
// | He was brief." and "Henry V. | Parliament met" are cut, so the word after the initial has to
// count too. The rows with rules guard against joining too much.
const Case middle_initials[] = {
    {1, "We met Peter W. May at noon.", "We met Peter W. May at noon.", Reason::middle_initial},
    {1, "The report by James M. Trotter came late.", "The report by James M. Trotter came late.",
     Reason::middle_initial},
    {1, "The call came from Peter W. He was brief.", "The call came from Peter W. | He was brief.",
     Reason::rules},
    {0, "Wir trafen Hans W. Kurz im Park.", "Wir trafen Hans W. Kurz im Park.",
     Reason::middle_initial},
    {1, "The crown passed to Henry V. Parliament met in May.",
     "The crown passed to Henry V. | Parliament met in May.", Reason::rules},
    // An initial after a word that leads on, before a surname that is no
    // name of the lists.
    {it, "Il disco è dedicato a G. Love e ai suoi amici.",
     "Il disco è dedicato a G. Love e ai suoi amici.", Reason::middle_initial},
    {it, "Siamo finiti in serie B. Il campionato è lungo.",
     "Siamo finiti in serie B. | Il campionato è lungo.", Reason::rules},
};
INSTANTIATE_TEST_SUITE_P(MiddleInitials, RefineClasses, testing::ValuesIn(middle_initials));

// The ordinal refinement is held to both directions: "100. Geburtstag" must stay together and
// "Golf 8. | Er" must come apart, and both name the same reason. "120. | Helfer" shows that a
// capitalised noun after a number doesn't by itself make an ordinal.
const Case numbers[] = {
    {0, "Sie feiert ihren 100. Geburtstag im Mai.", "Sie feiert ihren 100. Geburtstag im Mai.",
     Reason::ordinal},
    {0, "Er fährt einen Golf 8. Er ist neu.", "Er fährt einen Golf 8. | Er ist neu.",
     Reason::ordinal},
    {0, "Der Stau stand auf der Autobahn 52. Von dort ging es langsam weiter.",
     "Der Stau stand auf der Autobahn 52. | Von dort ging es langsam weiter.", Reason::ordinal},
    {0, "Das Fest zum 125. Jubiläum war schön.", "Das Fest zum 125. Jubiläum war schön.",
     Reason::ordinal},
    {0, "Die Zahl stieg auf 120. Helfer suchen weiter.",
     "Die Zahl stieg auf 120. | Helfer suchen weiter.", Reason::rules},
    {0, "Wir kommen am 3. Oktober.", "Wir kommen am 3. Oktober.", Reason::rules},
    {0, "Er las bis Seite 153. Nebenan lachte jemand.",
     "Er las bis Seite 153. | Nebenan lachte jemand.", Reason::rules},
    // English numbers have no ordinals with a full stop.
    {1, "The team scored 100. Then it rained.", "The team scored 100. | Then it rained.",
     Reason::rules},
};
INSTANTIATE_TEST_SUITE_P(Numbers, RefineClasses, testing::ValuesIn(numbers));

// Each bracket holds an abbreviation whose full stop ends nothing, and the sentence ends only
// after the full stop behind the bracket. In "(on Oct. 17). | Having" the cut comes after ").", so
// both marks stay with the first sentence.
const Case closers_after_words[] = {
    {1, "The plan (drawn up by the U.S. Army). By May it was ready.",
     "The plan (drawn up by the U.S. Army). | By May it was ready.", Reason::closer_after_word},
    {1, "It opened late (on Oct. 17). Having waited, we left.",
     "It opened late (on Oct. 17). | Having waited, we left.", Reason::closer_after_word},
    {0, "Der Plan kam spät (von Meyer & Co. Hamburg). Danach geschah nichts.",
     "Der Plan kam spät (von Meyer & Co. Hamburg). | Danach geschah nichts.",
     Reason::closer_after_word},
};
INSTANTIATE_TEST_SUITE_P(ClosersAfterWords, RefineClasses, testing::ValuesIn(closers_after_words));

// A small letter after "!" may begin a sentence ("up! | it looks") or carry it on ("Oh! my dear",
// "surprise! but we"), so the mark alone can't decide. The German row names small_word_after
// because there the small word has the opposite effect and joins the parts.
const Case small_starts[] = {
    {1, "The site is finally up! it looks great.", "The site is finally up! | it looks great.",
     Reason::small_start},
    {1, "\"Oh! my dear,\" she cried.", "\"Oh! my dear,\" she cried.", Reason::rules},
    {1, "It was a real surprise! but we coped.", "It was a real surprise! but we coped.",
     Reason::rules},
    {1, "They say the cockerspaniel. no, it was a poodle.",
     "They say the cockerspaniel. | no, it was a poodle.", Reason::small_start},
    // German sentences begin with a capital: a small word goes on.
    {0, "Das Angebot war gut. und billig.", "Das Angebot war gut. und billig.",
     Reason::small_word_after},
};
INSTANTIATE_TEST_SUITE_P(SmallStarts, RefineClasses, testing::ValuesIn(small_starts));

// Only the first of the three inner ends has a full stop before it. The name and the date with its
// time become units of their own, and "PM" closes the stamp before the message begins.
const Case timestamps[] = {
    {1, "Thanks for the note. Ann Smith 08/16/2000 03:48 PM Bob, the call is at noon.",
     "Thanks for the note. | Ann Smith | 08/16/2000 03:48 PM | Bob, the call is at noon.",
     Reason::timestamp},
};
INSTANTIATE_TEST_SUITE_P(Timestamps, RefineClasses, testing::ValuesIn(timestamps));

// The end goes after the emoticon, which stays with its sentence, and in English even a small
// letter may follow: "soon :) | you should". The colon in "10:30" is the counterexample.
const Case emoticons[] = {
    {1, "Hope you hear from them soon :) you should ask again.",
     "Hope you hear from them soon :) | you should ask again.", Reason::emoticon},
    {0, "Das Essen war super :-) Wir kommen gern wieder.",
     "Das Essen war super :-) | Wir kommen gern wieder.", Reason::emoticon},
    {1, "We met at 10:30 today.", "We met at 10:30 today.", Reason::rules},
};
INSTANTIATE_TEST_SUITE_P(Emoticons, RefineClasses, testing::ValuesIn(emoticons));

// After a semicolon French, Spanish, Italian and Portuguese write small: a
// capital there begins a sentence, unless it is a name or the semicolons
// part the items of a list.
const Case semicolons[] = {
    {fr, "Il a fondé la ville en 1820 ; La même année, il est mort.",
     "Il a fondé la ville en 1820 ; | La même année, il est mort.", Reason::clause_mark},
    // The spaced closing mark of a quotation leaves no quotation open.
    {fr, "La course, appelée « Pan Am », est rapide ; Elle a lieu au Mexique.",
     "La course, appelée « Pan Am », est rapide ; | Elle a lieu au Mexique.", Reason::clause_mark},
    {fr, "Il aimait la mer ; elle préférait la montagne.",
     "Il aimait la mer ; elle préférait la montagne.", Reason::rules},
    {fr, "Il a vécu à Lyon ; Paris ne lui plaisait pas.",
     "Il a vécu à Lyon ; Paris ne lui plaisait pas.", Reason::rules},
    {fr, "Le menu propose trois plats : Soupe du jour ; Poisson grillé ; Tarte aux pommes.",
     "Le menu propose trois plats : Soupe du jour ; Poisson grillé ; Tarte aux pommes.",
     Reason::rules},
    {es, "Vivió muchos años en Sevilla; ¿Cómo llegó allí? Nadie lo sabe.",
     "Vivió muchos años en Sevilla; | ¿Cómo llegó allí? | Nadie lo sabe.", Reason::clause_mark},
    {es, "La especie vive en los ríos; Se alimenta de insectos.",
     "La especie vive en los ríos; | Se alimenta de insectos.", Reason::clause_mark},
    {es, "Estudió en Madrid; María, en cambio, en Roma.",
     "Estudió en Madrid; María, en cambio, en Roma.", Reason::rules},
    {it, "Il progetto è stato approvato nel 1990; Nello stesso anno è partito.",
     "Il progetto è stato approvato nel 1990; | Nello stesso anno è partito.", Reason::clause_mark},
    // Italian parts independent clauses with a semicolon, and with a colon
    // before a clause of its own; not before the phrase a colon announces.
    {it, "Il governo ha ridotto le pene; sono aumentati i controlli.",
     "Il governo ha ridotto le pene; | sono aumentati i controlli.", Reason::clause_mark},
    {it, "Il punto è questo: non possiamo aspettare oltre.",
     "Il punto è questo: | non possiamo aspettare oltre.", Reason::clause_mark},
    {it, "Hanno uno scopo preciso: stabilire un termine.",
     "Hanno uno scopo preciso: stabilire un termine.", Reason::rules},
    {pt, "Vendeu a casa em 1990; ela ficou em Lisboa.",
     "Vendeu a casa em 1990; ela ficou em Lisboa.", Reason::rules},
    // English keeps its semicolons inside the sentence.
    {1, "He left in May; The Times printed the story.",
     "He left in May; The Times printed the story.", Reason::rules},
};
// The mark stays with the sentence before it, together with the blank French puts ahead of it:
// "1820 ; | La même". The Spanish question row has two inner ends, and clause_mark has to be
// behind only one of them, since decided() looks for any match.
INSTANTIATE_TEST_SUITE_P(Semicolons, RefineClasses, testing::ValuesIn(semicolons));

// Portuguese quotes a sentence after a colon as a sentence of its own; a
// quoted phrase in small letters stays in the sentence.
const Case colon_quotations[] = {
    {pt, "O ministro afirmou: «Vamos cumprir o plano.» Depois saiu.",
     "O ministro afirmou: | «Vamos cumprir o plano.» | Depois saiu.", Reason::clause_mark},
    {pt, "Chamou-lhe: «um erro de contas».", "Chamou-lhe: «um erro de contas».", Reason::rules},
    {fr, "Le ministre a déclaré : « Nous tiendrons le plan. »",
     "Le ministre a déclaré : « Nous tiendrons le plan. »", Reason::rules},
};
// In the first row the quotation's end falls after the closing mark, not after the full stop
// inside it, so "»" stays with what it closes. The French row has the same shape and stays whole,
// which keeps the refinement from spreading to that language.
INSTANTIATE_TEST_SUITE_P(ColonQuotations, RefineClasses, testing::ValuesIn(colon_quotations));

// A Portuguese headline with no mark runs on into its text: a capitalised
// article after a word begins the text, since inside a sentence the
// language writes its articles small, even in names ("o Porto").
const Case headlines[] = {
    {pt, "Chuva forte fecha estradas no norte O temporal de ontem cortou três estradas.",
     "Chuva forte fecha estradas no norte | O temporal de ontem cortou três estradas.",
     Reason::unmarked_headline},
    {pt, "O jogo acabou tarde. Equipa vence em casa Os adeptos festejaram na rua.",
     "O jogo acabou tarde. | Equipa vence em casa | Os adeptos festejaram na rua.",
     Reason::unmarked_headline},
    {pt, "Segundo a reportagem de O Globo, o plano falhou.",
     "Segundo a reportagem de O Globo, o plano falhou.", Reason::rules},
    {pt, "Os grupos A e B seguem em frente.", "Os grupos A e B seguem em frente.", Reason::rules},
    {es, "Visitó la ciudad de La Paz en mayo.", "Visitó la ciudad de La Paz en mayo.",
     Reason::rules},
    {es, "Fue alcalde de Los Ángeles durante años.", "Fue alcalde de Los Ángeles durante años.",
     Reason::rules},
};
// The cut goes before the article, which opens the new sentence: "norte | O temporal". Neither a
// capital "O" nor the small word after it is enough: "de O Globo" and "grupos A e B" stay whole.
// The Spanish rows hold the same line for articles within place names.
INSTANTIATE_TEST_SUITE_P(Headlines, RefineClasses, testing::ValuesIn(headlines));

}  // namespace
