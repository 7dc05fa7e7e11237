#include "reading_notes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "context/context.h"
#include "expression_stack.h"
#include "expression_text.h"
#include "utf8.h"

namespace dervala {

namespace {

// One character as the engine reads it, with where it stands in the typed text. Blanks
// are gone, as normalisation removes them; a character outside the language is 0.
struct Character {
  char c;
  std::size_t position;  // counted from 1, in characters
  std::size_t offset;    // in bytes
  std::size_t length;
  std::size_t blankBefore;  // the position of a blank right before it, or 0
};

std::vector<Character> SignificantCharacters(std::string_view text) {
  std::vector<Character> characters;
  std::size_t position = 0;
  std::size_t blank = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character character = ReadUtf8Character(text, offset);
    ++position;
    const long code = character.codePoint;
    if (code == ' ') {
      blank = blank == 0 ? position : blank;
    } else {
      char c = '\0';
      if (code >= 'A' && code <= 'Z') {
        c = static_cast<char>(code - 'A' + 'a');
      } else if (code > ' ' && code < 0x7F) {
        c = static_cast<char>(code);
      }
      characters.push_back({c, position, offset, character.length, blank});
      blank = 0;
    }
    offset += character.length;
  }
  return characters;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsWordCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '.'; }

// Whether `word`, in either case, names a function of the table ("sin"; the group has no
// name). The names are looked up by their first letter: this runs for every call in a text.
bool IsFunctionName(std::string_view word) {
  struct NamesByFirstLetter {
    NamesByFirstLetter() {
      for (std::size_t index = 1; index < kFunctionTable.size(); ++index) {
        const std::string_view prefix = kFunctionTable[index].prefix;
        names[static_cast<std::size_t>(prefix.front() - 'a')].push_back(
            prefix.substr(0, prefix.size() - 1));
      }
    }
    std::array<std::vector<std::string_view>, 26> names;
  };
  static const NamesByFirstLetter table;
  const char first = static_cast<char>(word.empty() ? 0 : word.front() | 0x20);
  if (first < 'a' || first > 'z') {
    return false;
  }
  for (const std::string_view name : table.names[static_cast<std::size_t>(first - 'a')]) {
    if (name.size() != word.size()) {
      continue;
    }
    std::size_t k = 1;
    while (k < word.size() && (word[k] | 0x20) == name[k]) {
      ++k;
    }
    if (k == word.size()) {
      return true;
    }
  }
  return false;
}

// Whether a word before "(" is read as the call it looks like, or as what the syntax check
// refuses there (x, e and pi before "(" are products without their "*"): either way, no
// note of a name that looks like a call.
bool IsCallName(std::string_view word) {
  const auto is = [&](std::string_view name) {
    if (word.size() != name.size()) {
      return false;
    }
    for (std::size_t k = 0; k < word.size(); ++k) {
      if ((word[k] | 0x20) != name[k]) {
        return false;
      }
    }
    return true;
  };
  return IsFunctionName(word) || is("x") || is("e") || is("pi");
}

// A number in decimals, the shortest that reads back, or empty when that would be longer
// than `longest`.
std::string Decimals(double value, std::ptrdiff_t longest = 24) {
  std::array<char, 400> buffer{};
  const auto [end, error] =
      ToChars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc{} || !std::isfinite(value) || end - buffer.data() > longest) {
    return {};
  }
  return std::string(buffer.data(), end);
}

// The decimals of a number however long, for advice that must be an expression.
std::string AllDecimals(double value) {
  const std::string decimals = Decimals(value, 400);
  return decimals.empty() ? "0" : decimals;
}

// A number as the language reads it, up to a second point: "1.2.3" is 1.2, "1..5" is 1.
std::string NumberAsRead(std::string_view number) {
  const std::size_t point = number.find('.');
  const std::size_t second = point == std::string_view::npos ? point : number.find('.', point + 1);
  if (second == std::string_view::npos) {
    return std::string(number);
  }
  std::string prefix(number.substr(0, second));
  if (prefix.back() == '.') {
    prefix.pop_back();
  }
  return prefix.empty() ? "0" : prefix;
}

