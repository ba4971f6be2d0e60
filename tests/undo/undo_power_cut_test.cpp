// A power cut at any operation of --undo. What the disk holds then is, of
// each file, what its last sync left, and of the directory's names what the
// directory's last sync left; anything not synced may or may not be there
// besides. For every cut point three such disks are taken to another start
// of the machine: nothing unsynced kept; the journal's unsynced appends kept
// and nothing else; everything unsynced kept but the journal's appends. On
// each, --undo run again finishes the undo exactly (or says it was done,
// with the game back).
#include <gtest/gtest.h>

#include "platform/platform_wrapper.h"
#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

using Files = std::map<std::string, std::string>;

// A platform over a game directory that follows what a sync made durable,
// and is cut at its `cutAt`-th operation with the disks that a power cut there
// may leave.
class DiskModel final : public PlatformWrapper {
 public:
  DiskModel(GameDir& game, long cutAt)
      : PlatformWrapper(static_cast<Platform&>(game.platform())), game_(game), cutAt_(cutAt) {
    for (const std::string& name : game.names()) {
      cached_[name] = nextId_;
      synced_[nextId_++] = game.read(name);
    }
    durable_ = cached_;
  }

  long operations() const { return count_; }
  // The disks, once cut (or taken when the program has ended).
  const std::vector<std::pair<const char*, Files>>& disks() const { return disks_; }

  void takeDisks() {
    const std::string journal(undoJournalName);
    Files synced;
    for (const auto& [name, id] : durable_) synced[name] = synced_[id];
    Files now;
    for (const auto& [name, id] : cached_) now[name] = game_.read(name);
    Files journalAhead = synced;
    if (now.count(journal) != 0) journalAhead[journal] = now[journal];
    Files journalBehind = now;
    if (synced.count(journal) != 0) journalBehind[journal] = synced[journal];
    disks_ = {{"nothing unsynced kept", synced},
              {"the journal's appends kept", journalAhead},
              {"all but the journal's appends kept", journalBehind}};
  }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    step();
    std::unique_ptr<File> file = PlatformWrapper::openFile(name, mode);
    if (cached_.count(name) == 0) made(name);
    return std::make_unique<ModelFile>(*this, std::move(file), cached_[name]);
  }
  std::unique_ptr<File> openReplacement(const std::string& temp,
                                        const std::string& target) override {
    step();
    std::unique_ptr<File> file = PlatformWrapper::openReplacement(temp, target);
    made(temp);
    return std::make_unique<ModelFile>(*this, std::move(file), cached_[temp]);
  }
  void removeFile(const std::string& name) override {
    step();
    PlatformWrapper::removeFile(name);
    cached_.erase(name);
  }
  void syncDirectory() override {
    step();
    PlatformWrapper::syncDirectory();
    durable_ = cached_;
  }
  void syncFile(const std::string& name) override {
    step();
    PlatformWrapper::syncFile(name);
    if (cached_.count(name) != 0) synced_[cached_[name]] = game_.read(name);
  }
  std::vector<DirectoryEntry> listDirectory() override {
    step();
    return PlatformWrapper::listDirectory();
  }
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override {
    step();
    return PlatformWrapper::lockGameDirectory(request);
  }

 protected:
  void rename(const std::string& from, const std::string& to, bool synced) override {
    step();
    PlatformWrapper::rename(from, to, synced);
    cached_[to] = cached_[from];
    cached_.erase(from);
    if (synced) durable_ = cached_;
  }

 private:
  class ModelFile final : public FileWrapper {
   public:
    ModelFile(DiskModel& model, std::unique_ptr<File> target, int id)
        : FileWrapper(std::move(target)), model_(model), id_(id) {}
    std::uint64_t size() override {
      model_.step();
      return FileWrapper::size();
    }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
      model_.step();
      return FileWrapper::readAt(offset, buffer, count);
    }
    void writeAt(std::uint64_t offset, std::string_view data) override {
      model_.step();
      FileWrapper::writeAt(offset, data);
    }
    void truncate(std::uint64_t length) override {
      model_.step();
      FileWrapper::truncate(length);
    }
    void flush() override {
      model_.step();
      FileWrapper::flush();
      for (const auto& [name, id] : model_.cached_)
        if (id == id_) model_.synced_[id] = model_.game_.read(name);
    }
    void close() override {
      model_.step();
      FileWrapper::close();
    }

   private:
    DiskModel& model_;
    int id_;
  };

  void made(const std::string& name) {
    cached_[name] = nextId_;
    synced_[nextId_++] = "";
  }
  // At the cut the disks are taken; what the program does after it (each
  // operation fails) is no longer on them.
  void step() {
    if (!cut_ && ++count_ != cutAt_) return;
    if (!cut_) takeDisks();
    cut_ = true;
    throw RunFailure(FailureCode::ioError, "the power is cut");
  }

  GameDir& game_;
  long cutAt_;
  long count_ = 0;
  bool cut_ = false;
  int nextId_ = 1;
  std::map<std::string, int> cached_;   // the names as the system shows them
  std::map<std::string, int> durable_;  // as the directory's last sync left them
  std::map<int, std::string> synced_;   // each file's bytes at its last sync
  std::vector<std::pair<const char*, Files>> disks_;
};

