// Arbitrary bytes through what the command line reads and writes around the engine: the
// lines of standard input, the arguments and their value checks, and the JSON lines.
// Besides crashes, traps and hangs it checks what scripts rely on:
//   - standard input, however it arrives in pieces, gives the lines of the bytes, each
//     without its "\n" or "\r\n", the last one without a line break too, nothing lost;
//   - parsing arguments never throws and never fails to answer; settings that it accepts
//     hold checked values (a finite --at, a finite range --from < --to, an --order from 1
//     to 8, a size within the plot's bounds, an output file of .png or .svg);
//   - every JSON line is one valid JSON object, its texts those given (made valid UTF-8),
//     its numbers read back as the very doubles written, and null for what has none.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "differentiate/differentiate.h"
#include "json_line.h"
#include "language/language.h"
#include "standard_input.h"

namespace {

void Expect(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The lines as the help says they are read, split here the plain way.
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string line(bytes.substr(0, end));
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

// The bytes in pieces of sizes that the bytes themselves choose, as a pipe may hand them
// over: from one byte to more than a read takes.
void ExpectLinesRead(std::string_view bytes) {
  std::size_t at = 0;
  std::uint32_t state = static_cast<std::uint32_t>(bytes.size()) * 2654435761u + 1;
  dervala::StandardInputLines lines([&](char* buffer, std::size_t size) -> long {
    if (at == bytes.size()) {
      return 0;
    }
    state = state * 1103515245u + 12345u;
    const std::size_t pieces[] = {1, 2, 7, 64, 4096, size};
    const std::size_t piece = std::min({pieces[(state >> 16) % 6], size, bytes.size() - at});
    std::memcpy(buffer, bytes.data() + at, piece);
    at += piece;
    return static_cast<long>(piece);
  });
  std::vector<std::string> read;
  for (std::string line; lines.Next(line);) {
    read.push_back(line);
  }
  Expect(read == LinesOf(bytes));
  std::string again;
  Expect(!lines.Next(again));
}

// Up to a dozen arguments after the program's name, split at the bytes 0.
void ExpectArgumentsChecked(std::string_view bytes) {
  using namespace dervala;
  std::vector<std::string> words = {"dervala"};
  while (words.size() < 13) {
    const std::size_t end = bytes.find('\0');
    words.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    bytes.remove_prefix(end + 1);
  }
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const ParsedArguments parsed = ParseArguments(static_cast<int>(words.size()), argv.data());
  if (parsed.error) {
    Expect(!parsed.error->empty());
    return;
  }
  const Settings& settings = parsed.settings;
  if (settings.help || settings.version) {
    return;
  }
  Expect(!settings.expressions.empty());
  if (settings.atText) {
    Expect(settings.at && std::isfinite(*settings.at));
  }
  if (settings.fromText || settings.toText) {
    // Any finite range, even one whose width no double holds.
    Expect(settings.from < settings.to && std::isfinite(settings.from) &&
           std::isfinite(settings.to));
  }
  if (settings.order) {
    // A Taylor polynomial may be of order 0, the value at the point.
    const int lowest = settings.command == Command::kTaylor ? 0 : 1;
    Expect(*settings.order >= lowest && *settings.order <= kMaxDerivativeOrder);
  }
  Expect(settings.width >= 1 && settings.width <= 8192);
  Expect(settings.height >= 1 && settings.height <= 8192);
  if (settings.command == Command::kPlot) {
    Expect(settings.output.has_value() && settings.expressions.size() <= kMaxPlotFunctions);
    std::string suffix = settings.output->substr(settings.output->size() - 4);
    for (char& c : suffix) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    Expect(suffix == ".png" || suffix == ".svg");
  }
  if (settings.command == Command::kPoints || settings.command == Command::kIntersect) {
    Expect(settings.fromText && settings.toText);
  }
  if (settings.command == Command::kIntersect) {
    Expect(settings.expressions.size() == 2);
  }
  if (settings.command == Command::kTangent || settings.command == Command::kTaylor) {
    Expect(settings.at.has_value());
  }
  if (settings.command == Command::kTable) {
    Expect(settings.fromText && settings.toText && settings.step > 0);
  }
}

// The bytes as texts, an array of texts, notes and numbers of every kind.
void ExpectJsonWritten(std::string_view bytes) {
  using namespace dervala;
  std::vector<double> numbers = {0.0, -0.0, 1e300, 5e-324, NAN, INFINITY, 9007199254740993.0};
  for (std::size_t k = 0; k + sizeof(double) <= bytes.size() && numbers.size() < 16;
       k += sizeof(double)) {
    double number = 0;
    std::memcpy(&number, bytes.data() + k, sizeof number);
    numbers.push_back(number);
  }
  JsonLine line;
  line.AddText("text", bytes);
  line.AddTextOrNull("none", std::nullopt);
  line.AddTexts("lines", LinesOf(bytes));
  line.AddNotes(ReadingNotes(bytes));
  line.AddFlag("failed", !bytes.empty() && bytes.front() % 2 == 0);
  std::vector<JsonLine> objects(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    objects[k].AddNumber("value", numbers[k]);
  }
  line.AddObjects("numbers", objects);
  const std::string written = line.Line();
  Expect(!written.empty() && written.back() == '\n');
  Expect(written.find('\n') == written.size() - 1);
  const nlohmann::json read = nlohmann::json::parse(written, nullptr, false);
  Expect(!read.is_discarded() && read.is_object());
  Expect(read.at("text") == ValidUtf8(bytes));
  Expect(read.at("none").is_null());
  Expect(read.at("lines").size() == LinesOf(bytes).size());
  Expect(read.contains("notes") == !ReadingNotes(bytes).empty());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const nlohmann::json& value = read.at("numbers").at(k).at("value");
    if (!std::isfinite(numbers[k])) {
      Expect(value.is_null());
      continue;
    }
    // The same double; JSON readers take "-0" for a zero.
    Expect(value.is_number() && value.get<double>() == numbers[k]);
    Expect(nlohmann::json::parse(JsonNumber(numbers[k])).get<double>() == numbers[k]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ExpectLinesRead(bytes);
  ExpectArgumentsChecked(bytes);
  ExpectJsonWritten(bytes);
  return 0;
}
