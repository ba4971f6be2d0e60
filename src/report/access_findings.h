// The check of who may use the game's files: what a run needs that the user
// it works as may not do, the files of another owner than the game's, and
// the one table of what opens each game file and when, which tells of a
// refusal that tonight's run does not meet when a run will meet it.
#pragma once

#include <string>
#include <vector>

#include "report/access_model.h"
#include "report/report_model.h"

namespace grmaint {

// When a run uses `name` (a game file, one of their temporary files, the
// lock, or "." for the directory), as a sentence: "WHO.GRD is written the
// first night a player is removed or released, and at a rollover".
std::string whenUsed(const std::string& name);

// Whether tonight's run, which asked `asked` of the directory, used `name`
// in any way.
bool usedTonight(const AccessesAsked& asked, const std::string& name);

// Said of something wrong with `name` that tonight's run does not meet:
// "not tonight; WHO.GRD is written ...".
std::string notTonight(const Report& report, const std::string& name);

// The findings on who may use the game's files, for `facts.user`. A refusal
// that tonight's run meets (`asked` holds what it asked of the directory) is
// an error; one that it does not meet is a warning that says when a run
// will. `told` holds the reasons already told (tonight's failure), which are
// not told again.
void addAccessFindings(std::vector<Finding>& findings, const Report& report,
                       const AccessFacts& facts, const AccessesAsked& asked,
                       std::vector<std::string> told);

}  // namespace grmaint
