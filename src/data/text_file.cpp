#include "data/text_file.h"

#include "run/run_state.h"

namespace grmaint {
namespace {
constexpr std::size_t chunkSize = 64 * 1024;
constexpr int endOfFile = -1;
}  // namespace

int TextReader::peek() {
  if (position_ == buffer_.size()) {
    if (ended_) return endOfFile;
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
  return static_cast<unsigned char>(buffer_[position_]);
}

int TextReader::next() {
  const int c = peek();
  if (c != endOfFile) ++position_;
  return c;
}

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

std::string replacementName(const std::string& name) { return name + ".TMP"; }

void writeTextFileWhole(RunState& run, const std::string& name,
                        const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  const std::string temp = replacementName(name);
  try {
    File& file = run.channel.openReplacement(temp, name);
    file.writeAt(0, content);
    file.flush();
    run.channel.closeFile();
    run.platform.renameFile(temp, name);
  } catch (const RunFailure&) {
    run.channel.abandon();
    try {
      run.platform.removeFile(temp);
    } catch (const RunFailure&) {
      // Never created, or already gone.
    }
    throw;
  }
}

}  // namespace grmaint
