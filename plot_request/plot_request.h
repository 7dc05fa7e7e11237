#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What `dervala plot` asks the window program to draw. Both sides check it, so neither draws
// what the other would refuse. Standard C++ only: both programs build it.
namespace dervala {

// Large enough for any print, small enough that the image (4 bytes a pixel) stays within
// a few hundred megabytes.
inline constexpr int kLargestPlotSide = 8192;

enum class PlotFileFormat { kPng, kSvg };

// The format that a file name's extension asks for: ".png" or ".svg", in any case.
std::optional<PlotFileFormat> PlotFileFormatOf(std::string_view path);

// A width or height that a plot may have: 1 to kLargestPlotSide pixels.
bool IsPlotSide(int pixels);

// Each field is one entry of the table in plot_request.cpp, which encodes, decodes and
// checks it.
struct PlotRequest {
  std::string output;  // ends in .png or .svg
  int width = 800;
  int height = 600;
  bool derivative = false;
  bool modern = false;  // the modern drawing instead of the specified one
  std::string expression;
  // Drawn beside the expression, each in its own colour, with its derivative where
  // `derivative` asks; together with it at most kMaxPlotFunctions.
  std::vector<std::string> functions = {};
  // The parameters and their values, one "name=value" each as ParametersText writes them,
  // written into every text that names them; none for a plot without.
  std::vector<std::string> parameters = {};

  bool operator==(const PlotRequest&) const = default;
};

// Why the request cannot be drawn, or nothing when every field holds.
std::optional<std::string> CheckPlotRequest(const PlotRequest& request);

// The request as text, one "name=value" line a field, with "\", line feed and carriage return
// escaped as "\\", "\n" and "\r"; a list has a line per element, none when empty. The window
// program reads it on standard input, which takes texts of any length.
struct EncodedPlotRequest {
  std::string text;
  std::optional<std::string> error;  // CheckPlotRequest's, when there is no text
};
EncodedPlotRequest EncodePlotRequest(const PlotRequest& request);

// The request that an encoded text holds, checked; `error` says what is wrong with the
// text or the request instead.
struct DecodedPlotRequest {
  PlotRequest request;
  std::optional<std::string> error;
};
DecodedPlotRequest DecodePlotRequest(std::string_view text);

}  // namespace dervala
