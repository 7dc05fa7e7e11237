#include "simplify.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "expression_stack.h"
#include "expression_text.h"

namespace dervala {

namespace {

constexpr std::size_t kNone = std::string::npos;
constexpr std::string_view kFactorNeighbours = "+-*(";

// After these passes, work stops at a character budget: a text cut short is only less tidy,
// and only texts needing a pass per character ("^1^1^1...") reach it.
constexpr int kPassesAlwaysRun = 8;
constexpr std::size_t kWorkLimit = 10'000'000;

bool IsOneOf(char c, std::string_view set) {
  for (const char member : set) {
    if (member == c) {
      return true;
    }
  }
  return false;
}

// What the steps look for, each a mark per position of the text: where a "(" stands, and
// where a pair begins.
enum class Mark { kOpen, kDoubled, kLeadingOne, kTrailingOne, kPowerOne };
constexpr std::size_t kMarkKinds = 5;

// What all passes share, so that only the first allocates: one scan's findings (valid until
// a step changes the text), the removed brackets, and the text being written.
struct Workspace {
  explicit Workspace(SimplifyBuffers& buffers)
      : match(buffers.match),
        open(buffers.open),
        closingsAhead(buffers.closingsAhead),
        marks(buffers.marks),
        out(buffers.out) {}

  bool surveyValid = false;
  // A "--" or a "+-": what makes FoldSigns change a text.
  bool signPair = false;
  // For each "(", the index of the ")" that closes it, or kNone. Removing a matched pair
  // never changes which brackets match, so one table serves a whole step.
  std::vector<std::size_t>& match;
  std::vector<std::size_t>& open;
  std::vector<std::size_t>& closingsAhead;
  // The marks, 64 positions a word, kind after kind.
  std::vector<std::uint64_t>& marks;
  std::size_t words = 0;  // per kind
  std::string& out;

  // The first position at or after `from` that has mark `kind`, or kNone.
  std::size_t Next(Mark kind, std::size_t from) const {
    std::size_t word = from / 64;
    if (word >= words) {
      return kNone;
    }
    const std::uint64_t* const first = marks.data() + static_cast<std::size_t>(kind) * words;
    std::uint64_t bits = first[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word == words) {
        return kNone;
      }
      bits = first[word];
    }
    return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
  }

  // The text has become `out`, which is never longer: the text keeps its room, and `out`
  // its own for the next step.
  void Replace(std::string& text) {
    text.assign(out);
    surveyValid = false;
  }
};

// Bits for the characters of one block of 64, a bit per position.
struct BlockBits {
  std::uint64_t open = 0, close = 0, minus = 0, signs = 0, star = 0, one = 0, caret = 0;

  // Adds the bits of `part`, moved `by` positions on (back, for a negative `by`).
  void Add(const BlockBits& part, int by) {
    const auto moved = [by](std::uint64_t bits) { return by >= 0 ? bits << by : bits >> -by; };
    open |= moved(part.open);
    close |= moved(part.close);
    minus |= moved(part.minus);
    signs |= moved(part.signs);
    star |= moved(part.star);
    one |= moved(part.one);
    caret |= moved(part.caret);
  }
};

#if defined(__SSE2__)
// The bits of the 16 characters at `chars` that are `c`.
std::uint64_t BitsOf(__m128i chars, char c) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(c))));
}
#endif

// The bits of the 16 characters at `chars`, the first in bit 0.
BlockBits ReadSixteen(const char* chars) {
#if defined(__SSE2__)
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const auto bitsOf = [&](char c) { return BitsOf(loaded, c); };
#else
  const auto bitsOf = [&](char c) {
    std::uint64_t found = 0;
    for (int k = 0; k < 16; ++k) {
      found |= std::uint64_t{chars[k] == c} << k;
    }
    return found;
  };
#endif
  BlockBits bits;
  bits.open = bitsOf('(');
  bits.close = bitsOf(')');
  bits.minus = bitsOf('-');
  bits.signs = bits.minus | bitsOf('+');
  bits.star = bitsOf('*');
  bits.one = bitsOf('1');
  bits.caret = bitsOf('^');
  return bits;
}

