#include "undo/whole_sums.h"

#include <utility>

#include "platform/platform_wrapper.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

// Sums the bytes that extend those seen from the start on: each read's, and
// each write's while the writes go in order. Any other change (a write
// elsewhere, a cut, a failed write) leaves the bytes unknown.
class SummedFile final : public FileWrapper {
 public:
  SummedFile(std::unique_ptr<File> target, std::shared_ptr<WholeSums::Seen> seen)
      : FileWrapper(std::move(target)), seen_(std::move(seen)) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    const std::size_t got = FileWrapper::readAt(offset, buffer, count);
    // A read may overlap what is summed already, and only its new tail counts: with 100 bytes
    // seen, 50 bytes read at 80 skip 20, add 30 and make the length 130. A read that starts past
    // the seen bytes adds nothing but spoils nothing either, since a later read can still fill the
    // gap.
    if (seen_->inOrder && offset <= seen_->length && offset + got > seen_->length) {
      const auto skip = static_cast<std::size_t>(seen_->length - offset);
      seen_->hash.add(std::string_view(buffer + skip, got - skip));
      seen_->length = offset + got;
    }
    return got;
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    const bool inOrder = seen_->inOrder && offset == seen_->length;
    seen_->inOrder = false;  // until the write has passed
    FileWrapper::writeAt(offset, data);
    if (!inOrder) return;
    seen_->hash.add(data);
    seen_->length += data.size();
    seen_->inOrder = true;
  }
  void truncate(std::uint64_t length) override {
    seen_->inOrder = false;
    FileWrapper::truncate(length);
  }

 private:
  std::shared_ptr<WholeSums::Seen> seen_;
};

}  // namespace

std::unique_ptr<File> WholeSums::watchWrites(const std::string& tempName,
                                             std::unique_ptr<File> file) noexcept {
  return watch(tempName, std::move(file), std::nullopt);
}

std::unique_ptr<File> WholeSums::watchReads(const std::string& name,
                                            std::unique_ptr<File> file) noexcept {
  // Known whole already: the file has not changed since.
  if (const std::optional<FileSum> known = find(name); known && known->kind == FileSum::regular)
    return file;
  std::optional<std::uint64_t> size;
  try {
    size = file->size();
  } catch (const std::exception&) {
    return file;
  }
  return watch(name, std::move(file), size);
}

std::unique_ptr<File> WholeSums::watch(const std::string& name, std::unique_ptr<File> file,
                                       std::optional<std::uint64_t> size) noexcept {
  try {
    auto seen = std::make_shared<Seen>();
    seen->size = size;
    files_[name] = seen;
    // A failed allocation comes before the pointer is moved from, so the handler below still has
    // the file to return.
    return std::make_unique<SummedFile>(std::move(file), std::move(seen));
  } catch (const std::exception&) {
    // Not watched: the end record reads the file.
    files_.erase(name);
    return file;
  }
}

void WholeSums::renamed(const std::string& from, const std::string& to) noexcept {
  const auto found = files_.find(from);
  if (found == files_.end() || found->second->absent) {
    files_.erase(to);
    return;
  }
  // Taken out before the erase, which would drop the map's hold on it. The wrapper shares the same
  // object, so later writes still count under the new name.
  std::shared_ptr<Seen> seen = std::move(found->second);
  files_.erase(found);
  files_[to] = std::move(seen);
}

void WholeSums::removed(const std::string& name) noexcept {
  try {
    // A new object, not the old one changed: a wrapper still open on the removed file keeps its
    // own.
    auto seen = std::make_shared<Seen>();
    seen->absent = true;
    files_[name] = std::move(seen);
  } catch (const std::exception&) {
    files_.erase(name);
  }
}

void WholeSums::forget(const std::string& name) noexcept { files_.erase(name); }

std::optional<FileSum> WholeSums::find(const std::string& name) const {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  const Seen& seen = *found->second;
  if (seen.absent) return FileSum{.name = name};
  // A written file has no expected size and is known at any point while in order; a read one only
  // at its full size, so an empty one at once.
  if (!seen.inOrder || (seen.size && seen.length != *seen.size)) return std::nullopt;
  return FileSum{
      .name = name, .kind = FileSum::regular, .size = seen.length, .hash = seen.hash.value()};
}

FileSum WholeSums::endSum(Platform& platform, const std::string& name, const PrefixSum* prefix,
                          std::optional<std::uint64_t> length) const {
  if (std::optional<FileSum> whole = find(name)) return *whole;
  if (prefix == nullptr) return sumOf(platform, name);
  // Summed whole already: the file is the regular file the run opened, of the
  // length its writes left.
  if (length && prefix->length == *length)
    return {.name = name, .kind = FileSum::regular, .size = *length, .hash = prefix->hash.value()};
  return sumOf(platform, name, prefix->hash, prefix->length);
}

}  // namespace grmaint
