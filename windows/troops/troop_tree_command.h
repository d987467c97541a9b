#pragma once
// The troop editor's "生成兵种树" button (cmdBuildTroopsTree): writes the troop tree page of the
// open module to troopsTree/troopsTree.html beside the program, under the busy pointer.

#include <string>

#include "core/foundation/seams.h"
#include "core/troops/troop_tree.h"

namespace ostrel {

class EditorSession;
class Form1;

// programDir: the program's folder (UTF-8), which holds troopsTree/template.htm.
TroopTreeResult cmdBuildTroopsTree_Click(Form1& form, EditorSession& session, foundation::Dialogs& dialogs,
                                         const std::string& programDir);

} // namespace ostrel