// The block of `text` at `start`, no bits past its end. A text of 16 or more is read in place,
// its last sixteen overlapping those before (bits added twice, to the same effect).
BlockBits ReadBlockAt(std::string_view text, std::size_t start) {
  const std::size_t n = text.size();
  BlockBits bits;
  if (start >= n) {
    return bits;
  }
  if (n < 16) {
    std::array<char, 16> blanks;
    blanks.fill(' ');
    for (std::size_t k = 0; k < n; ++k) {
      blanks[k] = text[k];
    }
    return ReadSixteen(blanks.data());
  }
  std::size_t at = start;
  for (; at + 16 <= n && at < start + 64; at += 16) {
    bits.Add(ReadSixteen(text.data() + at), static_cast<int>(at - start));
  }
  if (at < n && at < start + 64) {
    const std::size_t last = n - 16;
    bits.Add(ReadSixteen(text.data() + last), static_cast<int>(last) - static_cast<int>(start));
  }
  return bits;
}

// One scan of the text finds what every step of a pass looks for, and the bracket table:
// a pass that changes nothing reads the text once, 64 characters at a time.
void SurveyText(std::string_view text, Workspace& work) {
  work.surveyValid = true;
  const std::size_t n = text.size();
  const std::size_t words = n / 64 + 1;
  work.words = words;
  // Every word of every kind is written below: the marks need room, not clearing.
  work.marks.resize(kMarkKinds * words);
  work.match.assign(n, kNone);
  // The open brackets, innermost last: never more than the text has characters.
  if (work.open.size() < n) {
    work.open.resize(n);
  }
  std::uint64_t* const marks = work.marks.data();
  std::size_t* const match = work.match.data();
  std::size_t* const open = work.open.data();
  std::size_t depth = 0;
  bool signPair = false;
  // The first bit of the next block, for the pairs that begin in the last position of this
  // one: each block is worked out once the next has been read.
  BlockBits next = ReadBlockAt(text, 0);
  std::uint64_t previousSigns = 0;  // the signs of the block before, for its last position
  for (std::size_t word = 0; word < words; ++word) {
    const BlockBits bits = next;
    next = ReadBlockAt(text, (word + 1) * 64);
    // Pairs: the first character here, the second one position on.
    const auto second = [&](std::uint64_t here, std::uint64_t following) {
      return (here >> 1) | (following << 63);
    };
    marks[static_cast<std::size_t>(Mark::kOpen) * words + word] = bits.open;
    marks[static_cast<std::size_t>(Mark::kDoubled) * words + word] =
        bits.open & second(bits.open, next.open);
    marks[static_cast<std::size_t>(Mark::kLeadingOne) * words + word] =
        bits.one & second(bits.star, next.star);
    marks[static_cast<std::size_t>(Mark::kTrailingOne) * words + word] =
        bits.star & second(bits.one, next.one);
    marks[static_cast<std::size_t>(Mark::kPowerOne) * words + word] =
        bits.caret & second(bits.one, next.one);
    // A "-" after a "-" or a "+".
    signPair = signPair || (bits.minus & ((bits.signs << 1) | (previousSigns >> 63))) != 0;
    previousSigns = bits.signs;
    for (std::uint64_t brackets = bits.open | bits.close; brackets != 0; brackets &= brackets - 1) {
      const int bit = std::countr_zero(brackets);
      const std::size_t k = word * 64 + static_cast<std::size_t>(bit);
      if ((bits.open >> bit) & 1) {
        open[depth++] = k;
      } else if (depth > 0) {
        match[open[--depth]] = k;
      }
    }
  }
  work.signPair = signPair;
}

