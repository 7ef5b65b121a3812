// Writes the console's icon as PNG files for the desktop's icon theme: DIR/NxN/apps/NAME.png for
// every size the icon is laid out for. A build step; it is not installed.
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/ConsoleResources.h"

namespace {

// Renders one square icon in several sizes and saves each as a PNG. For each size, main makes the
// folders from the outside in, since mkdir creates one level at a time, then has WritePng convert
// the pixels and write the file. The first failure ends the run with status 1 and leaves the files
// already written in place.
constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

// A folder that already exists counts as success, so the step can be run again over the same DIR.
bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WritePng(const std::string& path, int size, const std::vector<std::uint32_t>& pixels) {
  std::vector<png_byte> rgba(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    // A pixel holds alpha in its top byte, but PNG_FORMAT_RGBA wants red first and alpha last:
    // 0x80102030 becomes the bytes 10 20 30 80.
    rgba[i * 4] = static_cast<png_byte>(p >> 16);
    rgba[i * 4 + 1] = static_cast<png_byte>(p >> 8);
    rgba[i * 4 + 2] = static_cast<png_byte>(p);
    rgba[i * 4 + 3] = static_cast<png_byte>(p >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), size * 4, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR NAME\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const std::string name = argv[2];
  if (!MakeFolder(root)) {
    std::perror(root.c_str());
    return 1;
  }
  for (const int size : Sizes) {
    const std::string folder = root + "/" + std::to_string(size) + "x" + std::to_string(size);
    const std::string file = folder + "/apps/" + name + ".png";
    if (!MakeFolder(folder) || !MakeFolder(folder + "/apps") ||
        !WritePng(file, size, ConsoleIconPixels(size))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
