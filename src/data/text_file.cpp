/*
 * Reads text through a buffer that only peek() refills, so items and lines may run across chunk
 * borders. Writing gathers text in memory, passes it on to a temporary file in large pieces, and
 * puts that file in the old one's place only at commit().
 */
#include "data/text_file.h"

#include "data/game_files.h"
#include "data/run_state.h"

namespace grmaint {
namespace {
constexpr std::size_t chunkSize = 64 * 1024;
constexpr int endOfFile = -1;
}  // namespace

int TextReader::peek() {
  if (position_ == buffer_.size()) {
    // The limit is tested before each refill, so full chunks stop after 16 of them. A short read
    // is not taken as the end; only a read of nothing is.
    if (ended_ || fileOffset_ >= longestTextFile) return endOfFile;
    buffer_.resize(chunkSize);
    const std::size_t got = file_.readAt(fileOffset_, buffer_.data(), chunkSize);
    buffer_.resize(got);
    fileOffset_ += got;
    position_ = 0;
    if (got == 0) {
      ended_ = true;
      return endOfFile;
    }
  }
  // Unsigned, so that byte 255 is not mistaken for endOfFile, which is -1.
  return static_cast<unsigned char>(buffer_[position_]);
}

int TextReader::next() {
  const int c = peek();
  if (c != endOfFile) ++position_;
  return c;
}

// "A,,B" gives "A", "" and "B", while a comma at the very end adds no empty item. The LF of a CR
// LF is left for the next call to skip.
std::optional<std::string> TextReader::readItem() {
  while (peek() == ' ' || peek() == '\r' || peek() == '\n') next();
  if (peek() == endOfFile) return std::nullopt;
  std::string item;
  for (int c = next(); c != endOfFile && c != '\r' && c != '\n' && c != ','; c = next()) {
    if (item.size() < longestTextLine) item.push_back(static_cast<char>(c));
  }
  const std::size_t last = item.find_last_not_of(' ');
  item.erase(last == std::string::npos ? 0 : last + 1);
  return item;
}

std::optional<std::string> TextReader::readLine() {
  if (peek() == endOfFile) return std::nullopt;
  std::string line;
  for (int c = next(); c != endOfFile; c = next()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (peek() == '\n') next();
      break;
    }
    if (line.size() < longestTextLine) line.push_back(static_cast<char>(c));
  }
  return line;
}

WholeFileWriter::WholeFileWriter(Platform& platform, std::string name)
    : platform_(platform), name_(std::move(name)), temp_(replacementName(name_)) {
  try {
    file_ = platform_.openReplacement(temp_, name_);
  } catch (const RunFailure&) {
    // The destructor does not run when a constructor throws, so the temporary file is removed
    // here.
    removeQuietly();
    throw;
  }
}

WholeFileWriter::~WholeFileWriter() {
  if (committed_) return;
  // Closed first, as some platforms refuse to remove an open file.
  file_.reset();
  removeQuietly();
}

void WholeFileWriter::removeQuietly() noexcept {
  try {
    platform_.removeFile(temp_);
  } catch (const std::exception&) {
    // Never created, or already gone.
  }
}

void WholeFileWriter::append(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= chunkSize) writePending();
}

void WholeFileWriter::writePending() {
  if (pending_.empty()) return;
  file_->writeAt(written_, pending_);
  written_ += pending_.size();
  pending_.clear();
}

// The data is flushed before the rename, so the name never points to unwritten text. A writer
// commits once: file_ is empty afterwards. A failure before the last line leaves the removal to
// the destructor.
void WholeFileWriter::commit(RenameDurable durable) {
  writePending();
  file_->flush();
  std::unique_ptr<File> file = std::move(file_);
  file->close();
  if (durable == RenameDurable::now) {
    platform_.renameFile(temp_, name_);
  } else {
    platform_.renameFileUnsynced(temp_, name_);
  }
  committed_ = true;
}

void writeTextFileWhole(RunState& run, const std::string& name,
                        const std::vector<std::string>& lines, RenameDurable durable) {
  run.channel.requireClosed(name);
  WholeFileWriter writer(run.platform, name);
  for (const std::string& line : lines) {
    writer.append(line);
    writer.append("\r\n");
  }
  writer.commit(durable);
  noteFile(run.summary.filesWritten, name);
}

}  // namespace grmaint
