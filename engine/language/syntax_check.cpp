#include "syntax_check.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "expression_stack.h"
#include "expression_text.h"
#include "utf8.h"

namespace dervala {

namespace {

// What the scanner sees of a character outside the language: it stands inside a word,
// so that the text around it is judged as if it were a letter.
constexpr char kForeign = '\0';

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == kForeign;
}

// The character as the engine reads it, for each ASCII character: a blank is none (the
// engine removes it), a letter lower case, a character outside the language kForeign.
constexpr char kBlank = ' ';
constexpr std::array<char, 128> kSignificant = [] {
  std::array<char, 128> read{};
  for (std::size_t c = 0; c < read.size(); ++c) {
    read[c] = kForeign;
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    read[static_cast<std::size_t>(c)] = c;
    read[static_cast<std::size_t>(c - 'a' + 'A')] = c;
  }
  for (char c = '0'; c <= '9'; ++c) {
    read[static_cast<std::size_t>(c)] = c;
  }
  for (const char c : std::string_view(".+-*/^%()")) {
    read[static_cast<std::size_t>(c)] = c;
  }
  read[' '] = kBlank;
  return read;
}();

bool Significant(long codePoint, char& c) {
  c = codePoint >= 0 && codePoint < 128 ? kSignificant[static_cast<std::size_t>(codePoint)]
                                        : kForeign;
  return c != kBlank;
}

// Reads the significant characters in order and keeps the leftmost fault. A fault is
// reported as soon as the characters read show it; an unclosed bracket only the end shows.
class SyntaxScanner {
 public:
  void Take(char c, std::size_t position);
  SyntaxFault Finish();

 private:
  // What the last significant character was: "+-*/^%" all count as an operator, whether
  // a "+" or "-" is a sign or a binary operator.
  enum class Last { kStart, kOpen, kOperator, kWord, kClose };

  void Fault(int code, std::size_t position) {
    if (m_fault.code == 0 || position < m_fault.position) {
      m_fault = {code, position};
    }
  }
  void TakeWordCharacter(char c, std::size_t position);
  void TakeOpen(std::size_t position);
  void TakeSign(char c, std::size_t position);
  void EndSignsBeforeOperand();
  // Whether the first `count` signs of the run, after their context, are misread.
  bool SignsMisread(std::size_t count) const;
  bool WordIsValue() const;