// The first position at or after `from` with mark `kind` in the text as it stands.
std::size_t Next(std::string_view text, Workspace& work, Mark kind, std::size_t from) {
  if (!work.surveyValid) {
    SurveyText(text, work);
  }
  return work.Next(kind, from);
}

// "((" whose inner pair is closed right before the outer one loses the outer pair. The
// search goes on one character after the match, so the next pair of a run such as
// "(((x)))" waits for the next pass.
void RemoveDoubledBrackets(std::string& text, Workspace& work) {
  const std::size_t first = Next(text, work, Mark::kDoubled, 0);
  if (first == kNone) {
    return;
  }
  std::vector<std::size_t>& match = work.match;
  // A removed bracket is marked in the table itself: its entry is no longer read.
  constexpr std::size_t kRemoved = kNone - 1;
  bool removed = false;
  std::size_t from = 0;
  for (std::size_t i = first; i != kNone; i = work.Next(Mark::kDoubled, from)) {
    const std::size_t close = match[i + 1];
    if (close != kNone && close + 1 < text.size() && text[close + 1] == ')') {
      match[close + 1] = kRemoved;
      match[i] = kRemoved;
      removed = true;
      from = i + 2;
    } else {
      from = i + 1;
    }
  }
  if (!removed) {
    return;
  }
  std::string& out = work.out;
  out.clear();
  std::size_t kept = 0;  // the start of the run of characters that stay
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (match[k] == kRemoved) {
      out.append(text, kept, k - kept);
      kept = k + 1;
    }
  }
  out.append(text, kept);
  work.Replace(text);
}

// Whether the operand that starts at `k` begins with a sign, and whether a sign that
// came to stand right before it in place of `before` would change the value: its names,
// numbers and bracketed parts run up to the next operator outside brackets, which decides.
struct OperandAhead {
  bool signed_;
  bool raised;
};

OperandAhead ShapeOfOperand(std::string_view text, std::size_t k,
                            const std::vector<std::size_t>& match, Operator before) {
  OperandAhead shape{k < text.size() && (text[k] == '+' || text[k] == '-'), false};
  while (k < text.size() && (text[k] == '+' || text[k] == '-')) {
    ++k;
  }
  while (k < text.size()) {
    const char c = text[k];
    if (c == '(') {
      if (match[k] == kNone) {
        shape.raised = true;  // cannot tell: keep the factor
        return shape;
      }
      k = match[k] + 1;
    } else if (c == ')' || OperatorOf(c) != Operator::kNone) {
      break;
    } else {
      ++k;
    }
  }
  shape.raised = k < text.size() && !SignKeepsTheValue(before, OperatorOf(text[k]));
  return shape;
}

// A sign binds tighter than every operator, so "1*" after "+" or "-" stays where dropping it
// regroups: "x/-1*y" is not "x/-y", "-1*sec(x)^2" not "-sec(x)^2", "x+1*-2^2" not "x+-2^2".
// `written` ends with that "+" or "-"; the operand starts at `operand`.
bool SignNeedsFactor(std::string_view written, std::string_view text, std::size_t operand,
                     const std::vector<std::size_t>& match) {
  // "x-1*+2" would become "x-+2", where the parser takes the "+" for an operator with an
  // empty operand: x+2.
  if (operand < text.size() && text[operand] == '+') {
    return true;
  }
  const char sign = written.back();
  const char before = written.size() >= 2 ? written[written.size() - 2] : '\0';
  const Operator op = OperatorOf(before);
  const bool isSign = written.size() == 1 || before == '(' || op != Operator::kNone;
  // After an operator that takes the "-1" first: "x/-1*y" is (x/-1)*y, not x/-y. After "*" the
  // regrouping keeps the value.
  if (isSign && op != Operator::kNone && op != Operator::kMultiply &&
      TakesOperandFirst(op, Operator::kMultiply)) {
    return true;
  }
  const OperandAhead shape = ShapeOfOperand(text, operand, match, Operator::kMultiply);
  return shape.raised && (shape.signed_ || (sign == '-' && isSign));
}

