// Stands in for the window program beside a copy of `dervala`: writes back the plot request
// that it reads, encoded again, so that a test sees what arrived, on any system.
#include <cstdio>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "plot_request.h"

int main(int argc, char* argv[]) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc != 2 || std::string_view(argv[1]) != "plot") {
    std::fputs("stand-in: no plot asked for\n", stderr);
    return 2;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    text.append(buffer, read);
  }
  const dervala::DecodedPlotRequest decoded = dervala::DecodePlotRequest(text);
  if (decoded.error) {
    std::fprintf(stderr, "stand-in: %s\n", decoded.error->c_str());
    return 2;
  }
  const std::string written = dervala::EncodePlotRequest(decoded.request).text;
  std::fwrite(written.data(), 1, written.size(), stdout);
  return 0;
}