  Last m_last = Last::kStart;
  char m_previous = 0;  // the last significant character
  std::size_t m_operatorPosition = 0;
  // The word being read: a number, a name or a constant.
  std::string m_word;  // its first characters, enough to tell "e", "pi", "x"
  std::size_t m_wordLength = 0;
  bool m_wordIsNumber = false;  // digits and points only
  // The run of "+" and "-" being read, with the character before it (0 at the start).
  std::string m_signs;
  // Where the signs after the run's first stand: only a run of two or more can be misread.
  std::vector<std::size_t> m_vLaterSignPositions;
  char m_signContext = 0;
  // How many brackets are still open, where the outermost of them stands, and what stood
  // before a run of "(".
  std::size_t m_nOpen = 0;
  std::size_t m_nOutermostOpen = 0;
  Last m_beforeOpening = Last::kStart;
  std::size_t m_operatorBeforeOpening = 0;
  SyntaxFault m_fault;
};

void SyntaxScanner::Take(char c, std::size_t position) {
  if (c == kForeign) {
    Fault(kForeignCharacter, position);
  }
  if (IsWordCharacter(c)) {
    TakeWordCharacter(c, position);
  } else if (c == '(') {
    TakeOpen(position);
  } else if (c == ')') {
    if (m_nOpen == 0) {
      Fault(kBracketNotOpened, position);
    } else {
      --m_nOpen;
    }
    if (m_last == Last::kOpen) {
      Fault(kEmptyBrackets, position);
    } else if (m_last == Last::kOperator) {
      Fault(kNothingOnRight, m_operatorPosition);
    }
    m_signs.clear();
    m_last = Last::kClose;
  } else if (c == '+' || c == '-') {
    TakeSign(c, position);
  } else {
    // "*", "/", "^" or "%": binary only, never a sign.
    if (m_last != Last::kWord && m_last != Last::kClose) {
      Fault(kNothingOnLeft, position);
    }
    m_signs.clear();
    m_last = Last::kOperator;
    m_operatorPosition = position;
  }
  m_previous = c == kForeign ? 'a' : c;
}

void SyntaxScanner::TakeWordCharacter(char c, std::size_t position) {
  EndSignsBeforeOperand();
  if (m_last == Last::kClose) {
    Fault(kOperatorMissing, position);
  }
  if (m_last != Last::kWord) {
    m_word.clear();
    m_wordLength = 0;
    m_wordIsNumber = true;
  }
  if (m_word.size() < 3) {
    m_word.push_back(c);
  }
  ++m_wordLength;
  m_wordIsNumber = m_wordIsNumber && ((c >= '0' && c <= '9') || c == '.');
  m_last = Last::kWord;
}

// A name before "(" is a call (of a function, or of a symbol such as f); a number, constant
// or x there would be a product missing its "*", which the engine reads as a name.
bool SyntaxScanner::WordIsValue() const {
  return m_wordIsNumber ||
         (m_wordLength == m_word.size() && (m_word == "e" || m_word == "pi" || m_word == "x"));
}

void SyntaxScanner::TakeOpen(std::size_t position) {
  EndSignsBeforeOperand();
  if (m_last == Last::kClose || (m_last == Last::kWord && WordIsValue())) {
    Fault(kOperatorMissing, position);
  }
  if (m_last != Last::kOpen) {
    m_beforeOpening = m_last;
    m_operatorBeforeOpening = m_operatorPosition;
  }
  if (m_nOpen++ == 0) {
    m_nOutermostOpen = position;
  }
  m_last = Last::kOpen;
}

void SyntaxScanner::TakeSign(char c, std::size_t position) {
  if (m_last != Last::kOperator || m_signs.empty()) {
    m_signs.clear();
    m_vLaterSignPositions.clear();
    m_signContext = m_last == Last::kStart ? 0 : m_previous;
  }
  if (!m_signs.empty()) {
    m_vLaterSignPositions.push_back(position);
  }
  m_signs.push_back(c);
  m_last = Last::kOperator;
  m_operatorPosition = position;
}

// Of the signs normalisation leaves, each after the first is a binary operator with an empty
// left operand, read as 0: "x-+y" would give x+y, "-+x" x and "x*-+y" y.
bool SyntaxScanner::SignsMisread(std::size_t count) const {
  std::string folded;
  if (m_signContext != 0) {
    folded.push_back(m_signContext);
  }
  const std::size_t first = folded.size();
  folded.append(m_signs, 0, count);
  FoldSigns(folded);
  for (std::size_t k = first + 1; k < folded.size(); ++k) {
    if (!SignMayFollow(folded[k - 1])) {
      return true;
    }
  }
  return false;
}

// The sign at fault is the first that makes the run misread ("x--+y": the last "+"). A
// misread run stays so as it grows, so the place is found by halving.
void SyntaxScanner::EndSignsBeforeOperand() {
  if (m_signs.empty()) {
    return;
  }
  // A single sign folds with nothing.
  if (m_signs.size() > 1 && SignsMisread(m_signs.size())) {
    std::size_t sound = 1;  // a run of this many is read right
    std::size_t misread = m_signs.size();
    while (misread - sound > 1) {
      const std::size_t middle = sound + (misread - sound) / 2;
      (SignsMisread(middle) ? misread : sound) = middle;
    }
    Fault(kSignAfterSign, m_vLaterSignPositions[misread - 2]);
  }
  m_signs.clear();
}

SyntaxFault SyntaxScanner::Finish() {
  if (m_last == Last::kOperator) {
    Fault(kNothingOnRight, m_operatorPosition);
  }
  // An operator followed by nothing but opening brackets has no operand at all: "x*(" is
  // reported at the "*".
  if (m_last == Last::kOpen && m_beforeOpening == Last::kOperator) {
    Fault(kNothingOnRight, m_operatorBeforeOpening);
  }
  if (m_nOpen != 0) {
    Fault(kBracketNotClosed, m_nOutermostOpen);
  }
  return m_fault;
}

// Where a character stands in the typed text, with its neighbours that a message names.
struct FaultPlace {
  bool found = false;
  std::size_t offset = 0;
  Utf8Character character{0, -1};
  long previousSignificant = -1;  // the last non-blank character before it
};

FaultPlace FindPlace(std::string_view text, std::size_t position) {
  FaultPlace place;
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character character = ReadUtf8Character(text, offset);
    if (++count == position) {
      place.found = true;
      place.offset = offset;
      place.character = character;
      return place;
    }
    if (character.codePoint != ' ') {
      place.previousSignificant = character.codePoint;
    }
    offset += character.length;
  }
  return place;
}

std::string Quoted(long codePoint) {
  if (codePoint < 0x20 || codePoint > 0x7E) {
    return "\"?\"";
  }
  return std::string("\"") + static_cast<char>(codePoint) + "\"";
}

std::string CodePointText(long codePoint) {
  char buffer[24];  // room for any long, so that no compiler sees a cut
  std::snprintf(buffer, sizeof buffer, "U+%04lX", codePoint);
  return buffer;
}

