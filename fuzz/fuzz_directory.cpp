#include "fuzz_directory.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace grmaint::fuzzing {

namespace fs = std::filesystem;

FuzzDirectory::FuzzDirectory() {
  std::string pattern = (fs::temp_directory_path() / "grmaint-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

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

}  // namespace grmaint::fuzzing
