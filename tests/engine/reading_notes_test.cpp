#include "language/language.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"

namespace dervala {
namespace {

// Positions count from 1, and the notes stand in the order expected.
struct NoteCase {
  std::string text;
  std::vector<std::pair<std::size_t, std::string>> notes;
};

// Keeps number and order, so comparing the vectors also catches a missing, extra or misplaced
// note.
std::vector<std::pair<std::size_t, std::string>> NotesOf(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> notes;
  for (const ReadingNote& note : ReadingNotes(text)) {
    notes.emplace_back(note.position, note.message);
  }
  return notes;
}

// Each way of writing maths that the language reads as something else gets a note at
// the character where the reading parts, with what to write instead.
TEST(ReadingNotes, NameWhatTheLanguageReadsOtherwise) {
  // In "3x^2" the note is at 2, the x, where the name goes on past the number; in "2 x" the blank
  // counts too and it is at 3. The two-byte "é" counts once, so the x of "é + 2x" is at 6, not 7.
  const NoteCase cases[] = {
      {"3x^2", {{2, "\"3x\" is read as one name: write 3*x for a product"}}},
      {"2sin(x)", {{2, "\"2sin(x)\" is read as one name: write 2*sin(x) for a product"}}},
      {"2x(x+1)", {{2, "\"2x(x+1)\" is read as one name: write 2*x*(x+1) for a product"}}},
      {"2 x", {{3, "\"2 x\" is read as one name: write 2*x for a product"}}},
      {".5pi", {{3, "\".5pi\" is read as one name: write .5*pi for a product"}}},
      {"2e-3*x",
       {{2, "\"2e-3\" is read as the name 2e, then -3: write 0.002 (no exponent notation)"}}},
      {"1.5E+4",
       {{4, "\"1.5E+4\" is read as the name 1.5e, then +4: write 15000 (no exponent notation)"}}},
      {"2e5", {{2, "\"2e5\" is read as one name: write 200000 (no exponent notation)"}}},
      {"1e300",
       {{2, "\"1e300\" is read as one name: write the number in decimals (no exponent notation)"}}},
      {"exp(x)", {{1, "\"exp(x)\" is read as one name: write e^(x) for the exponential"}}},
      {"EXP(2*x)", {{1, "\"EXP(2*x)\" is read as one name: write e^(2*x) for the exponential"}}},
      {"f(x)", {{1, "\"f(x)\" is read as one name, not a call: the language has no function f"}}},
      {"sin x", {{4, "\"sin x\" is read as the name sinx: write sin(x)"}}},
      {"x y", {{2, "\"x y\" is read as the name xy: write x*y for a product"}}},
      {"2 3", {{2, "\"2 3\" is read as 23: a blank inside a number is removed"}}},
      {"1.2.3", {{4, "\"1.2.3\" is read as 1.2: a number has one point"}}},
      {"1..5", {{3, "\"1..5\" is read as 1: a number has one point"}}},
      // Every place gets its note, in the order of the text.
      {"2x+3y",
       {{2, "\"2x\" is read as one name: write 2*x for a product"},
        {5, "\"3y\" is read as one name: write 3*y for a product"}}},
      // Positions count characters of the text as typed, blanks and all.
      {"\xC3\xA9 + 2x", {{6, "\"2x\" is read as one name: write 2*x for a product"}}},
      {"f(x\tx)",
       {{1, "\"f(...)\" is read as one name, not a call: the language has no function f"}}},
      {"exp(x+x+x+x+x+x+x+x)",
       {{1, "\"exp(...)\" is read as one name: write e^(...) for the exponential"}}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NotesOf(c.text), c.notes);
  }
  // The printed form puts the position in front of the message.
  EXPECT_EQ(ReadingNoteText(ReadingNotes("3x").front()),
            "Note at 2: \"3x\" is read as one name: write 3*x for a product");
}

// What a note says to write gets no note of its own: "sin 3x" is to be written sin(3*x),
// not sin(3x). A bracket too long to show stands as "(...)"; a call of a function that
// the language lacks ("f(x)") has nothing to write instead, and its own note says so.
TEST(ReadingNotes, AdviceGetsNoNoteOfItsOwn) {
  const NoteCase cases[] = {
      {"sin 3x", {{4, "\"sin 3x\" is read as the name sin3x: write sin(3*x)"}}},
      {"x 2y", {{2, "\"x 2y\" is read as the name x2y: write x*2*y for a product"}}},
      {"1.2.3x",
       {{4, "\"1.2.3\" is read as 1.2: a number has one point"},
        {6, "\"1.2.3x\" is read as one name: write 1.2*x for a product"}}},
      {"exp(2 x)",
       {{1, "\"exp(2 x)\" is read as one name: write e^(2*x) for the exponential"},
        {7, "\"2 x\" is read as one name: write 2*x for a product"}}},
      {"2x(sin y)",
       {{2, "\"2x(sin y)\" is read as one name: write 2*x*(sin(y)) for a product"},
        {7, "\"sin y\" is read as the name siny: write sin(y)"}}},
      {"3sin(2e-3)",
       {{2, "\"3sin(2e-3)\" is read as one name: write 3*sin(0.002) for a product"},
        {7, "\"2e-3\" is read as the name 2e, then -3: write 0.002 (no exponent notation)"}}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NotesOf(c.text), c.notes);
  }
  const std::vector<std::string> pieces = {
      "3x",     "2 x",     "sin 3x", "x 2y",      "1.2.3",    "1.2.3x", "2e-3", "2e5",
      "exp(x)", "exp(3x)", "sin x",  "2sin(x y)", "2x(x+1)",  "2 3",    "x",    "(",
      ")",      "+",       "*",      " ",         "(sin 2x)", "e"};
  std::mt19937 random(3);
  for (int k = 0; k < 3000; ++k) {
    std::string text;
    for (int n = static_cast<int>(random() % 5) + 1; n > 0; --n) {
      text += pieces[random() % pieces.size()];
    }
    for (const ReadingNote& note : ReadingNotes(text)) {
      const std::size_t write = note.message.find(": write ");
      if (write == std::string::npos) {
        continue;
      }
      std::string advice = note.message.substr(write + 8);
      for (const char* end : {" for ", " (no exponent"}) {
        advice = advice.substr(0, advice.find(end));
      }
      if (advice == "the number in decimals") {
        continue;
      }
      for (std::size_t at = advice.find("(...)"); at != std::string::npos;
           at = advice.find("(...)")) {
        advice.replace(at, 5, "(x)");
      }
      EXPECT_TRUE(ReadingNotes(advice).empty()) << text << " advises " << advice;
    }
  }
}

// Names meant as symbols, and everything else that is well-formed, get no note.
TEST(ReadingNotes, LeaveWhatIsWellFormedAlone) {
  // Some differ little from texts that do get a note: "x2" is a name but "2x" is noted, and "sin
  // (x)" is a call but "sin x" is noted.
  for (const char* text : {"y", "a", "xx", "x2", "sinx", "x.5", "dy/dx", "sin(x)", "sin (x)",
                           " 2 * x ", "x^2+1", "2*e^x", "-pi", "log10(x)", ".5", "3.", ""}) {
    EXPECT_TRUE(ReadingNotes(text).empty()) << text;
  }
  // The two generators have their own seeds, so each sequence of texts can be repeated by itself.
  std::mt19937 random(2024);
  SignedExpressionGenerator generator(2025);
  for (int i = 0; i < 2000; ++i) {
    const std::string plain = RandomExpression(random, 4);
    const std::string withSigns = generator.Next();
    EXPECT_TRUE(ReadingNotes(plain).empty()) << plain;
    EXPECT_TRUE(ReadingNotes(withSigns).empty()) << withSigns;
  }
}

// A note changes nothing: the results stay as the language reads the text.
TEST(ReadingNotes, ChangeNoResult) {
  for (const char* text : {"3x^2", "2e-3*x", "exp(x)", "sin x", "2 3", "1.2.3"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(CheckSyntax(text).code, 0);
    ASSERT_FALSE(ReadingNotes(text).empty());
  }
  EXPECT_EQ(CalculateAndDifferentiate("3x^2").derivative, "2*3x*d3x/dx");
  EXPECT_EQ(CalculateAndDifferentiate("2 3").calculation, "23");
}

}  // namespace
}  // namespace dervala
