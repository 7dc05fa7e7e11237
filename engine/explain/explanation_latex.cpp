#include "explain.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "explained_lines.h"
#include "latex.h"
#include "shown_form.h"

namespace dervala {

namespace {

constexpr std::string_view kPrime = "′";
constexpr std::string_view kDot = "·";

// The relations that conditions and steps write between their sides, and what LaTeX
// writes for them.
struct Relation {
  std::string_view text;
  std::string_view latex;
};
constexpr Relation kRelations[] = {
    {" = ", " = "},          {" \u2260 ", " \\neq "}, {" \u2264 ", " \\leq "},
    {" \u2265 ", " \\geq "}, {" < ", " < "},          {" > ", " > "},
};

// The symbols that words may hold beyond ASCII, as maths inside the text: the output
// stays ASCII, which every LaTeX reads.
constexpr Relation kSymbols[] = {
    {"\u2260", "$\\neq$"}, {"\u2264", "$\\leq$"},  {"\u2265", "$\\geq$"},
    {"\u2032", "$'$"},     {"\u00B7", "$\\cdot$"}, {"\u2192", "$\\to$"},
};

// Words inside \text{}, with LaTeX's special characters written as such.
std::string TextLatex(std::string_view words) {
  std::string latex = "\\text{";
  for (std::size_t k = 0; k < words.size(); ++k) {
    const char c = words[k];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::string_view rest = words.substr(k);
      const Relation* symbol = nullptr;
      for (const Relation& known : kSymbols) {
        symbol = rest.starts_with(known.text) ? &known : symbol;
      }
      if (symbol != nullptr) {
        latex += symbol->latex;
        k += symbol->text.size() - 1;
      } else {
        // Any other character, byte by byte: one mark, never a byte LaTeX cannot read.
        while (k + 1 < words.size() && (static_cast<unsigned char>(words[k + 1]) & 0xC0) == 0x80) {
          ++k;
        }
        latex += '?';
      }
      continue;
    }
    AppendTextLatex(latex, c);
  }
  latex += "}";
  return latex;
}

// Stand-ins for "d(E)" and "u′", which the LaTeX writer does not read: letters no function name
// holds, after a stem the text does not contain.
class StandIns {
 public:
  explicit StandIns(std::string_view text) {
    while (text.find(m_strStem) != std::string_view::npos) {
      m_strStem += 'z';
    }
  }

  // A new name for `latex`.
  std::string Add(std::string latex) {
    std::string name = m_strStem;
    constexpr std::string_view kLetters = "jkwy";
    std::size_t number = m_vLatex.size();
    do {
      name += kLetters[number % kLetters.size()];
      number /= kLetters.size();
    } while (number > 0);
    m_vLatex.push_back(std::move(latex));
    m_vNames.push_back(name);
    return name;
  }

  // `latex` with every name, as the writer sets a name of several letters, replaced.
  std::string Replace(std::string latex) const {
    for (std::size_t k = 0; k < m_vNames.size(); ++k) {
      const std::string written = "\\mathrm{" + m_vNames[k] + "}";
      for (std::size_t at = latex.find(written); at != std::string::npos;
           at = latex.find(written, at + m_vLatex[k].size())) {
        latex.replace(at, written.size(), m_vLatex[k]);
      }
    }
    return latex;
  }

