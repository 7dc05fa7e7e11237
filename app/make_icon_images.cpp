#include <QGuiApplication>
#include <QSvgRenderer>
#include <cstdio>
#include <memory>

#include "icon_images.h"

// dervala-icon-images SVG OUTPUT: writes OUTPUT, a C++ source that defines
// kPreparedIconImages, the icon of SVG drawn at each of kIconSizes as the running program
// would draw it. Run by the build.
int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: dervala-icon-images SVG OUTPUT\n", stderr);
    return 2;
  }
  // Drawing needs no display; the offscreen platform keeps a build machine without one
  // working.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "dervala-icon-images: %s is no valid SVG\n", argv[1]);
    return 1;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> output(std::fopen(argv[2], "w"),
                                                               &std::fclose);
  if (!output) {
    std::fprintf(stderr, "dervala-icon-images: cannot write %s\n", argv[2]);
    return 1;
  }
  std::FILE* out = output.get();
  std::fputs(
      "// Written by dervala-icon-images from dervala.svg; the build writes it again.\n"
      "#include \"icon_images.h\"\n\nnamespace dervala {\n\nnamespace {\n",
      out);
  for (const int size : dervala::kIconSizes) {
    const QImage image = dervala::DrawIconImage(renderer, QSize(size, size));
    std::fprintf(out, "\nconst std::uint32_t kPixels%d[] = {", size);
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        std::fprintf(out, "%s0x%08xu,", (y * size + x) % 8 == 0 ? "\n    " : " ", row[x]);
      }
    }
    std::fputs("\n};\n", out);
  }
  std::fputs(
      "\n}  // namespace\n\n"
      "const std::array<PreparedIconImage, kIconSizes.size()> kPreparedIconImages = {{\n",
      out);
  for (const int size : dervala::kIconSizes) {
    std::fprintf(out, "    {%d, kPixels%d},\n", size, size);
  }
  std::fputs("}};\n\n}  // namespace dervala\n", out);
  return std::ferror(out) != 0 ? 1 : 0;
}
