// Reading text files as items or lines, and writing a text file whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace grmaint {

struct RunState;

// Longest item or line kept; the rest of it is read and dropped.
inline constexpr std::size_t longestTextLine = 64 * 1024;

// Text files read as items or lines: only their first megabyte is read, the
// rest counts as the end of the file, so that a huge or endless file (a
// sparse one, one that keeps growing) costs a run no more than that.
inline constexpr std::uint64_t longestTextFile = 1024 * 1024;

class TextReader {
 public:
  explicit TextReader(File& file) : file_(file) {}

  // The next text item: leading blanks and line ends are skipped, and the
  // item ends at a line end, a comma or the end of the file; trailing blanks
  // are removed. Nothing when only blanks and line ends are left.
  std::optional<std::string> readItem();

  // The next line without its line end (CR LF, LF or CR); nothing at the end.
  std::optional<std::string> readLine();

 private:
  int peek();
  int next();

  File& file_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool ended_ = false;
};

// When a whole write's rename reaches the disk: at once, with the directory
// synced, or with the next whole write's, which must follow before anything
// relies on this one being durable.
enum class RenameDurable { now, withTheNext };

// Writes a file whole, in pieces of any number, through a temporary file
// beside it that is flushed and renamed over the old file on commit(). Until
// then the old file is as it was; a writer dropped without commit() (after a
// failure) removes its temporary file. It holds one file of its own, beside
// the file channel.
class WholeFileWriter {
 public:
  WholeFileWriter(Platform& platform, std::string name);
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  ~WholeFileWriter();

  void append(std::string_view text);
  void commit(RenameDurable durable = RenameDurable::now);

 private:
  void writePending();
  void removeQuietly() noexcept;

  Platform& platform_;
  std::string name_;
  std::string temp_;
  std::unique_ptr<File> file_;
  std::string pending_;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

// Replaces `name` with `lines`, each ended by CR LF. The text goes to a
// temporary file beside it, is flushed and renamed over the old file, which
// keeps its permission bits; after any failure the old file is as it was and
// the temporary file is gone. The file channel must be closed.
void writeTextFileWhole(RunState& run, const std::string& name,
                        const std::vector<std::string>& lines,
                        RenameDurable durable = RenameDurable::now);

}  // namespace grmaint
