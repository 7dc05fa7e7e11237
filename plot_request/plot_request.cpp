/*
 * Writes a plot request as lines of "name=value" and reads it back. The table kFields drives both
 * directions: it gives each field's name, the member it fills and its check, and the member's type
 * selects how the value is written and read. EncodePlotRequest checks before it writes;
 * DecodePlotRequest reads line by line, requires each field that is no list exactly once, and then
 * runs the same checks. Faults come back as text in the result's error.
 */
#include "plot_request.h"

#include <array>
#include <charconv>
#include <variant>

#include "context/context.h"
#include "language/language.h"

namespace dervala {
namespace {

using FieldCheck = std::optional<std::string> (*)(const PlotRequest&);

// One field of the request: its name, the member it fills and what the member must hold. Each
// appears on exactly one line, but a list, which has a line per element.
using TextList = std::vector<std::string>;
// The alternative that `member` holds is what std::visit dispatches on, so a further type needs an
// overload in both Writer and Reader. A null check means that every value of the type is accepted.
struct PlotRequestField {
  std::string_view name;
  std::variant<std::string PlotRequest::*, int PlotRequest::*, bool PlotRequest::*,
               TextList PlotRequest::*>
      member;
  FieldCheck check = nullptr;
  // A list may have no line or several, so the decoder exempts it from its tests for repeated and
  // missing fields.
  bool List() const { return std::holds_alternative<TextList PlotRequest::*>(member); }
};

std::optional<std::string> CheckOutput(const PlotRequest& request) {
  if (!PlotFileFormatOf(request.output)) {
    return "the output file \"" + request.output + "\" ends in neither .png nor .svg";
  }
  return std::nullopt;
}

std::optional<std::string> CheckSide(std::string_view side, int pixels) {
  if (!IsPlotSide(pixels)) {
    return "the " + std::string(side) + " " + std::to_string(pixels) + " is not from 1 to " +
           std::to_string(kLargestPlotSide);
  }
  return std::nullopt;
}

// The length is counted in bytes, and one equal to the limit passes.
std::optional<std::string> CheckExpression(const PlotRequest& request) {
  if (request.expression.size() > kMaxExpressionLength) {
    return ErrorText(kTooLong);
  }
  return std::nullopt;
}

std::optional<std::string> CheckFunctions(const PlotRequest& request) {
  // The one added is the expression itself, which counts towards the limit along with the listed
  // functions.
  if (request.functions.size() + 1 > kMaxPlotFunctions) {
    return "a plot holds at most " + std::to_string(kMaxPlotFunctions) + " functions";
  }
  for (const std::string& function : request.functions) {
    if (function.size() > kMaxExpressionLength) {
      return ErrorText(kTooLong);
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckParameters(const PlotRequest& request) {
  Parameters parameters;
  for (const std::string& parameter : request.parameters) {
    // An empty element or one with a ";" is refused before ReadParameters is called. The elements
    // share one Parameters, so each is read with the earlier ones already passed in.
    if (parameter.empty() || parameter.find(';') != std::string::npos ||
        ReadParameters(parameter, parameters) != 0) {
      return "the parameter \"" + parameter + "\" cannot be declared";
    }
  }
  return std::nullopt;
}

// The order here is the order of the written lines and of the checks, and so decides which fault
// is reported first. The decoder takes the lines in any order.
const std::array kFields = {
    PlotRequestField{"output", &PlotRequest::output, CheckOutput},
    PlotRequestField{"width", &PlotRequest::width,
                     [](const PlotRequest& request) { return CheckSide("width", request.width); }},
    PlotRequestField{
        "height", &PlotRequest::height,
        [](const PlotRequest& request) { return CheckSide("height", request.height); }},
    PlotRequestField{"derivative", &PlotRequest::derivative},
    PlotRequestField{"modern", &PlotRequest::modern},
    PlotRequestField{"expression", &PlotRequest::expression, CheckExpression},
    PlotRequestField{"function", &PlotRequest::functions, CheckFunctions},
    PlotRequestField{"parameter", &PlotRequest::parameters, CheckParameters},
};

// A raw newline would end the line early, so it is written as a backslash and "n". The backslash
// is doubled so that text which already holds those two characters reads back unchanged. "=" needs
// no escape, as the decoder splits at the first one.
std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Undoes Escaped and refuses what Escaped never writes: a raw carriage return, an unknown escape
// or a lone backslash at the end. On false, `value` keeps what was read so far.
bool Unescape(std::string_view text, std::string& value) {
  value.clear();
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') {
      return false;
    }
    if (text[k] != '\\') {
      value += text[k];
      continue;
    }
    // Steps onto the character after the backslash; there is none if the text ends here.
    if (++k == text.size()) {
      return false;
    }
    switch (text[k]) {
      case '\\':
        value += '\\';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The field's lines, "name=value" each.
std::string FieldLines(const PlotRequest& request, const PlotRequestField& field) {
  struct Writer {
    const PlotRequest& request;
    std::string_view name;
    std::string Line(const std::string& value) const {
      return std::string(name) + "=" + value + "\n";
    }
    std::string operator()(std::string PlotRequest::*member) const {
      return Line(Escaped(request.*member));
    }
    std::string operator()(int PlotRequest::*member) const {
      return Line(std::to_string(request.*member));
    }
    std::string operator()(bool PlotRequest::*member) const {
      return Line(request.*member ? "1" : "0");
    }
    // One line per element, so an empty list writes nothing.
    std::string operator()(TextList PlotRequest::*member) const {
      std::string lines;
      for (const std::string& element : request.*member) {
        lines += Line(Escaped(element));
      }
      return lines;
    }
  };
  return std::visit(Writer{request, field.name}, field.member);
}

// Reads the value as the field's type writes it; false when it is written otherwise.
bool ReadValue(std::string_view text, const PlotRequestField& field, PlotRequest& request) {
  struct Reader {
    std::string_view text;
    PlotRequest& request;
    bool operator()(std::string PlotRequest::*member) const {
      return Unescape(text, request.*member);
    }
    bool operator()(int PlotRequest::*member) const {
      // from_chars would accept a minus sign. With the test for the end below, "12px" is refused
      // as well, and a number too large for int fails by its error code.
      if (text.empty() || text.front() == '-' || text.front() == '+') {
        return false;
      }
      const auto [end, error] =
          std::from_chars(text.data(), text.data() + text.size(), request.*member);
      return error == std::errc{} && end == text.data() + text.size();
    }
    bool operator()(bool PlotRequest::*member) const {
      request.*member = text == "1";
      return text == "1" || text == "0";
    }
    bool operator()(TextList PlotRequest::*member) const {
      // Read into a local first, so a bad element is never added to the list.
      std::string element;
      if (!Unescape(text, element)) {
        return false;
      }
      (request.*member).push_back(std::move(element));
      return true;
    }
  };
  return std::visit(Reader{text, request}, field.member);
}

}  // namespace

std::optional<PlotFileFormat> PlotFileFormatOf(std::string_view path) {
  const auto endsWith = [&](std::string_view suffix) {
    if (path.size() < suffix.size()) {
      return false;
    }
    for (std::size_t k = 0; k < suffix.size(); ++k) {
      const char c = path[path.size() - suffix.size() + k];
      // Folds ASCII capitals by hand, independent of the locale, so "A.PNG" matches; the suffixes
      // passed in must be lower case.
      if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[k]) {
        return false;
      }
    }
    return true;
  };
  if (endsWith(".png")) {
    return PlotFileFormat::kPng;
  }
  if (endsWith(".svg")) {
    return PlotFileFormat::kSvg;
  }
  return std::nullopt;
}

bool IsPlotSide(int pixels) { return pixels >= 1 && pixels <= kLargestPlotSide; }

// Returns the first fault in the order of kFields, or nothing if all checks pass.
std::optional<std::string> CheckPlotRequest(const PlotRequest& request) {
  for (const PlotRequestField& field : kFields) {
    if (field.check == nullptr) {
      continue;
    }
    if (std::optional<std::string> error = field.check(request)) {
      return error;
    }
  }
  return std::nullopt;
}

EncodedPlotRequest EncodePlotRequest(const PlotRequest& request) {
  EncodedPlotRequest encoded;
  // Stores the error and tests it at once; a refused request leaves the text empty.
  if ((encoded.error = CheckPlotRequest(request))) {
    return encoded;
  }
  for (const PlotRequestField& field : kFields) {
    encoded.text += FieldLines(request, field);
  }
  return encoded;
}

// When `error` is set, the request may be partly filled, so callers should look at the error
// first.
DecodedPlotRequest DecodePlotRequest(std::string_view text) {
  DecodedPlotRequest decoded;
  std::array<bool, kFields.size()> given{};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The last line needs its newline too. That reveals a cut text: "width=80" left from
    // "width=800" would otherwise pass as a valid number.
    if (end == std::string_view::npos) {
      decoded.error = "the request ends inside a line";
      return decoded;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Without a "=", substr takes the whole line as the name, which the error below can then
    // quote. The value is cut out only after that case has returned, as npos + 1 would wrap to 0.
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    std::size_t index = 0;
    while (index < kFields.size() && kFields[index].name != name) {
      ++index;
    }
    if (equals == std::string_view::npos || index == kFields.size()) {
      decoded.error = "no field \"" + std::string(name) + "\" in a plot request";
      return decoded;
    }
    if (given[index] && !kFields[index].List()) {
      decoded.error = "the field \"" + std::string(name) + "\" is given twice";
      return decoded;
    }
    given[index] = true;
    if (!ReadValue(line.substr(equals + 1), kFields[index], decoded.request)) {
      decoded.error = "the field \"" + std::string(name) + "\" holds no value of its kind";
      return decoded;
    }
  }
  // Catches fields that never came; an absent list is simply empty.
  for (std::size_t k = 0; k < kFields.size(); ++k) {
    if (!given[k] && !kFields[k].List()) {
      decoded.error = "the field \"" + std::string(kFields[k].name) + "\" is missing";
      return decoded;
    }
  }
  // Lines can be well formed and still break a rule, such as "width=0".
  decoded.error = CheckPlotRequest(decoded.request);
  return decoded;
}

}  // namespace dervala
