// Writes the seeds of the fuzzer's long run into a folder: texts up to the length limit
// that a mutation of short inputs never reaches. Sums of x whose substituted text passes
// the limit, brackets and calls nested as deep as a text of the limit can be, derivatives
// grown by the orders to tens of thousands of characters, and texts just within and just
// beyond the limit. Usage: long_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "differentiate/differentiate.h"

namespace {

std::string Repeated(const std::string& term, const std::string& between, std::size_t length) {
  std::string text = term;
  while (text.size() + between.size() + term.size() <= length) {
    text += between + term;
  }
  return text;
}

std::string Nested(const std::string& open, const std::string& inside, std::size_t length) {
  const std::size_t depth = (length - inside.size()) / (open.size() + 1);
  std::string text;
  for (std::size_t k = 0; k < depth; ++k) {
    text += open;
  }
  return text + inside + std::string(depth, ')');
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: long_seeds FOLDER\n");
    return 2;
  }
  using dervala::kMaxExpressionLength;
  std::vector<std::string> seeds = {
      // 2,501 x: the LaTeX of its calculated form once had no value to read back at.
      Repeated("x", "+", 5001),
      // 2,858 x: written with 32 decimals each, past the limit.
      Repeated("x", "+", 5715),
      // Its calculated form would be longer than the limit.
      Repeated("x", "+", 52000),
      Repeated("sin(x)*2", "+", 40000),
      Repeated("x", "*", 2000),
      Repeated("2x", "+", 9000),
      Nested("(", "x", kMaxExpressionLength - 1),
      Nested("sin(", "x", 60000),
      Nested("(", "x^2-1", 20000),
      std::string(kMaxExpressionLength + 1, 'x'),
  };
  const struct {
    const char* text;
    int order;
  } grown[] = {{"sec(x)", 7}, {"x^sin(x)", 5}, {"tan(x)^2", 6}, {"x/(1+x^2)", 6}};
  for (const auto& function : grown) {
    const dervala::CalculatedDerivative formed =
        dervala::CalculateAndDifferentiate(function.text, {.order = function.order});
    if (formed.failure == 0) {
      seeds.push_back(formed.derivative);
    }
  }
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    const std::string path = std::string(argv[1]) + "/long-" + std::to_string(k) + ".txt";
    std::ofstream file(path, std::ios::binary);
    file << seeds[k];
    if (!file) {
      std::fprintf(stderr, "long_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