// A word as read, written so that it gets no note: "3x" as 3*x, "2e5" as 200000, "1.2.3" as
// 1.2. A name stays as it is.
std::string NoteFreeWord(std::string_view word) {
  std::size_t numberEnd = 0;
  while (numberEnd < word.size() && (IsDigit(word[numberEnd]) || word[numberEnd] == '.')) {
    ++numberEnd;
  }
  if (numberEnd == 0) {
    return std::string(word);
  }
  const std::string number = NumberAsRead(word.substr(0, numberEnd));
  std::string_view rest = word.substr(numberEnd);
  if (rest.empty()) {
    return number;
  }
  if (rest.size() > 1 && rest.front() == 'e' && IsDigit(rest[1])) {
    std::size_t digitsEnd = 1;
    while (digitsEnd < rest.size() && IsDigit(rest[digitsEnd])) {
      ++digitsEnd;
    }
    double value = 0;
    ReadDecimal(number + std::string(rest.substr(0, digitsEnd)), value);
    rest.remove_prefix(digitsEnd);
    return AllDecimals(value) + (rest.empty() ? "" : "*" + NoteFreeWord(rest));
  }
  return number + "*" + std::string(rest);
}

class NoteWriter {
 public:
  NoteWriter(std::string_view text, std::vector<Character> characters)
      : m_text(text), m_vCharacters(std::move(characters)) {}

  std::vector<ReadingNote> Notes() {
    for (std::size_t k = 0; k < m_vCharacters.size();) {
      if (!IsWordCharacter(m_vCharacters[k].c)) {
        ++k;
        continue;
      }
      std::size_t end = k;
      while (end < m_vCharacters.size() && IsWordCharacter(m_vCharacters[end].c)) {
        ++end;
      }
      Word(k, end);
      k = end;
    }
    std::stable_sort(
        m_vNotes.begin(), m_vNotes.end(),
        [](const ReadingNote& a, const ReadingNote& b) { return a.position < b.position; });
    return std::move(m_vNotes);
  }

 private:
  char At(std::size_t k) const { return k < m_vCharacters.size() ? m_vCharacters[k].c : '\0'; }

  // The engine's reading of characters first .. end - 1.
  std::string Read(std::size_t first, std::size_t end) const {
    std::string read;
    for (std::size_t k = first; k < end; ++k) {
      read.push_back(m_vCharacters[k].c);
    }
    return read;
  }

  // The typed text of characters first .. end - 1, blanks included.
  std::string_view Typed(std::size_t first, std::size_t end) const {
    const std::size_t from = m_vCharacters[first].offset;
    const Character& last = m_vCharacters[end - 1];
    return m_text.substr(from, last.offset + last.length - from);
  }

  // Where the bracket that starts at `open` closes, or npos when it does not or holds a
  // character outside the language.
  std::size_t BracketClose(std::size_t open) const {
    int depth = 0;
    for (std::size_t k = open; k < m_vCharacters.size(); ++k) {
      if (At(k) == '\0') {
        break;
      }
      depth += At(k) == '(' ? 1 : At(k) == ')' ? -1 : 0;
      if (depth == 0) {
        return k;
      }
    }
    return std::string::npos;
  }

  // The bracket at `open` as typed, or with `advice` written so that it gets no note; "(...)"
  // when long, unclosed or holding a character outside the language.
  std::string Bracket(std::size_t open, bool advice = false) const {
    constexpr std::size_t kLongest = 16;
    const std::size_t close = BracketClose(open);
    if (close == std::string::npos || Typed(open, close + 1).size() > kLongest) {
      return "(...)";
    }
    return advice ? NoteFree(open, close + 1) : std::string(Typed(open, close + 1));
  }

  // Where the exponent of a word of a number and "e" that ends at `end` ends, when a
  // signed number follows ("2e-3"); 0 when none does.
  std::size_t SignedExponentEnd(std::size_t end) const {
    if (!(At(end) == '+' || At(end) == '-') || !IsDigit(At(end + 1))) {
      return 0;
    }
    std::size_t last = end + 1;
    while (IsDigit(At(last))) {
      ++last;
    }
    return last;
  }

  // The word [first, end) written so that it gets no note: "sin x" as sin(x), "x y" as
  // x*y, and what NoteFreeWord writes for the rest.
  std::string NoteFreeWordAt(std::size_t first, std::size_t end) const {
    if (IsLetter(At(first))) {
      for (std::size_t k = first + 1; k < end; ++k) {
        if (m_vCharacters[k].blankBefore != 0) {
          const std::string left = Read(first, k);
          const std::string right = NoteFreeWord(Read(k, end));
          return IsFunctionName(left) ? left + "(" + right + ")" : left + "*" + right;
        }
      }
    }
    return NoteFreeWord(Read(first, end));
  }