// The same platform on another start of the machine.
class AfterRestart final : public PlatformWrapper {
 public:
  explicit AfterRestart(Platform& target) : PlatformWrapper(target) {}
  std::string bootId() override { return "another boot"; }
};

TEST(UndoPowerCutTest, AnUndoCutAtAnyPointIsFinishedOnTheNextStart) {
  // Beside the usual nights, one whose run makes a file (DATE.GRD), which
  // the undo removes.
  std::vector<Night> table = nights();
  Night first = nights()[1];
  first.name = "first night, no DATE.GRD";
  first.files.erase("DATE.GRD");
  table.push_back(first);
  for (const Night& night : table) {
    SCOPED_TRACE(night.name);
    GameDir counted;
    prepare(counted, night);
    const Files original = gameFiles(counted);
    ASSERT_EQ(runKeepingUndo(counted), exitDone);
    Files afterRun;
    for (const std::string& name : counted.names()) afterRun[name] = counted.read(name);
    DiskModel whole(counted, 0);
    ASSERT_EQ(undo(whole).status, 0);
    whole.takeDisks();  // a cut right after the undo ended
    // Cut at each operation, and after the last.
    for (long point = 1; point <= whole.operations() + 1; ++point) {
      SCOPED_TRACE("cut at operation " + std::to_string(point));
      std::vector<std::pair<const char*, Files>> disks = whole.disks();
      if (point <= whole.operations()) {
        GameDir game;
        for (const auto& [name, bytes] : afterRun) game.write(name, bytes);
        game.platform().setNow(night.when);
        DiskModel model(game, point);
        undo(model);
        disks = model.disks();
      }
      for (const auto& [what, files] : disks) {
        SCOPED_TRACE(what);
        GameDir after;
        for (const auto& [name, bytes] : files) after.write(name, bytes);
        after.platform().setNow(night.when);
        AfterRestart restarted(after.platform());
        const UndoResult again = undo(restarted);
        const std::string err = after.platform().errors();
        if (again.status != 0) {
          EXPECT_EQ(again.status, 2) << err;
          EXPECT_NE(err.find("already taken back"), std::string::npos) << err;
        }
        EXPECT_EQ(gameFiles(after), original) << err;
      }
    }
  }
}

TEST(UndoPowerCutTest, ARestoresNoteTornByACutIsNoDamageAfterARestart) {
  const auto encoded = [](const JournalRecord& record) {
    std::string bytes;
    encodeRecord(record, bytes);
    return bytes;
  };
  const std::string begun = encoded({.type = RecordType::undoBegun});
  const std::string progress = encoded({.type = RecordType::undoProgress, .offset = 3});
  const struct {
    const char* what;
    std::string tail;
  } cases[] = {
      {"the restore's beginning torn", begun.substr(0, 7)},
      {"a note after the beginning torn", begun + progress.substr(0, 15)},
      {"a note after the beginning garbled", begun + std::string(21, '\xff')},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    GameDir game;
    prepare(game, nights()[1]);
    const Files original = gameFiles(game);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    game.write("GRMAINT.UND", game.read("GRMAINT.UND") + each.tail);
    AfterRestart restarted(game.platform());
    EXPECT_EQ(undo(restarted).status, 0) << game.platform().errors();
    EXPECT_EQ(gameFiles(game), original);
  }
}

}  // namespace
}  // namespace grmaint::undoTest
