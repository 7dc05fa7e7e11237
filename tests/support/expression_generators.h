#pragma once

// Generators of random expression texts, shared by the engine's tests. Each is seeded by
// its caller, so a failure names a text that the same seed gives again.

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "language/language.h"

namespace dervala {

// Random expressions over the thirty functions and the operators.
inline std::string RandomExpression(std::mt19937& random, int depth) {
  static const char* const kLeaves[] = {"x", "x", "x", "2", "3", "0.5", "e", "pi", "-x", "1.5"};
  static const char* const kExponents[] = {"2", "3", "0.5", "-1", "-2", "x", "e"};
  std::uniform_int_distribution<int> percent(0, 99);
  const int choice = percent(random);
  if (depth <= 0 || choice < 25) {
    return kLeaves[percent(random) % std::size(kLeaves)];
  }
  if (choice < 55) {
    const int function = 1 + percent(random) % (kFunctionCount - 1);
    return std::string(kFunctionTable[static_cast<std::size_t>(function)].prefix) +
           RandomExpression(random, depth - 1) + ")";
  }
  if (choice < 60) {
    return "-" + RandomExpression(random, depth - 1);
  }
  if (choice < 65) {
    return "(" + RandomExpression(random, depth - 1) + ")";
  }
  if (choice < 75) {
    return "(" + RandomExpression(random, depth - 1) + ")^" +
           kExponents[percent(random) % std::size(kExponents)];
  }
  if (choice < 77) {
    return RandomExpression(random, depth - 1) + "%3";
  }
  static const char kOperators[] = "+-*/";
  return RandomExpression(random, depth - 1) + kOperators[percent(random) % 4] +
         RandomExpression(random, depth - 1);
}

// Random texts built from the pieces the rules look for.
inline std::string RandomResultText(std::mt19937& random, int depth) {
  static const char* const kAtoms[] = {"1",  "2",  "-2", "0.5",  "-1", "e",
                                       "-e", "pi", "3",  "(-2)", "(1)"};
  static const char* const kFunctions[] = {"sin(", "cos(", "sqrt(", "abs(", "log(", "sign(", "("};
  static const char kOperators[] = "+-*/^";
  std::uniform_int_distribution<int> pick(0, 99);
  const int choice = pick(random);
  if (depth <= 0 || choice < 30) {
    return kAtoms[pick(random) % std::size(kAtoms)];
  }
  if (choice < 45) {
    return std::string(kFunctions[pick(random) % std::size(kFunctions)]) +
           RandomResultText(random, depth - 1) + ")";
  }
  if (choice < 52) {
    return "-" + RandomResultText(random, depth - 1);
  }
  if (choice < 60) {
    return "(" + RandomResultText(random, depth - 1) + ")";
  }
  std::string left = RandomResultText(random, depth - 1);
  std::string right = RandomResultText(random, depth - 1);
  const char op = kOperators[pick(random) % 5];
  // Factors and powers of one are what the rules remove; offer plenty of them.
  if (pick(random) < 25) {
    right = pick(random) < 50 ? "1*" + right : right + "*1";
  }
  if (pick(random) < 10) {
    right += "^1";
  }
  return left + op + right;
}

// Random well-formed expressions whose operands carry signs wherever the language lets a
// sign stand: "+" or "-" at the start, after "(" and after "*", "/", "^" and "%" ("+2/x",
// "acos(+2*x)", "x^-x"), and signed operands of "+" and "-" in brackets ("5-(+3*x)",
// "-(+x)").
class SignedExpressionGenerator {
 public:
  explicit SignedExpressionGenerator(unsigned seed) : m_random(seed) {}

  std::string Next() { return Expression(3).text; }

 private:
  struct Piece {
    std::string text;
    bool startsWithSign;
  };

  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  std::string Sign() {
    static const char* const kSigns[] = {"", "", "+", "-"};
    return kSigns[Pick(4)];
  }

