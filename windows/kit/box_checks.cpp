/*
 * Checks a box's text against one rule each: a whole number in range, one token, or a 64-bit word.
 * Each checker reads the box's text and marks the box accepted when it passes. Otherwise it builds
 * a message with BoxMessage and hands it to RefuseBox. RefuseBox always marks the box with the
 * message. Only on leaving does it also report the message and put the stored value back.
 */
#include "windows/kit/box_checks.h"

#include <QSignalBlocker>

#include "core/items/item_ops.h"
#include "windows/kit/ostrel_window.h"

namespace ostrel {

void RefuseBox(EditorServices& services, QLineEdit* box, const std::string& message, const std::string& stored,
               BoxStep step) {
    MarkRefused(box, Qs(message));
    // While typing, the half-typed text stays in the box with its mark; the report and the restore
    // wait for Leaving.
    if (step != BoxStep::Leaving) return;
    services.SetDebugMessage(message);
    // The stored value comes back without running the box's handlers: nothing changes.
    const QSignalBlocker block(box);
    box->setText(Qs(stored));
}

std::optional<std::int64_t> CheckNumberBox(EditorServices& services, QLineEdit* box, foundation::BoxRange range,
                                           const std::string& stored, BoxStep step) {
    const std::string text = Ss(box->text());
    // A value comes back only when the text is a whole number from range.min to range.max; the
    // message quotes both bounds.
    if (const auto v = foundation::WholeNumberIn(text, range)) {
        MarkAccepted(box);
        return v;
    }
    RefuseBox(services, box,
              BoxMessage(services, "number", "%1: \"%2\" is not a whole number from %3 to %4; the box shows the stored value %5.",
                         {Ss(box->objectName()), text, std::to_string(range.min), std::to_string(range.max), stored}),
              stored, step);
    return std::nullopt;
}

bool CheckTokenBox(EditorServices& services, QLineEdit* box, const std::string& stored, BoxStep step) {
    const std::string text = Ss(box->text());
    if (foundation::IsSingleToken(text)) {
        MarkAccepted(box);
        return true;
    }
    RefuseBox(services, box,
              BoxMessage(services, "token",
                         "%1: \"%2\" is empty or holds a blank (the file separates fields by blanks); the box shows "
                         "the stored value \"%3\".",
                         {Ss(box->objectName()), text, stored}),
              stored, step);
    return false;
}

bool CheckWordBox(EditorServices& services, QLineEdit* box, const std::string& stored, BoxStep step) {
    const std::string text = Ss(box->text());
    // The message describes IsWordText's rule as digits only, up to the largest unsigned 64-bit
    // value.
    if (IsWordText(text)) {
        MarkAccepted(box);
        return true;
    }
    RefuseBox(services, box,
              BoxMessage(services, "word",
                         "%1: \"%2\" is not a number of digits only, from 0 to 18446744073709551615; the box shows "
                         "the stored value %3.",
                         {Ss(box->objectName()), text, stored}),
              stored, step);
    return false;
}

} // namespace ostrel
