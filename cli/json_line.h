#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"

namespace dervala {

// One input's result as one line of JSON, with sorted keys and fixed number and text forms,
// since scripts read these lines.
class JsonLine {
 public:
  void AddText(std::string_view key, std::string_view text);
  void AddFlag(std::string_view key, bool flag);
  void AddInteger(std::string_view key, long long value);
  // A finite number, or null.
  void AddNumber(std::string_view key, std::optional<double> value);
  // A text, or null.
  void AddTextOrNull(std::string_view key, const std::optional<std::string>& text);
  // An array of texts.
  void AddTexts(std::string_view key, const std::vector<std::string>& texts);
  // An array of finite numbers.
  void AddNumbers(std::string_view key, const std::vector<double>& numbers);
  // An object, written as Object writes it.
  void AddObject(std::string_view key, const JsonLine& object);
  // An array of objects, each written as Object writes it.
  void AddObjects(std::string_view key, const std::vector<JsonLine>& objects);
  // "notes": each {"position", "message"} of what the language reads otherwise in the input;
  // nothing when there are none.
  void AddNotes(const std::vector<ReadingNote>& notes);
  // "parameters": the values used, as {"a": 2}; nothing when there are none.
  void AddParameters(const Parameters& parameters);

  // The object, with its keys sorted.
  std::string Object() const;
  // The object on one line, with its line break.
  std::string Line() const;

 private:
  std::vector<std::pair<std::string, std::string>> m_vMembers;  // key, JSON text
};

// The shortest text that reads back as the same double: a whole number up to 2^53 in plain
// digits, else fixed or exponent notation, whichever is shorter (fixed on a tie).
std::string JsonNumber(double value);

// The text as valid UTF-8: a byte order mark at the start is dropped and every byte that
// begins no valid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace dervala