 private:
  std::string m_strStem = "zz";
  std::vector<std::string> m_vNames;
  std::vector<std::string> m_vLatex;
};

std::string MathsPartLatex(std::string_view text, bool derivatives);

// "d(E)" as d/dx of E.
std::string DerivativeLatex(std::string_view inside) {
  return "\\frac{d}{dx}\\left(" + MathsPartLatex(inside, false) + "\\right)";
}

// One side of an equation. With `derivatives`, "d(E)" is read as the derivative of E (not
// again inside it).
std::string MathsPartLatex(std::string_view text, bool derivatives) {
  StandIns standIns(text);
  std::string readable;
  readable.reserve(text.size());
  // The next "d(" is looked for again only once the walk has passed it: looked for at every
  // character, a long text without one would be scanned to its end once per character.
  std::size_t mark = derivatives ? FindPendingDerivative(text, 0) : std::string_view::npos;
  for (std::size_t k = 0; k < text.size();) {
    if (mark != std::string_view::npos && mark < k) {
      mark = FindPendingDerivative(text, k);
    }
    if (mark == k) {
      const std::size_t close = ClosingBracket(text, k + 1);
      if (close != std::string_view::npos) {
        readable += standIns.Add(DerivativeLatex(text.substr(k + 2, close - k - 2)));
        k = close + 1;
        // "d(E)/dx", as a parameter's rule writes it, is the same derivative.
        if (text.substr(k).starts_with("/dx")) {
          k += 3;
        }
        continue;
      }
    }
    const std::string_view rest = text.substr(k);
    if (rest[0] == ' ') {
      ++k;  // the blanks that set a rule's terms apart
    } else if (rest[0] >= 'A' && rest[0] <= 'Z' && !rest.substr(1).starts_with(kPrime)) {
      readable += standIns.Add(std::string(1, rest[0]));  // U, a function's inside
      ++k;
    } else if (rest.starts_with(kDot)) {
      readable += '*';
      k += kDot.size();
    } else if (rest.size() > kPrime.size() && rest.substr(1).starts_with(kPrime) &&
               ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z'))) {
      readable += standIns.Add(std::string(1, rest[0]) + "'");
      k += 1 + kPrime.size();
    } else {
      readable += text[k];
      ++k;
    }
  }
  const std::string latex = LatexOf(readable);
  if (latex.empty()) {
    return TextLatex(text);
  }
  return standIns.Replace(latex);
}

// Maths that may hold relations between its sides: " = " in a step, " ≠ " or " < " in a
// condition.
std::string MathsLatex(std::string_view text) {
  constexpr std::size_t kRelationCount = std::size(kRelations);
  // Where each relation comes next, looked for again once it has been passed.
  std::array<std::size_t, kRelationCount> next;
  for (std::size_t r = 0; r < kRelationCount; ++r) {
    next[r] = text.find(kRelations[r].text);
  }
  std::string latex;
  for (std::size_t start = 0;;) {
    std::size_t r = 0;
    for (std::size_t other = 1; other < kRelationCount; ++other) {
      r = next[other] < next[r] ? other : r;
    }
    const std::size_t at = next[r];
    latex += MathsPartLatex(text.substr(start, at - start), true);
    if (at == std::string_view::npos) {
      return latex;
    }
    latex += kRelations[r].latex;
    start = at + kRelations[r].text.size();
    for (std::size_t other = 0; other < kRelationCount; ++other) {
      if (next[other] < start) {
        next[other] = text.find(kRelations[other].text, start);
      }
    }
  }
}

std::string PhraseLatex(const Phrase& phrase) {
  std::string latex;
  std::string words;
  for (const Piece& piece : phrase) {
    if (!piece.maths) {
      words += piece.text;
      continue;
    }
    if (!words.empty()) {
      latex += TextLatex(words);
      words.clear();
    }
    latex += MathsLatex(piece.text);
  }
  return words.empty() ? latex : latex + TextLatex(words);
}

std::string LinesLatex(const std::vector<ExplainedLine>& lines) {
  std::string latex = "\\begin{align*}\r\n";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ExplainedLine& line = lines[k];
    latex += "&";
    for (int depth = 0; depth < line.depth; ++depth) {
      latex += "\\quad ";
    }
    if (line.left) {
      latex += MathsLatex(*line.left);
    }
    if (line.right) {
      latex += line.left ? " = " : "= ";
      latex += MathsLatex(*line.right);
    }
    if (!line.failure.empty()) {
      latex += TextLatex((line.left || line.right ? ", fails: " : "fails: ") + line.failure);
    }
    if (!line.rule.empty()) {
      latex += " &&" + PhraseLatex(line.rule);
    }
    latex += k + 1 < lines.size() ? "\\\\\r\n" : "\r\n";
  }
  return latex + "\\end{align*}\r\n";
}

}  // namespace

std::string ExplanationLatex(const ExplainedDerivation& derivation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters) {
  return LinesLatex(ExplanationLines(derivation, result, level, parameters));
}

std::string ExplanationLatex(const ExplainedCalculation& calculation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters) {
  return LinesLatex(ExplanationLines(calculation, result, level, parameters));
}

}  // namespace dervala
