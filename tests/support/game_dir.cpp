/*
 * Gives each test a temporary game directory with a TestPlatform bound to it. Fixtures are written
 * and read straight through the file system, past the platform, so its faults and recorded
 * operations concern the program's own work. A fixture that cannot be written throws, while
 * reading a file that is missing records a test failure and returns an empty value. Tests either
 * call run() for the whole sequence or take state() to work on a RunState directly.
 */
#include "support/game_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/run_sequence.h"
#include "text/lookup_tables.h"

namespace grmaint::test {

namespace fs = std::filesystem;

GameDir::GameDir() {
  std::string pattern = (fs::temp_directory_path() / "grmaint-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and path_ is taken
  // only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  platform_ = std::make_unique<TestPlatform>(path_);
}

GameDir::~GameDir() {
  // The state was built on a reference to the platform, so it must go first.
  state_.reset();
  platform_.reset();
  std::error_code ignored;
  // A test may have taken away the owner's rights, without which the directory could not be listed
  // and emptied. Errors are ignored, because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void GameDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + name);
}

void GameDir::writeSparse(const std::string& name, std::uint64_t length,
                          const Pieces& pieces) const {
  write(name, "");
  const fs::path path = fs::path(path_) / name;
  fs::resize_file(path, length);
  // Opening for reading as well as writing keeps the length just set; output alone would truncate
  // the file and lose the hole.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [offset, bytes] : pieces) {
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!out) throw std::runtime_error("cannot write fixture " + name);
}

bool GameDir::writeNulBetween(const std::string& name, std::uint64_t length, const Pieces& pieces,
                              bool sparse) const {
  if (!sparse) {
    write(name, nulBetween(length, pieces));
    return true;
  }
  writeSparse(name, length, pieces);
  // Tells the caller whether the file system really left holes: for a length of 1000000, 8192
  // allocated bytes give true, a fully allocated file false.
  return allocatedBytes(name) < length / 2;
}

// A length of 6 with "ab" at offset 2 gives two NULs, "ab", two NULs. An offset beyond the length
// throws, and a piece running past the end lengthens the result.
std::string nulBetween(std::uint64_t length, const GameDir::Pieces& pieces) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  for (const auto& [offset, piece] : pieces)
    bytes.replace(static_cast<std::size_t>(offset), piece.size(), piece);
  return bytes;
}

std::uint64_t GameDir::allocatedBytes(const std::string& name) const {
  struct stat info {};
  if (::stat((fs::path(path_) / name).c_str(), &info) != 0) {
    ADD_FAILURE() << name << " does not exist";
    return 0;
  }
  // On Linux st_blocks counts units of 512 bytes whatever the file system's block size, so 8 means
  // 4096.
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

std::string GameDir::read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << name << " does not exist";
    return {};
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool GameDir::exists(const std::string& name) const {
  std::error_code ignored;
  // Does not follow links, so a dangling symbolic link still counts as existing.
  return fs::symlink_status(fs::path(path_) / name, ignored).type() != fs::file_type::not_found;
}

std::vector<std::string> GameDir::names() const {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(path_))
    result.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<std::string> GameDir::gameNames() const {
  std::vector<std::string> result = names();
  std::erase_if(result, [](const std::string& name) { return name.rfind("GRMAINT.UND", 0) == 0; });
  return result;
}

// Repeated runs share one platform, so clock, faults, console text and operations carry over.
int GameDir::run() { return runMaintenance(*platform_, nullptr, false, path_); }

// Built with its tables on the first call; later calls return the same object with whatever
// changes the test has made.
RunState& GameDir::state() {
  if (!state_) {
    state_ = std::make_unique<RunState>(*platform_);
    buildTables(state_->tables);
  }
  return *state_;
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string result;
  for (std::string_view line : lines) {
    result.append(line);
    result.append("\r\n");
  }
  return result;
}

std::string repeat(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result.append(text);
  return result;
}

}  // namespace grmaint::test
