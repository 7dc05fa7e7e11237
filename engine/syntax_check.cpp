#include "syntax_check.h"

#include <cstdio>
#include <vector>

#include "expression_text.h"

namespace dervala {

namespace {

// One character of the typed text: a valid UTF-8 sequence, or a single byte that starts
// none, which counts as a character of its own.
struct Character {
  std::size_t length;
  long codePoint;  // -1 for a byte that starts no valid sequence
};

Character ReadCharacter(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) {
    return {1, lead};
  }
  std::size_t length = 0;
  long value = 0;
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return {1, -1};
  }
  if (text.size() - offset < length) {
    return {1, -1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(offset + k);
    if (next < low || next > high) {
      return {1, -1};
    }
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  return {length, value};
}

// What the scanner sees of a character outside the language: it stands inside a word,
// so that the text around it is judged as if it were a letter.
constexpr char kForeign = '\0';

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == kForeign;
}

// The character as the engine reads it: a blank is none (the engine removes it), a letter
// lower case, a character outside the language kForeign.
bool Significant(long codePoint, char& c) {
  if (codePoint == ' ') {
    return false;
  }
  if (codePoint >= 'A' && codePoint <= 'Z') {
    c = static_cast<char>(codePoint - 'A' + 'a');
    return true;
  }
  if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= '0' && codePoint <= '9')) {
    c = static_cast<char>(codePoint);
    return true;
  }
  switch (codePoint) {
    case '.':
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '%':
    case '(':
    case ')':
      c = static_cast<char>(codePoint);
      return true;
    default:
      c = kForeign;
      return true;
  }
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
  char m_signContext = 0;
  std::size_t m_secondSign = 0;
  // The positions of the brackets still open, and what stood before a run of "(".
  std::vector<std::size_t> m_open;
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
    if (m_open.empty()) {
      Fault(kBracketNotOpened, position);
    } else {
      m_open.pop_back();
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

// A name before "(" is a call (of a function, or of a symbol such as f); a number, a
// constant or x before "(" would be a product without its "*", which the engine would
// read as a name.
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
  m_open.push_back(position);
  m_last = Last::kOpen;
}

void SyntaxScanner::TakeSign(char c, std::size_t position) {
  if (m_last != Last::kOperator || m_signs.empty()) {
    m_signs.clear();
    m_signContext = m_last == Last::kStart ? 0 : m_previous;
  }
  if (m_signs.size() == 1) {
    m_secondSign = position;
  }
  m_signs.push_back(c);
  m_last = Last::kOperator;
  m_operatorPosition = position;
}

// Normalisation folds "--" and "+-"; of the signs it leaves, the parser takes a "+" or
// "-" right after another one as a binary operator whose left operand is the first sign
// alone, read as 0: "x-+y" would give x+y, "-+x" x and "x*-+y" y.
void SyntaxScanner::EndSignsBeforeOperand() {
  if (m_signs.empty()) {
    return;
  }
  std::string folded;
  if (m_signContext != 0) {
    folded.push_back(m_signContext);
  }
  folded += m_signs;
  FoldSigns(folded);
  if (folded.size() - (m_signContext != 0 ? 1 : 0) >= 2) {
    Fault(kSignAfterSign, m_secondSign);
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
  if (!m_open.empty()) {
    Fault(kBracketNotClosed, m_open.front());
  }
  return m_fault;
}

// Where a character stands in the typed text, with its neighbours that a message names.
struct FaultPlace {
  bool found = false;
  std::size_t offset = 0;
  Character character{0, -1};
  long previousSignificant = -1;  // the last non-blank character before it
};

FaultPlace FindPlace(std::string_view text, std::size_t position) {
  FaultPlace place;
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Character character = ReadCharacter(text, offset);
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
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04lX", codePoint);
  return buffer;
}

// Characters that would break the message's line or reorder its display are named by
// their number only.
bool ShownAsItself(long codePoint) {
  if (codePoint < 0xA0) {
    return false;
  }
  return codePoint != 0x2028 && codePoint != 0x2029 &&
         !(codePoint >= 0x200E && codePoint <= 0x200F) &&
         !(codePoint >= 0x202A && codePoint <= 0x202E) &&
         !(codePoint >= 0x2066 && codePoint <= 0x2069);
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
    const Character character = ReadCharacter(text, offset);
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
