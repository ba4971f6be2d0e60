// A private game directory for one fuzzing process, emptied between inputs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace grmaint::fuzzing {

class FuzzDirectory {
 public:
  FuzzDirectory();
  const std::string& path() const { return path_; }
  void clear() const;
  void write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// One directory per process, made on first use.
const FuzzDirectory& fuzzDirectory();

// Every file of a directory: name to bytes.
std::map<std::string, std::string> imageOf(const std::string& path);

// Whether a text holds only printable ASCII and line ends, as JSON must.
bool plainAscii(const std::string& text);

}  // namespace grmaint::fuzzing