// "1*" at the start or after one of "+-*(" is dropped. Each edit happens at the search
// position, so the text is streamed: `out` is final, the rest of `text` still unread.
void RemoveLeadingOnes(std::string& text, Workspace& work) {
  std::size_t first = Next(text, work, Mark::kLeadingOne, 0);
  if (first == kNone) {
    return;
  }
  const std::vector<std::size_t>& match = work.match;
  // Up to the first "1*" that goes, the text is written as it stands: look for it first.
  const std::string_view whole = text;
  for (; first != kNone; first = work.Next(Mark::kLeadingOne, first + 1)) {
    const std::string_view written = whole.substr(0, first);
    if (written.empty() || (IsOneOf(written.back(), kFactorNeighbours) &&
                            !((written.back() == '-' || written.back() == '+') &&
                              SignNeedsFactor(written, text, first + 2, match)))) {
      break;
    }
  }
  if (first == kNone) {
    return;
  }
  std::string& out = work.out;
  out.assign(text, 0, first);
  std::size_t next = first;
  for (std::size_t j = first; j != kNone; j = work.Next(Mark::kLeadingOne, next)) {
    out.append(text, next, j - next);
    bool remove = out.empty() || IsOneOf(out.back(), kFactorNeighbours);
    if (remove && !out.empty() && (out.back() == '-' || out.back() == '+') &&
        SignNeedsFactor(out, text, j + 2, match)) {
      remove = false;
    }
    if (remove) {
      next = j + 2;
    } else {
      next = j;
    }
    // The search resumes one character after the match, whatever was done.
    if (next < text.size()) {
      out.push_back(text[next]);
      ++next;
    }
  }
  out.append(text, next);
  work.Replace(text);
}

// "*1" or "^1" at the end or before one of "+-*(" is dropped.
void RemoveTrailingOnes(std::string& text, Mark pair, Workspace& work) {
  const auto goes = [&](std::size_t k) {
    return k + 2 == text.size() || (k + 2 < text.size() && IsOneOf(text[k + 2], kFactorNeighbours));
  };
  std::size_t first = Next(text, work, pair, 0);
  while (first != kNone && !goes(first)) {
    first = work.Next(pair, first + 1);
  }
  if (first == kNone) {
    return;
  }
  std::string& out = work.out;
  out.assign(text, 0, first);
  std::size_t next = first;
  for (std::size_t k = first; k != kNone; k = work.Next(pair, next)) {
    out.append(text, next, k - next);
    next = goes(k) ? k + 2 : k;
    if (next < text.size()) {
      out.push_back(text[next]);
      ++next;
    }
  }
  out.append(text, next);
  work.Replace(text);
}