  // A piece that may not start with a sign where it stands goes in brackets.
  static std::string Unsigned(const Piece& piece) {
    return piece.startsWithSign ? "(" + piece.text + ")" : piece.text;
  }

  static Piece Signed(const std::string& sign, const Piece& piece) {
    if (sign.empty()) {
      return piece;
    }
    return {sign + Unsigned(piece), true};
  }

  Piece Expression(int depth) {
    static const char* const kLeaves[] = {"x", "x", "x", "2", "3", "0.5", "e", "pi", "1.5"};
    const int choice = depth <= 0 ? 0 : Pick(10);
    switch (choice) {
      case 0:
      case 1:
        return Signed(Sign(), {kLeaves[Pick(static_cast<int>(std::size(kLeaves)))], false});
      case 2:
      case 3: {
        const int function = 1 + Pick(kFunctionCount - 1);
        const Piece inside = Signed(Sign(), Expression(depth - 1));
        return Signed(Sign(),
                      {std::string(kFunctionTable[static_cast<std::size_t>(function)].prefix) +
                           inside.text + ")",
                       false});
      }
      case 4:
        return Signed(Sign(), {"(" + Signed(Sign(), Expression(depth - 1)).text + ")", false});
      default: {
        static const char kOperators[] = "+-*/^%";
        const char op = kOperators[Pick(6)];
        const Piece left = Expression(depth - 1);
        const Piece right = Signed(Sign(), Expression(depth - 1));
        // A sign may follow "*/^%"; after "+" or "-" it would be read as an operator.
        const std::string rightText = op == '+' || op == '-' ? Unsigned(right) : right.text;
        // The left operand of "^" and "%" would take a leading sign with it: "-x^2" is
        // (-x)^2, which is the language's meaning and fine here.
        return {left.text + op + rightText, left.startsWithSign};
      }
    }
  }

  std::mt19937 m_random;
};

// Random expressions over the whole language, with the odd spellings that can change
// how a substituted number parses: numbers written against x, upper case, sign runs,
// blanks and unbalanced brackets.
class ExpressionGenerator {
 public:
  explicit ExpressionGenerator(unsigned seed) : m_random(seed) {}

  std::string Next() { return Expression(0); }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  std::string Leaf() {
    static const std::vector<std::string> leaves = {"x",  "x",  "x",   "x",   "2",  "0",    "1.5",
                                                    ".5", "3.", "e",   "pi",  "10", "0.25", "-x",
                                                    "+x", "-2", "--x", " x ", "7",  "1e3",  "y"};
    // Rarely, a spelling whose meaning depends on the digits written for x.
    static const std::vector<std::string> odd = {"2x", "x2", "xx", "x.5", "X", "-+-x"};
    if (Pick(25) == 0) {
      return odd[static_cast<std::size_t>(Pick(static_cast<int>(odd.size())))];
    }
    return leaves[static_cast<std::size_t>(Pick(static_cast<int>(leaves.size())))];
  }

  std::string Expression(int depth) {
    const int choice = depth > 3 ? 0 : Pick(10);
    switch (choice) {
      case 0:
      case 1:
        return Leaf();
      case 2:
      case 3: {
        const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(Pick(kFunctionCount))];
        std::string prefix(entry.prefix);
        if (Pick(8) == 0) {
          for (char& c : prefix) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
          }
        }
        std::string text = prefix + Expression(depth + 1);
        if (Pick(20) != 0) {
          text += ")";
        }
        return text;
      }
      case 4:
        return (Pick(2) == 0 ? "-" : "+") + Expression(depth + 1);
      default: {
        static const char* operators[] = {"+", "-", "*", "/", "^", "%", "*-", "^-", "--", "/+"};
        return Expression(depth + 1) + operators[Pick(10)] + Expression(depth + 1);
      }
    }
  }

  std::mt19937 m_random;
};

}  // namespace dervala
