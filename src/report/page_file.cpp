/*
 * Decides whether a page may go to a path, and puts it there. The refusal check climbs from the
 * file's directory towards the root and compares each directory's identity with those of the
 * games. The write fills a temporary file in the target's own directory and renames it over the
 * target. Both split the path the same way and answer with text, where "" means no objection or
 * success. The write repeats none of the refusal's checks, so the refusal has to be asked first.
 */
#include "report/page_file.h"

#include <filesystem>

#include "platform/failure.h"
#include "text/text_helpers.h"

namespace grmaint {
namespace {

// The directories above one are looked at up to this depth.
constexpr int deepestFolder = 256;

struct PagePlace {
  std::string directory;  // "." for the current one
  std::string name;       // the file's own name, "" when the path names none
};

// "page.html" gives "." and "page.html"; "out/" gives "out" and an empty name, as does a path
// ending in "." or "..", which names a directory.
PagePlace placeOf(const std::string& file) {
  const std::filesystem::path path(file);
  PagePlace place;
  place.directory = path.parent_path().string();
  if (place.directory.empty()) place.directory = ".";
  place.name = path.filename().string();
  if (place.name == "." || place.name == "..") place.name.clear();
  return place;
}

std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }

}  // namespace

std::string pageTargetRefusal(const std::string& file, const std::vector<std::string>& directories,
                              const ReportSystem& system) {
  const PagePlace place = placeOf(file);
  if (place.name.empty()) return "cannot write the page to " + quoted(file) + ": it names no file";
  if (!system.directoryIdentity) return "";
  std::vector<std::pair<FileIdentity, std::string>> games;
  for (const std::string& directory : directories) {
    if (const std::optional<FileIdentity> game = system.directoryIdentity(directory)) {
      games.emplace_back(*game, directory);
    }
  }
  // The climb appends "/.." to the path instead of cutting names off its text, so "pages" is
  // followed by "pages/.." and a linked directory leads to its real parent.
  std::string folder = place.directory;
  std::optional<FileIdentity> below;
  for (int depth = 0; depth < deepestFolder; ++depth) {
    const std::optional<FileIdentity> here = system.directoryIdentity(folder);
    if (!here) {
      // Only the file's own directory has to exist; a parent that cannot be identified just ends
      // the climb.
      if (depth > 0) break;
      return "cannot write the page to " + quoted(file) + ": no directory " +
             quoted(place.directory);
    }
    if (below && *below == *here) break;  // the root is its own parent
    for (const auto& [identity, directory] : games) {
      if (identity == *here) {
        return "will not write the page to " + quoted(file) +
               ": it lies inside the game directory " + quoted(directory) +
               ", which the page reads";
      }
    }
    below = here;
    folder += "/..";
  }
  return "";
}

std::string writePageFile(const std::string& file, const std::string& html,
                          const ReportSystem& system) {
  const PagePlace place = placeOf(file);
  const std::string temporary = "." + place.name + ".grreport-new";
  // Declared outside the try block so that the handler can remove the temporary file; it is still
  // null when platformFor itself failed.
  std::unique_ptr<Platform> folder;
  try {
    folder = system.platformFor(place.directory);
    std::unique_ptr<File> page = folder->openReplacement(temporary, place.name);
    page->writeAt(0, html);
    // Flushing and closing come before the rename, so a failure in either leaves the old page in
    // place.
    page->flush();
    page->close();
    folder->renameFile(temporary, place.name);
    return "";
  } catch (const std::exception& failure) {
    if (folder) {
      try {
        folder->removeFile(temporary);
      } catch (const std::exception&) {
        // Nothing was left, or nothing more can be done.
      }
    }
    return "cannot write the page to " + quoted(file) + ": " + failure.what();
  }
}

}  // namespace grmaint
