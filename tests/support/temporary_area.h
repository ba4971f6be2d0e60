// Sets TMPDIR, the system's temporary area, for the life of the object.
#pragma once

#include <cstdlib>
#include <string>

namespace grmaint::test {

class TemporaryArea {
 public:
  explicit TemporaryArea(const std::string& path) {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryArea() {
    if (had_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TemporaryArea(const TemporaryArea&) = delete;
  TemporaryArea& operator=(const TemporaryArea&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace grmaint::test