// Characters that would break the message's line, reorder its display, show nothing
// (spaces other than the blank, joiners, marks of direction, variation selectors, tags)
// or join the quote before them (combining marks) are named by their number only.
bool ShownAsItself(long codePoint) {
  struct Range {
    long first;
    long last;
  };
  static constexpr Range kUnseen[] = {
      {0x0000, 0x00A0},    // controls, the blank and the no-break space
      {0x00AD, 0x00AD},    // soft hyphen
      {0x0300, 0x036F},    // combining marks
      {0x034F, 0x034F},    // combining grapheme joiner
      {0x061C, 0x061C},    // Arabic letter mark
      {0x115F, 0x1160},    // Hangul fillers
      {0x1680, 0x1680},    // Ogham space
      {0x1AB0, 0x1AFF},    // combining marks
      {0x180B, 0x180F},    // Mongolian selectors and vowel separator
      {0x1DC0, 0x1DFF},    // combining marks
      {0x2000, 0x200F},    // spaces, zero width characters, marks of direction
      {0x2028, 0x202F},    // line and paragraph separators, embeddings, narrow space
      {0x205F, 0x206F},    // medium space, word joiner, invisible operators, isolates
      {0x20D0, 0x20FF},    // combining marks for symbols
      {0x3000, 0x3000},    // ideographic space
      {0x3164, 0x3164},    // Hangul filler
      {0xFE00, 0xFE0F},    // variation selectors
      {0xFE20, 0xFE2F},    // combining half marks
      {0xFEFF, 0xFEFF},    // zero width no-break space, byte order mark
      {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
      {0xFFF9, 0xFFFB},    // interlinear annotation
      {0x1BCA0, 0x1BCA3},  // shorthand format controls
      {0x1D173, 0x1D17A},  // musical formatting
      {0xE0000, 0xE0FFF},  // tags and variation selectors
  };
  for (const Range& range : kUnseen) {
    if (codePoint >= range.first && codePoint <= range.last) {
      return false;
    }
  }
  return true;
}

std::string ForeignCharacterText(std::string_view text, const FaultPlace& place) {
  constexpr std::string_view kNotAllowed = " cannot be used in an expression";
  const long codePoint = place.character.codePoint;
  if (codePoint == ',') {
    return "\",\"" + std::string(kNotAllowed) + "; the decimal separator is \".\"";
  }
  if (codePoint == '\t') {
    return "a tab" + std::string(kNotAllowed);
  }
  if (codePoint < 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(text[place.offset])));
    return "the byte " + std::string(buffer) + std::string(kNotAllowed);
  }
  if (codePoint > 0x20 && codePoint < 0x7F) {
    return Quoted(codePoint) + std::string(kNotAllowed);
  }
  if (ShownAsItself(codePoint)) {
    return "\"" + std::string(text.substr(place.offset, place.character.length)) + "\" (" +
           CodePointText(codePoint) + ")" + std::string(kNotAllowed);
  }
  return "the character " + CodePointText(codePoint) + std::string(kNotAllowed);
}

// The word that starts at the fault, as typed without its blanks; long words are cut.
std::string WordAt(std::string_view text, std::size_t offset) {
  constexpr std::size_t kLongest = 20;
  if (text[offset] == '(') {
    return "(";
  }
  std::string word;
  for (std::size_t k = offset; k < text.size(); ++k) {
    char c = text[k];
    if (c == ' ') {
      continue;
    }
    char significant = 0;
    if (!Significant(static_cast<unsigned char>(c), significant) || !IsWordCharacter(significant) ||
        significant == kForeign) {
      break;
    }
    if (word.size() == kLongest) {
      return word + "...";
    }
    word.push_back(c);
  }
  return word;
}

}  // namespace

SyntaxFault CheckSyntax(std::string_view text) {
  SyntaxScanner scanner;
  std::size_t position = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character character = ReadUtf8Character(text, offset);
    offset += character.length;
    ++position;
    char c = 0;
    if (Significant(character.codePoint, c)) {
      scanner.Take(c, position);
    }
  }
  return scanner.Finish();
}

std::string SyntaxErrorText(std::string_view text, const SyntaxFault& fault) {
  if (fault.code == 0) {
    return {};
  }
  const FaultPlace place = FindPlace(text, fault.position);
  const long c = place.character.codePoint;
  std::string message = "Syntax error at " + std::to_string(fault.position);
  if (!place.found) {
    return message;
  }
  message += ": ";
  switch (fault.code) {
    case kBracketNotClosed:
      return message + "\"(\" is not closed";
    case kBracketNotOpened:
      return message + "\")\" has no \"(\" before it";
    case kNothingOnRight:
      return message + Quoted(c) + " has nothing on its right";
    case kNothingOnLeft:
      return message + Quoted(c) + " has nothing on its left";
    case kEmptyBrackets:
      return message + "nothing between \"(\" and \")\"";
    case kOperatorMissing:
      return message + "an operator is missing before \"" + WordAt(text, place.offset) + "\"";
    case kSignAfterSign:
      return message + Quoted(c) + " directly after " + Quoted(place.previousSignificant) +
             " needs brackets";
    case kForeignCharacter:
      return message + ForeignCharacterText(text, place);
    default:
      message.resize(message.size() - 2);
      return message;
  }
}

}  // namespace dervala