  // Characters first .. end - 1 as typed, each word written so that it gets no note, and
  // "exp(" as "e^(".
  std::string NoteFree(std::size_t first, std::size_t end) const {
    std::string text;
    std::size_t typedEnd = m_vCharacters[first].offset;
    for (std::size_t k = first; k < end;) {
      text += m_text.substr(typedEnd, m_vCharacters[k].offset - typedEnd);
      std::size_t next = k + 1;
      if (!IsWordCharacter(At(k))) {
        text += m_text.substr(m_vCharacters[k].offset, m_vCharacters[k].length);
      } else {
        while (next < end && IsWordCharacter(At(next))) {
          ++next;
        }
        const std::string read = Read(k, next);
        const std::size_t exponentEnd =
            IsDigit(read.front()) || read.front() == '.' ? SignedExponentEnd(next) : 0;
        if (read.size() > 1 && read.back() == 'e' && exponentEnd != 0 && exponentEnd <= end &&
            read.find_first_not_of("0123456789.") == read.size() - 1) {
          double value = 0;
          ReadDecimal(NumberAsRead(read.substr(0, read.size() - 1)) + "e" + Read(next, exponentEnd),
                      value);
          text += AllDecimals(value);
          next = exponentEnd;
        } else if (read == "exp" && At(next) == '(') {
          text += "e^";
        } else {
          text += NoteFreeWordAt(k, next);
        }
      }
      const Character& last = m_vCharacters[next - 1];
      typedEnd = last.offset + last.length;
      k = next;
    }
    return text;
  }

  void Note(std::size_t position, std::string message) {
    m_vNotes.push_back({position, std::move(message)});
  }

  static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

  void Word(std::size_t first, std::size_t end) {
    if (IsLetter(At(first))) {
      Name(first, end);
      return;
    }
    std::size_t numberEnd = first;
    while (numberEnd < end && (IsDigit(At(numberEnd)) || At(numberEnd) == '.')) {
      ++numberEnd;
    }
    Number(first, numberEnd);
    if (numberEnd < end) {
      NumberBeforeLetters(first, numberEnd, end);
    }
  }

  // "1.2.3" is 1.2; "2 3" is 23.
  void Number(std::size_t first, std::size_t end) {
    const std::string read = Read(first, end);
    const std::size_t point = read.find('.');
    const std::size_t secondPoint =
        point == std::string::npos ? std::string::npos : read.find('.', point + 1);
    if (secondPoint != std::string::npos) {
      std::string prefix = read.substr(0, secondPoint);
      if (prefix.back() == '.') {
        prefix.pop_back();
      }
      if (prefix.empty()) {
        prefix = "0";
      }
      Note(m_vCharacters[first + secondPoint].position,
           Quoted(Typed(first, end)) + " is read as " + prefix + ": a number has one point");
    }
    for (std::size_t k = first + 1; k < end; ++k) {
      if (m_vCharacters[k].blankBefore != 0) {
        Note(m_vCharacters[k].blankBefore, Quoted(Typed(first, end)) + " is read as " + read +
                                               ": a blank inside a number is removed");
        break;
      }
    }
  }

  // "3x" is one name, "2e5" one name, and "2e-3" the name 2e and then -3.
  void NumberBeforeLetters(std::size_t first, std::size_t numberEnd, std::size_t end) {
    const std::string number = Read(first, numberEnd);
    const std::string rest = Read(numberEnd, end);
    if (rest.front() == 'e') {
      // The exponent's digits: in the word ("2e5"), or a signed number after it ("2e-3").
      std::size_t digitsEnd = numberEnd + 1;
      while (digitsEnd < end && IsDigit(At(digitsEnd))) {
        ++digitsEnd;
      }
      const bool inWord = digitsEnd > numberEnd + 1;
      const bool signedAfter =
          rest.size() == 1 && (At(end) == '+' || At(end) == '-') && IsDigit(At(end + 1));
      if (inWord || signedAfter) {
        std::size_t last = digitsEnd;
        if (signedAfter) {
          last = end + 1;
          while (IsDigit(At(last))) {
            ++last;
          }
        }
        const std::string written = Read(first, last);
        double value = 0;
        ReadDecimal(written, value);
        const std::string decimals = Decimals(value);
        const std::string reading =
            inWord ? "one name" : "the name " + number + "e, then " + Read(end, last);
        Note(m_vCharacters[numberEnd].position,
             Quoted(Typed(first, last)) + " is read as " + reading + ": write " +
                 (decimals.empty() ? "the number in decimals" : decimals) +
                 " (no exponent notation)");
        return;
      }
    }
    std::string quoted(Typed(first, end));
    std::string hint = NoteFreeWord(number + rest);
    if (At(end) == '(') {
      quoted += Bracket(end);
      // "2sin(x)" means 2*sin(x); "2x(x+1)" means 2*x*(x+1).
      hint += (IsFunctionName(rest) ? "" : "*") + Bracket(end, true);
    }
    Note(m_vCharacters[numberEnd].position,
         Quoted(quoted) + " is read as one name: write " + hint + " for a product");
  }

