/*
 * Builds the troop tree file from the session's troop table, with template and output paths
 * derived from the program folder.
 */
#include "troops/ui/troop_tree_command.h"

#include "session/session.h"
#include "shell/ui/pointer.h"
#include "troops/ui/form1.h"

namespace ostrel {

TroopTreeResult cmdBuildTroopsTree_Click(Form1&, EditorSession& session, foundation::Dialogs& dialogs,
                                         const std::string& programDir) {
    // Keeps the busy pointer for the whole build.
    BusyPointer busy;
    return buildTroopTreeFile(session.troops, TroopTreeTemplatePath(programDir), TroopTreeOutputPath(programDir),
                              session.reporter, dialogs, session.progress, session.messages.lookup);
}

} // namespace ostrel
