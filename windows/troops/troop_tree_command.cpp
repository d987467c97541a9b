/*
 * Builds the troop tree file from the session's troops, using the template and output paths
 * derived from programDir, and returns the builder's result while the busy pointer shows.
 */
#include "windows/troops/troop_tree_command.h"

#include "core/session/session.h"
#include "windows/kit/pointer.h"
#include "windows/troops/form1.h"

namespace ostrel {

TroopTreeResult cmdBuildTroopsTree_Click(Form1&, EditorSession& session, foundation::Dialogs& dialogs,
                                         const std::string& programDir) {
    // The pointer object lives until the function returns, so the busy pointer stays up for the
    // whole build and goes away even if the build exits early.
    BusyPointer busy;
    return buildTroopTreeFile(session.troops, TroopTreeTemplatePath(programDir), TroopTreeOutputPath(programDir),
                              session.reporter, dialogs, session.progress, session.messages.lookup);
}

} // namespace ostrel
