// The line-break policies over short texts: each text with its sentences
// under never, always and auto (apart by " | ", a line break shown as "/").
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/refine/refine_fixture.h"

namespace {

using refine::LineBreaks;
using refine_test::Layer;

struct Case {
  int32_t language;
  const char* text;
  const char* never;
  const char* always;
  const char* automatic;
};

// The case's text in the test's name, so that a failure names it.
void PrintTo(const Case& c, std::ostream* out) { *out << c.text; }

class LineBreakPolicies : public testing::TestWithParam<Case> {};

TEST_P(LineBreakPolicies, EndSentencesAtTheLineBreaksTheyShould) {
  const Case& c = GetParam();
  Layer layer(c.language);
  EXPECT_EQ(layer.sentences(c.text, LineBreaks::never), refine_test::cp1252(c.never));
  EXPECT_EQ(layer.sentences(c.text, LineBreaks::always), refine_test::cp1252(c.always));
  EXPECT_EQ(layer.sentences(c.text, LineBreaks::automatic), refine_test::cp1252(c.automatic));
}

const Case cases[] = {
    // Lines that each hold a unit: a heading, short lines without a mark.
    {1, "Opening hours\nMonday to Friday 9 to 5\nSaturday 10 to 2",
     "Opening hours/Monday to Friday 9 to 5/Saturday 10 to 2",
     "Opening hours | Monday to Friday 9 to 5 | Saturday 10 to 2",
     "Opening hours | Monday to Friday 9 to 5 | Saturday 10 to 2"},
    // Hard-wrapped prose: lines of about one width that run on.
    {1,
     "The committee met on Monday and agreed that the new\n"
     "building should open in the spring, once the roof and\n"
     "the heating are finished. Nobody at the meeting objected\n"
     "to the plan, and the vote was taken before noon.",
     "The committee met on Monday and agreed that the new/building should open in the spring, "
     "once the roof and/the heating are finished. | Nobody at the meeting objected/to the plan, "
     "and the vote was taken before noon.",
     "The committee met on Monday and agreed that the new | building should open in the spring, "
     "once the roof and | the heating are finished. | Nobody at the meeting objected | to the "
     "plan, and the vote was taken before noon.",
     "The committee met on Monday and agreed that the new/building should open in the spring, "
     "once the roof and/the heating are finished. | Nobody at the meeting objected/to the plan, "
     "and the vote was taken before noon."},
    // Short lines that run on in lower case.
    {1, "It was a cold\nnight in the city.", "It was a cold/night in the city.",
     "It was a cold | night in the city.", "It was a cold/night in the city."},
    {0, "Es war eine kalte Nacht\nund es regnete\nunaufhörlich.",
     "Es war eine kalte Nacht/und es regnete/unaufhörlich.",
     "Es war eine kalte Nacht | und es regnete | unaufhörlich.",
     "Es war eine kalte Nacht/und es regnete/unaufhörlich."},
    // A title before the break keeps the sentence going; a salutation is a
    // line of its own.
    {1, "Speakers: Mrs.\nGreen and Dr. Hall", "Speakers: Mrs./Green and Dr. Hall",
     "Speakers: Mrs. | Green and Dr. Hall", "Speakers: Mrs./Green and Dr. Hall"},
    {1, "Dear Anna,\nthe parcel came today.\nBest wishes,\nTom",
     "Dear Anna,/the parcel came today. | Best wishes,/Tom",
     "Dear Anna, | the parcel came today. | Best wishes, | Tom",
     "Dear Anna, | the parcel came today. | Best wishes, | Tom"},
    // List items after a line that leads into them.
    {1, "We need three things:\n1. A map\n2. A torch", "We need three things:/1. A map/2. A torch",
     "We need three things: | 1. A map | 2. A torch",
     "We need three things: | 1. A map | 2. A torch"},
    // An empty line ends a sentence under every policy.
    {1, "A part without a mark\n\nThe next part", "A part without a mark | The next part",
     "A part without a mark | The next part", "A part without a mark | The next part"},
    {0,
     "Der Ausschuss traf sich am Montag und beschloss, dass das\n"
     "neue Gebäude im Frühjahr öffnen soll, sobald das Dach und\n"
     "die Heizung fertig sind. Niemand widersprach dem Plan.",
     "Der Ausschuss traf sich am Montag und beschloss, dass das/neue Gebäude im Frühjahr öffnen "
     "soll, sobald das Dach und/die Heizung fertig sind. | Niemand widersprach dem Plan.",
     "Der Ausschuss traf sich am Montag und beschloss, dass das | neue Gebäude im Frühjahr "
     "öffnen soll, sobald das Dach und | die Heizung fertig sind. | Niemand widersprach dem "
     "Plan.",
     "Der Ausschuss traf sich am Montag und beschloss, dass das/neue Gebäude im Frühjahr öffnen "
     "soll, sobald das Dach und/die Heizung fertig sind. | Niemand widersprach dem Plan."},
    {0, "Öffnungszeiten\nMontag bis Freitag 9 bis 17 Uhr\nSamstag 10 bis 14 Uhr",
     "Öffnungszeiten/Montag bis Freitag 9 bis 17 Uhr/Samstag 10 bis 14 Uhr",
     "Öffnungszeiten | Montag bis Freitag 9 bis 17 Uhr | Samstag 10 bis 14 Uhr",
     "Öffnungszeiten | Montag bis Freitag 9 bis 17 Uhr | Samstag 10 bis 14 Uhr"},
    // A long clause before the comma goes on over the break.
    {0, "Sehr geehrte Frau Weber,\nvielen Dank für Ihren Brief vom Montag.",
     "Sehr geehrte Frau Weber,/vielen Dank für Ihren Brief vom Montag.",
     "Sehr geehrte Frau Weber, | vielen Dank für Ihren Brief vom Montag.",
     "Sehr geehrte Frau Weber,/vielen Dank für Ihren Brief vom Montag."},
};
INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, LineBreakPolicies, testing::ValuesIn(cases));

}  // namespace