  // "sin x" is the name sinx, "x y" the name xy; "exp(x)" and "f(x)" are names, not calls.
  void Name(std::size_t first, std::size_t end) {
    for (std::size_t k = first + 1; k < end; ++k) {
      if (m_vCharacters[k].blankBefore == 0) {
        continue;
      }
      const std::string left = Read(first, k);
      const std::string right = Read(k, end);
      const std::string quoted = Quoted(Typed(first, end));
      Note(m_vCharacters[k].blankBefore, quoted + " is read as the name " + left + right +
                                             ": write " + NoteFreeWordAt(first, end) +
                                             (IsFunctionName(left) ? "" : " for a product"));
      return;
    }
    const std::string name = Read(first, end);
    if (At(end) != '(' || IsCallName(name)) {
      return;
    }
    const std::string quoted = Quoted(std::string(Typed(first, end)) + Bracket(end));
    if (name == "exp") {
      Note(m_vCharacters[first].position,
           quoted + " is read as one name: write e^" + Bracket(end, true) + " for the exponential");
    } else {
      Note(m_vCharacters[first].position,
           quoted + " is read as one name, not a call: the language has no function " + name);
    }
  }

  std::string_view m_text;
  std::vector<Character> m_vCharacters;
  std::vector<ReadingNote> m_vNotes;
};

// Whether the text may need a note (a blank inside a word, a number with letters or a second
// point, a name before "(" that is no function's): one pass that allocates nothing.
bool MayHaveNotes(std::string_view text) {
  // What each byte is: 0 none of these, or a word's digit, point or (lower-case) letter.
  enum : std::uint8_t { kOther, kDigit, kPoint, kLetter };
  static constexpr std::array<std::uint8_t, 256> kKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int c = '0'; c <= '9'; ++c) {
      kinds[static_cast<std::size_t>(c)] = kDigit;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
      kinds[static_cast<std::size_t>(c)] = kLetter;
      kinds[static_cast<std::size_t>(c - 'a' + 'A')] = kLetter;
    }
    kinds['.'] = kPoint;
    return kinds;
  }();
  const auto kind = [&](std::size_t k) { return kKinds[static_cast<unsigned char>(text[k])]; };
  const auto skipBlanks = [&](std::size_t k) {
    while (k < text.size() && text[k] == ' ') {
      ++k;
    }
    return k;
  };
  std::size_t k = 0;
  while (k < text.size()) {
    if (kind(k) == kOther) {
      ++k;
      continue;
    }
    const std::size_t start = k;
    const bool number = kind(k) != kLetter;
    bool letters = false;
    int points = 0;
    for (; k < text.size() && kind(k) != kOther; ++k) {
      letters = letters || kind(k) == kLetter;
      points += kind(k) == kPoint ? 1 : 0;
    }
    const std::size_t next = skipBlanks(k);
    if (next > k && next < text.size() && kind(next) != kOther) {
      return true;  // a blank inside a word
    }
    if (number ? letters || points > 1
               : next < text.size() && text[next] == '(' &&
                     !IsCallName(text.substr(start, k - start))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<ReadingNote> ReadingNotes(std::string_view text) {
  if (!MayHaveNotes(text)) {
    return {};
  }
  return NoteWriter(text, SignificantCharacters(text)).Notes();
}

std::string ReadingNoteText(const ReadingNote& note) {
  return "Note at " + std::to_string(note.position) + ": " + note.message;
}

}  // namespace dervala
