/*
 * Builds a JSON object out of members that are turned into finished JSON text as they are added.
 * The Add methods store that text beside its raw key, so a nested object or array is simply a
 * string made from other JsonLine instances. Object sorts the members by key, quotes the keys and
 * joins the pairs; Line adds the line break. As long as the keys differ, the order of the Add
 * calls does not show in the output. Keys and texts are cleaned by ValidUtf8 before quoting, and
 * finite doubles are laid out by JsonNumber.
 */
#include "json_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "language/language.h"

namespace dervala {

namespace {

std::string Quoted(std::string_view text) {
  return nlohmann::json(ValidUtf8(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(text.size());
  // A byte order mark further on is not skipped; it goes through the loop like any other
  // character.
  std::size_t k = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (k < text.size()) {
    if (static_cast<unsigned char>(text[k]) < 0x80) {
      valid.push_back(text[k++]);
    } else if (const Utf8Character character = ReadUtf8Character(text, k);
               character.codePoint >= 0) {
      valid.append(text, k, character.length);
      k += character.length;
    } else {
      // Moving on by a single byte lets decoding pick up at the very next one: a three-byte
      // sequence cut to two bytes before "A" gives two U+FFFD and then "A".
      valid += kReplacement;
      ++k;
    }
  }
  return valid;
}

// The value must be finite, which AddNumber and AddNumbers check before they call this.
std::string JsonNumber(double value) {
  constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53
  std::array<char, 64> buffer{};
  // Through an integer the sign of a zero would be lost; the result text keeps it.
  if (value == 0 && std::signbit(value)) {
    return "-0";
  }
  // The size is tested before the cast below, because converting a double outside the range of
  // long long is undefined.
  if (value == std::trunc(value) && std::fabs(value) <= kLargestExactWhole) {
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<long long>(value));
    return std::string(buffer.data(), end);
  }
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::scientific);
  // The shortest digits d.ddd and the exponent, laid out both ways.
  std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const bool negative = scientific.front() == '-';
  if (negative) {
    scientific.remove_prefix(1);
  }
  const std::size_t mark = scientific.find('e');
  // The copy gives atoi the terminating zero that a string_view lacks; atoi itself takes the sign,
  // so "+03" gives 3.
  const int exponent = std::atoi(std::string(scientific.substr(mark + 1)).c_str());
  std::string digits;
  for (const char c : scientific.substr(0, mark)) {
    if (c != '.') {
      digits.push_back(c);
    }
  }
  const int count = static_cast<int>(digits.size());
  // 1234.5 arrives as "1.2345e+03": digits "12345", exponent 3, point 4, hence "1234.5". 0.00015
  // arrives as "1.5e-04": point -3, hence "0." with three zeros and "15".
  const int point = exponent + 1;  // digits before the decimal point
  std::string fixed;
  if (point <= 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point < count) {
    fixed = digits.substr(0, static_cast<std::size_t>(point)) + "." +
            digits.substr(static_cast<std::size_t>(point));
  } else {
    fixed = digits + std::string(static_cast<std::size_t>(point - count), '0');
  }
  // At least two exponent digits, which also count in the length comparison: 0.00015 ties with
  // "1.5e-04" at seven characters and stays fixed, while 0.000015 is longer than "1.5e-05" and
  // gives way to it.
  std::string exponentDigits = std::to_string(std::abs(exponent));
  if (exponentDigits.size() < 2) {
    exponentDigits.insert(0, "0");
  }
  const std::string exponential = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") +
                                  (exponent < 0 ? "e-" : "e+") + exponentDigits;
  return (negative ? "-" : "") + (fixed.size() <= exponential.size() ? fixed : exponential);
}

void JsonLine::AddText(std::string_view key, std::string_view text) {
  m_vMembers.emplace_back(std::string(key), Quoted(text));
}

void JsonLine::AddFlag(std::string_view key, bool flag) {
  m_vMembers.emplace_back(std::string(key), flag ? "true" : "false");
}

void JsonLine::AddInteger(std::string_view key, long long value) {
  m_vMembers.emplace_back(std::string(key), nlohmann::json(value).dump());
}

// JSON has no infinity or NaN, so these become null just as a missing value does.
void JsonLine::AddNumber(std::string_view key, std::optional<double> value) {
  m_vMembers.emplace_back(std::string(key),
                          value && std::isfinite(*value) ? JsonNumber(*value) : "null");
}

void JsonLine::AddTextOrNull(std::string_view key, const std::optional<std::string>& text) {
  m_vMembers.emplace_back(std::string(key), text ? Quoted(*text) : "null");
}

void JsonLine::AddTexts(std::string_view key, const std::vector<std::string>& texts) {
  std::string array = "[";
  for (const std::string& text : texts) {
    // Anything beyond the opening bracket means an element came before; even an empty text adds
    // its two quotes.
    array += (array.size() > 1 ? "," : "") + Quoted(text);
  }
  array.push_back(']');
  m_vMembers.emplace_back(std::string(key), std::move(array));
}

void JsonLine::AddNumbers(std::string_view key, const std::vector<double>& numbers) {
  std::string array = "[";
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    // A null keeps the place of a number that is not finite, so the positions still match those in
    // `numbers`.
    array += (k == 0 ? "" : ",") + (std::isfinite(numbers[k]) ? JsonNumber(numbers[k]) : "null");
  }
  m_vMembers.emplace_back(std::string(key), array + "]");
}

void JsonLine::AddObject(std::string_view key, const JsonLine& object) {
  // The nested object is written out at this moment; members added to it afterwards do not appear
  // here.
  m_vMembers.emplace_back(std::string(key), object.Object());
}

void JsonLine::AddObjects(std::string_view key, const std::vector<JsonLine>& objects) {
  std::string array = "[";
  for (const JsonLine& object : objects) {
    if (array.size() > 1) {
      array.push_back(',');
    }
    array += object.Object();
  }
  array.push_back(']');
  m_vMembers.emplace_back(std::string(key), std::move(array));
}

void JsonLine::AddNotes(const std::vector<ReadingNote>& notes) {
  if (notes.empty()) {
    return;
  }
  std::vector<JsonLine> objects(notes.size());
  for (std::size_t k = 0; k < notes.size(); ++k) {
    objects[k].AddInteger("position", static_cast<long long>(notes[k].position));
    objects[k].AddText("message", notes[k].message);
  }
  AddObjects("notes", objects);
}

void JsonLine::AddParameters(const Parameters& parameters) {
  if (parameters.Empty()) {
    return;
  }
  JsonLine values;
  for (const Parameter& parameter : parameters.List()) {
    values.AddNumber(parameter.name, parameter.value);
  }
  AddObject("parameters", values);
}

std::string JsonLine::Line() const { return Object() + "\n"; }

// Sorts pointers, so the members are neither copied nor reordered. Keys compare byte by byte, and
// equal keys are not merged: both would be written, so callers must add a key once per object.
std::string JsonLine::Object() const {
  std::vector<const std::pair<std::string, std::string>*> sorted;
  sorted.reserve(m_vMembers.size());
  for (const auto& member : m_vMembers) {
    sorted.push_back(&member);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string line = "{";
  for (const auto* member : sorted) {
    if (line.size() > 1) {
      line.push_back(',');
    }
    line += Quoted(member->first);
    line.push_back(':');
    // The value is already JSON text; quoting it again would turn it into a string.
    line += member->second;
  }
  line += "}";
  return line;
}

}  // namespace dervala
