#include "report/access_findings.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "data/game_files.h"
#include "data/text_file.h"

namespace grmaint {
namespace {

const std::string lockName(gameLockFileName);

// What opens each game file and when, after the file's name. A run that the
// daily guard refuses (the game has run today) takes the lock and reads
// DATE.GRD, and nothing more.
struct FileUse {
  std::string_view name;
  std::string_view when;
};

constexpr FileUse fileUses[] = {
    {".", "is listed by the first run of each day"},
    {writersLockFileName, "is taken as the writers' lock by every run"},
    {gameLockFileName, "is taken as the game's lock by every run"},
    {dayMarkerName, "is read by every run and written anew by the first run of each day"},
    {rosterFileName, "is written anew by the first run of each day"},
    {configFileName,
     "is read by the first run of each day, and written when its schedule needs mending, at a "
     "rollover, and when it is missing"},
    {announcementFileName, "is written anew at a rollover, and when GRMAINT.CFG is missing"},
    {playerRecord::fileName, "is read and written by the first run of each day"},
    {stateRecord::fileName, "is read and written by the first run of each day that finds a player"},
    {teamRecord::fileName,
     "is written the first night a player in a team is removed, and at a rollover"},
    {whoRecord::fileName,
     "is written the first night a player is removed or released, and at a rollover"},
    {gabRecord::fileName,
     "is read and written by the first run of each day that finds a player, and deleted unread "
     "at a rollover"},
    {errorLogName, "is written the first night a run fails"},
};

std::optional<std::string_view> usesOf(std::string_view name) {
  for (const FileUse& use : fileUses) {
    if (use.name == name) return use.when;
  }
  return std::nullopt;
}

struct Need {
  std::string name;
  Access access;
};

// What a run needs of the game directory as its entries stand.
std::vector<Need> runNeeds(const AccessFacts& facts) {
  const auto present = [&facts](const std::string& name) { return facts.entries.count(name) != 0; };
  std::vector<Need> needs{{".", Access::list}};
  const std::string writersName(writersLockFileName);
  needs.push_back({writersName, present(writersName) ? Access::readWrite : Access::create});
  needs.push_back({lockName, present(lockName) ? Access::readWrite : Access::create});
  for (const std::string_view name : wholeWrittenFileNames) {
    needs.push_back({replacementName(std::string(name)), Access::replace});
    needs.push_back({std::string(name), Access::replace});
  }
  for (const std::string_view name :
       {playerRecord::fileName, stateRecord::fileName, teamRecord::fileName, whoRecord::fileName,
        gabRecord::fileName}) {
    const std::string file(name);
    needs.push_back({file, present(file) ? Access::readWrite : Access::create});
  }
  const std::string errorLog(errorLogName);
  needs.push_back({errorLog, present(errorLog) ? Access::write : Access::create});
  return needs;
}

// The files that a run reads quietly: a refusal ends no run, but changes
// what the run does with them.
struct QuietRead {
  std::string_view name;
  const char* consequence;
};

constexpr QuietRead quietReads[] = {
    {dayMarkerName, "takes it for no run today, so a second start on the same day runs again"},
    {configFileName, "takes it for missing: no rollover, and the default schedule written over it"},
    {announcementFileName, "leaves it as it is, without the next rollover's announcement"},
};

// Whether tonight's run reaches the step that reads `name` quietly. The undo
// data of every run reads each game file at its end, so that a read asked
// tells nothing of HELLO.TXT: the announcements are read where they are
// written, at a rollover and after a default configuration is written in
// the place of one that is missing or cannot be read.
bool readTonight(const Report& report, const AccessFacts& facts, const AccessesAsked& asked,
                 const std::string& name) {
  if (name != announcementFileName) return asked.count({name, Access::read}) != 0;
  const std::string config(configFileName);
  const bool defaultConfig =
      (facts.entries.count(config) == 0 || deniedAccess(facts, config, Access::read)) &&
      asked.count({config, Access::replace}) != 0;
  return report.tonight.rollover || defaultConfig;
}

Finding accessFinding(Severity severity, std::string_view kind, const std::string& file,
                      std::string message) {
  return {severity,
          file,
          std::move(message),
          static_cast<int>(FailureCode::permissionDenied),
          std::nullopt,
          std::string(accessCause),
          kind};
}

// The files that the game's own user, when the check speaks for another,
// could not write, and those of another owner or group than the directory.
void addOwnerFindings(std::vector<Finding>& findings, const AccessFacts& facts) {
  const EntryStatus& dir = facts.directory;
  std::optional<AccessFacts> owner;
  if (facts.gameOwner && facts.gameOwner->uid != 0 && facts.gameOwner->uid != facts.user.uid) {
    // The bits alone: a read-only mount is one finding of its own.
    owner = facts;
    owner->user = *facts.gameOwner;
    owner->readOnlyMount = false;
  }
  for (const auto& [name, entry] : facts.entries) {
    if (entry.type != EntryType::regularFile || name == lockName || name == writersLockFileName)
      continue;
    if (entry.uid != dir.uid || entry.gid != dir.gid) {
      findings.push_back(
          {Severity::problem, name,
           ownedByText(facts, entry) + ", where the game directory has " + ownedByText(facts, dir) +
               ": give the game's files one owner and group",
           std::nullopt, std::nullopt, std::string(accessCause), findingKind::ownerDiffers});
    }
    if (!owner) continue;
    if (const std::optional<Denial> denied = deniedAccess(*owner, name, Access::write)) {
      findings.push_back(
          accessFinding(Severity::problem, findingKind::notWritable, name,
                        "the game's own user (the directory's owner): " + denied->reason + "; " +
                            whenUsed(name) + ": fix its owner or bits"));
    }
  }
}

}  // namespace

std::string whenUsed(const std::string& name) {
  if (const std::optional<std::string_view> when = usesOf(name)) {
    return (name == "." ? std::string("the game directory") : name) + " " + std::string(*when);
  }
  for (const std::string_view whole : wholeWrittenFileNames) {
    const std::string file(whole);
    if (replacementName(file) == name) {
      return name + " is the temporary file of " + file + ", which " +
             std::string(usesOf(whole).value_or(""));
    }
  }
  return name + " is no file of the game's";
}

bool usedTonight(const AccessesAsked& asked, const std::string& name) {
  return std::any_of(asked.begin(), asked.end(),
                     [&name](const auto& each) { return each.first == name; });
}

std::string notTonight(const Report& report, const std::string& name) {
  switch (report.tonight.outcome) {
    case TonightView::Outcome::failed:
      return "not tonight (tonight's run fails before it); " + whenUsed(name);
    case TonightView::Outcome::refused:
      return "not tonight (tonight's run is refused: the game has run today); " + whenUsed(name);
    default:
      return "not tonight; " + whenUsed(name);
  }
}

void addAccessFindings(std::vector<Finding>& findings, const Report& report,
                       const AccessFacts& facts, const AccessesAsked& asked,
                       std::vector<std::string> told) {
  // A read-only mount refuses every write alike: one finding for all.
  if (facts.readOnlyMount) {
    findings.push_back(accessFinding(Severity::failure, findingKind::readOnlyMount, ".",
                                     "the file system is mounted read-only: mount it read-write"));
    told.emplace_back(readOnlyMountReason);
  }
  // A denial whose reason was not told yet, which is told from here on: one
  // that the directory gives (no file may be made in it) is told once.
  const auto untold = [&](const std::string& name, Access access) -> std::optional<Denial> {
    std::optional<Denial> denied = deniedAccess(facts, name, access);
    if (!denied || std::find(told.begin(), told.end(), denied->reason) != told.end())
      return std::nullopt;
    told.push_back(denied->reason);
    return denied;
  };
  for (const Need& need : runNeeds(facts)) {
    const std::optional<Denial> denied = untold(need.name, need.access);
    if (!denied) continue;
    // The refusal that ends tonight's run is told with its failure; one met
    // after it (the error log's) is an error of its own.
    const bool tonight = asked.count({need.name, need.access}) != 0;
    std::string message = denied->reason;
    if (tonight) {
      message += ", which tonight's run needs";
      if (need.name == errorLogName) message += " to record its failure";
    } else {
      message += ": " + notTonight(report, need.name);
    }
    findings.push_back(accessFinding(
        tonight ? Severity::failure : Severity::problem,
        need.access == Access::list ? findingKind::notReadable : findingKind::notWritable,
        denied->file, message + ": fix the owner or the bits"));
  }
  for (const QuietRead& file : quietReads) {
    const std::string name(file.name);
    if (facts.entries.count(name) == 0) continue;
    const std::optional<Denial> denied = untold(name, Access::read);
    if (!denied) continue;
    const bool tonight = readTonight(report, facts, asked, name);
    findings.push_back(accessFinding(
        Severity::problem, findingKind::notReadable, denied->file,
        denied->reason + ": " +
            (tonight
                 ? "tonight's run " + std::string(file.consequence)
                 : notTonight(report, name) + "; a run that cannot read it " + file.consequence) +
            "; fix the owner or the bits"));
  }
  addOwnerFindings(findings, facts);
}

}  // namespace grmaint