// A bracket pair that spans the whole text, holds one character or holds a number goes.
// Returns false when a "(" is never closed: simplification ends there.
bool RemoveNeedlessBrackets(std::string& text, Workspace& work) {
  std::size_t first = Next(text, work, Mark::kOpen, 0);
  if (first == kNone) {
    return true;
  }
  const std::string_view in = text;
  const std::vector<std::size_t>& match = work.match;
  // Up to the first pair that goes, the text is written as it stands: look for it first.
  for (; first != kNone; first = work.Next(Mark::kOpen, first + 1)) {
    if (first > 0 && EndsFunctionName(in[first - 1])) {
      continue;
    }
    const std::size_t close = match[first];
    if (close == kNone) {
      return false;
    }
    const std::string_view inside = in.substr(first + 1, close - first - 1);
    bool needless =
        (first == 0 && close == in.size() - 1) || close == first + 2 || IsNumericText(inside);
    if (needless && !inside.empty() && (inside.front() == '-' || inside.front() == '+') &&
        first > 0 && (in[first - 1] == '+' || in[first - 1] == '-')) {
      const bool raised = close + 1 < in.size() &&
                          !SignKeepsTheValue(OperatorOf(in[first - 1]), OperatorOf(in[close + 1]));
      needless = !(raised || inside.front() == '+');
    }
    if (needless) {
      break;
    }
  }
  if (first == kNone) {
    return true;
  }
  std::string& out = work.out;
  out.assign(in, 0, first);
  // The ")" of removed pairs that still lie ahead. They enclose whatever comes next, so
  // they are nested: the nearest one is at the back.
  std::vector<std::size_t>& closingsAhead = work.closingsAhead;
  closingsAhead.clear();
  std::size_t next = first;
  const auto copyUpTo = [&](std::size_t limit) {
    while (next < limit) {
      const bool closing =
          !closingsAhead.empty() && closingsAhead.back() >= next && closingsAhead.back() < limit;
      const std::size_t stop = closing ? closingsAhead.back() : limit;
      out.append(in, next, stop - next);
      next = stop;
      if (closing) {
        closingsAhead.pop_back();
        ++next;
      }
    }
  };
  for (std::size_t m = work.Next(Mark::kOpen, next); m != kNone; m = work.Next(Mark::kOpen, next)) {
    copyUpTo(m);
    if (!out.empty() && EndsFunctionName(out.back())) {
      out.push_back('(');
      next = m + 1;
      continue;
    }
    const std::size_t close = match[m];
    if (close == kNone) {
      copyUpTo(in.size());
      work.Replace(text);
      return false;
    }
    const std::string_view inside = in.substr(m + 1, close - m - 1);
    const bool wholeText = out.empty() && in.size() - 1 - close == closingsAhead.size();
    bool needless = wholeText || close == m + 2 || IsNumericText(inside);
    if (needless && !inside.empty() && (inside.front() == '-' || inside.front() == '+') &&
        !out.empty() && (out.back() == '+' || out.back() == '-')) {
      // "3-(-2)^2" must not become "3--2^2", which folds to "3+2^2"; and "3-(+2)"
      // must not become "3-+2", where the "+" is read as an operator.
      std::size_t after = close + 1;
      for (auto pending = closingsAhead.rbegin();
           pending != closingsAhead.rend() && *pending == after; ++pending) {
        ++after;
      }
      const bool raised =
          after < in.size() && !SignKeepsTheValue(OperatorOf(out.back()), OperatorOf(in[after]));
      needless = !(raised || inside.front() == '+');
    }
    if (needless) {
      closingsAhead.push_back(close);
    } else {
      out.push_back('(');
    }
    next = m + 1;
  }
  copyUpTo(in.size());
  work.Replace(text);
  return true;
}

}  // namespace

// Each step first looks for what it removes, and writes a new text only from the first
// place where it removes something: a pass that changes nothing copies nothing.
void SimplifyResult(std::string& text, SimplifyBuffers& buffers) {
  Workspace work(buffers);
  work.out.reserve(text.size());
  std::size_t done = 0;
  for (int pass = 1;; ++pass) {
    const std::size_t before = text.size();
    if (!work.surveyValid) {
      SurveyText(text, work);
    }
    if (work.signPair) {
      FoldSigns(text);
      work.surveyValid = false;
    }
    RemoveDoubledBrackets(text, work);
    RemoveLeadingOnes(text, work);
    RemoveTrailingOnes(text, Mark::kTrailingOne, work);
    RemoveTrailingOnes(text, Mark::kPowerOne, work);
    if (!RemoveNeedlessBrackets(text, work) || text.size() == before) {
      return;
    }
    done += before;
    if (pass >= kPassesAlwaysRun && done > kWorkLimit) {
      return;
    }
  }
}

void SimplifyResult(std::string& text) {
  SimplifyBuffers buffers;
  SimplifyResult(text, buffers);
}

}  // namespace dervala
