/*
 * Drives the party template editor window from the editor session. It resets the window flags and
 * fills the template list, troop picker and dream team list from the session's tables. It also
 * keeps the two member count boxes in step with the settings INI. The constructor wires both boxes
 * to memberCountChanged, so any text change, including the one loadSettings makes, can rewrite the
 * INI or bring up a message.
 */
#include "party_templates/ui/pt_editor.h"

#include <algorithm>

#include "foundation/token_stream.h"
#include "items/item_names.h"
#include "party_templates/ui/pt_form.h"

namespace ostrel {

PTEditor::PTEditor(PTForm& form, EditorServices& services) : form_(form), services_(services) {
    connect(form_.trpsMin, &QLineEdit::textChanged, this,
            [this] { memberCountChanged(form_.trpsMin, "MinMenberCount", "9"); });
    connect(form_.trpsMax, &QLineEdit::textChanged, this,
            [this] { memberCountChanged(form_.trpsMax, "MaxMenberCount", "99"); });
}

void PTEditor::formLoad() {
    gEditNewPartyFlag = false;
    gPartySortMode = 0;
    ptBusy = false;
    triggerBusy = false;
    form_.labEdit->clear();
}

void PTEditor::loadSettings() {
    EditorSession& s = services_.session();
    const std::string& settings = s.workspace.SettingsIniPath;
    // Setting the text fires memberCountChanged. A stored value that is not positive is refused
    // there and replaced with the default.
    form_.trpsMin->setText(Qs(s.ini.ReadString(settings, "EditorConfig", "MinMenberCount", 250)));
    form_.trpsMax->setText(Qs(s.ini.ReadString(settings, "EditorConfig", "MaxMenberCount", 250)));
}

void PTEditor::showDreamTeam() {
    const DreamTeamState& team = services_.session().dreamTeam;
    QStringList lines;
    lines.reserve(static_cast<int>(team.Dream_list.size()));
    for (const auto& l : team.Dream_list)
        lines << Qs(l);
    FillList(form_.Dream_list, lines);
    form_.labDreamTeamCount->setText(QString::number(team.gDreamTeamCount));
}

void PTEditor::troopsLoaded() {
    FillList(form_.ptlist, {});
}

void PTEditor::partyTemplatesLoaded() {
    const PartyTemplateTable& t = services_.session().partyTemplates;
    QStringList lines;
    lines.reserve(std::max(0, t.gPTCount));
    // Both the count and the vector bound the loop, so a count larger than the table lists only
    // the held templates. Index 3 gives " 3 " followed by that template's display name.
    for (int i = 0; i < t.gPTCount && i < static_cast<int>(t.gPartyTemplates.size()); ++i)
        lines << Qs(SignedNumberText(i) + " " + t.gPartyTemplates[static_cast<std::size_t>(i)].dispName);
    FillList(form_.ptlist, lines);
}

void PTEditor::fillTroopsPicker(const QStringList& troopLines) {
    FillList(form_.troopsPicker, troopLines); // initTroopsPicker
}

void PTEditor::memberCountChanged(QLineEdit* box, const char* key, const char* fallback) {
    const std::string current = Ss(box->text());
    const double value = foundation::LeadingNumber(current);
    if (value > 0) {
        const std::string shortest = foundation::NumberText(value);
        // Only text already in its shortest form reaches the INI, so every stored value is the
        // normalised one.
        if (shortest != current) {
            box->setText(Qs(shortest)); // runs this handler again, which stores it
            return;
        }
        EditorSession& s = services_.session();
        s.ini.WriteString(s.workspace.SettingsIniPath, "EditorConfig", key, current);
        return;
    }
    services_.dialogs().messageBox(services_.message(21), services_.msgTitle());
    box->setText(QString::fromLatin1(fallback));
}

} // namespace ostrel
