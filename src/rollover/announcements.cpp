#include "rollover/announcements.h"

#include <cstdint>
#include <string>

#include "data/run_state.h"
#include "data/step_scope.h"
#include "data/text_file.h"
#include "text/text_helpers.h"

namespace grmaint {

bool isAnnouncementLine(std::string_view line) {
  return midText(line, 5, 8) == "Rollover" || midText(line, 6, 8) == "Rollover";
}

std::string announcementLine(RunState& run, std::string_view dayCode) {
  StepLabel step(run, stepLabel::announcementLine);
  const std::string& date = run.rolloverDate;
  const std::optional<long long> month = wholeNumberIn(numericValue(midText(date, 1, 2)), 1, 12);
  if (!month) failOutOfRange("rollover month of " + date);
  return std::string(dayCode) + "Rollover on " +
         run.tables.monthNames[static_cast<std::size_t>(*month)] + " " +
         numberText(numericValue(midText(date, 4, 2))) + ", " + std::string(lastChars(date, 4));
}

namespace {

// Characters of a line that tell whether it announces a rollover.
constexpr std::size_t telltaleLength = 13;

// Copies the lines of HELLO.TXT that are kept, each ended by CR LF, into the
// writer (when there is one) as they are read, so that a line of any length
// takes little memory, and counts them up to `limit`. Line ends are CR LF, LF
// or CR, and a last line may have none, as for TextReader::readLine.
class KeptLineCopier {
 public:
  KeptLineCopier(WholeFileWriter* writer, std::size_t limit) : writer_(writer), limit_(limit) {}

  // Returns false once enough lines are kept and the rest is not needed.
  bool take(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (afterCr_ && c == '\n') {
        afterCr_ = false;
        continue;
      }
      afterCr_ = false;
      if (c == '\r' || c == '\n') {
        afterCr_ = c == '\r';
        if (!endLine()) return false;
        continue;
      }
      inLine_ = true;
      if (state_ == State::keeping) {
        const std::size_t end = bytes.find_first_of("\r\n", i);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        if (writer_ != nullptr) writer_->append(bytes.substr(i, stop - i));
        i = stop - 1;
      } else if (state_ == State::deciding) {
        start_.push_back(c);
        if (start_.size() == telltaleLength) decide();
      }
    }
    return true;
  }

  // At the end of the file: a last line without a line end still counts.
  void finish() {
    if (inLine_) endLine();
  }

  std::size_t kept() const { return kept_; }

 private:
  enum class State { deciding, keeping, dropping };

  void decide() {
    if (isAnnouncementLine(start_)) {
      state_ = State::dropping;
    } else {
      state_ = State::keeping;
      if (writer_ != nullptr) writer_->append(start_);
    }
  }

  bool endLine() {
    if (state_ == State::deciding) decide();
    if (state_ == State::keeping) {
      if (writer_ != nullptr) writer_->append("\r\n");
      ++kept_;
    }
    state_ = State::deciding;
    start_.clear();
    inLine_ = false;
    return kept_ < limit_;
  }

  WholeFileWriter* writer_;
  std::size_t limit_;
  State state_ = State::deciding;
  std::string start_;
  bool inLine_ = false;
  bool afterCr_ = false;
  std::size_t kept_ = 0;
};

constexpr std::size_t readSize = 64 * 1024;

}  // namespace

std::size_t textLinesOf(File& file, std::size_t atMost) {
  KeptLineCopier counter(nullptr, atMost);
  std::string block(readSize, '\0');
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = file.readAt(offset, block.data(), block.size());
    if (got == 0) {
      counter.finish();
      break;
    }
    offset += got;
    if (!counter.take(std::string_view(block.data(), got))) break;
  }
  return counter.kept();
}

namespace {

// The run goes on without the announcement, and the operator hears of it.
void tellNotWritten(RunState& run, const RunFailure& failure) {
  try {
    run.platform.printError(
        "grmaint: " + std::string(announcementFileName) + " could not be written (" +
        (failure.reason().empty() ? std::string(failure.what()) : failure.reason()) +
        "); it keeps its old text, without the announcement of the next rollover\n");
  } catch (const std::exception&) {
    // Out of memory for the line: the night goes on as it would.
  }
}

}  // namespace

void updateAnnouncements(RunState& run) {
  StepLabel step(run, stepLabel::announcements);
  std::string newLines;
  try {
    step.set(stepLabel::announcementsNewLines);
    const Number month = numericValue(midText(run.rolloverDate, 1, 2)) - 1;
    const std::string base = twoDigitText(month < 1 ? 12 : month);
    for (const char* day : {"15", "20", "25"})
      newLines += announcementLine(run, base + day) + "\r\n";
  } catch (const RunFailure&) {
    return;  // no date to announce: the old file stays as it was
  }

  step.set(stepLabel::announcements);
  File* old = nullptr;
  try {
    old = &run.channel.openText(std::string(announcementFileName), OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    run.channel.abandon();
    // Only a missing file is written anew; one that is there but cannot be
    // read keeps its text.
    if (failure.code() != FailureCode::notFound) {
      tellNotWritten(run, failure);
      return;
    }
  }

  try {
    WholeFileWriter writer(run.platform, std::string(announcementFileName));
    if (old != nullptr) {
      step.set(stepLabel::announcementsOpened);
      KeptLineCopier copier(&writer, keptAnnouncementLines);
      std::string block(readSize, '\0');
      for (std::uint64_t offset = 0;;) {
        step.set(stepLabel::announcementsReadLine);
        const std::size_t got = old->readAt(offset, block.data(), block.size());
        if (got == 0) {
          copier.finish();
          break;
        }
        offset += got;
        step.set(stepLabel::announcementsKeepLine);
        if (!copier.take(std::string_view(block.data(), got))) break;
      }
      step.set(stepLabel::announcementsRead);
      run.channel.closeFile();
    }
    step.set(stepLabel::announcementsWrite);
    writer.append(newLines);
    writer.commit();
    noteFile(run.summary.filesWritten, std::string(announcementFileName));
    step.set(stepLabel::announcementsWritten);
  } catch (const RunFailure& failure) {
    // A failed update leaves the old file as it was; the run goes on.
    run.channel.abandon();
    tellNotWritten(run, failure);
  }
}

}  // namespace grmaint
