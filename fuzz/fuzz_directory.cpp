/*
 * Makes one temporary directory per process, fills and empties it for the fuzz targets, and reads
 * it back as a map from name to bytes. Two such maps taken around a run compare equal only if the
 * run left names and contents alone.
 */
#include "fuzz_directory.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace grmaint::fuzzing {

namespace fs = std::filesystem;

FuzzDirectory::FuzzDirectory() {
  std::string pattern = (fs::temp_directory_path() / "grmaint-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Removes the entries but not the directory, so path_ stays valid for the next input.
void FuzzDirectory::clear() const {
  for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
}

void FuzzDirectory::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const FuzzDirectory& fuzzDirectory() {
  static const FuzzDirectory directory;
  return directory;
}

std::map<std::string, std::string> imageOf(const std::string& path) {
  std::map<std::string, std::string> image;
  for (const auto& entry : fs::directory_iterator(path)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    image[entry.path().filename().string()] = bytes.str();
  }
  return image;
}

bool plainAscii(const std::string& text) {
  for (const char c : text) {
    // As unsigned, bytes from 0x80 up compare above 0x7f; in a signed char they would be negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x7f || (byte < 0x20 && c != '\n')) return false;
  }
  return true;
}

}  // namespace grmaint::fuzzing
