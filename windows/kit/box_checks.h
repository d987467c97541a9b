#pragma once
// The checks every editing window runs on its boxes. A box is checked as the user types (a
// value its field cannot hold marks the box) and when he leaves it (Tab, Return, a click
// elsewhere): then a refused value is reported on the control panel's red label, the box
// keeps its mark with the message as tool tip, and shows the stored value again. Only a value
// that passes reaches the table, so a field never holds what its file cannot.

#include <QLineEdit>

#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/text.h"
#include "windows/kit/editor_services.h"

namespace ostrel {

// How far a box is: typing (mark only) or left (report and show the stored value).
enum class BoxStep { Typing, Leaving };

// A whole number in range; nullopt when refused.
std::optional<std::int64_t> CheckNumberBox(EditorServices& services, QLineEdit* box, foundation::BoxRange range,
                                           const std::string& stored, BoxStep step);
// One token of a TXT file (not empty, no blank); false when refused.
bool CheckTokenBox(EditorServices& services, QLineEdit* box, const std::string& stored, BoxStep step);
// A 64-bit word of digits only; false when refused.
bool CheckWordBox(EditorServices& services, QLineEdit* box, const std::string& stored, BoxStep step);
// The refusal of a value some other rule refused (message given): mark, and when leaving,
// report and show the stored value.
void RefuseBox(EditorServices& services, QLineEdit* box, const std::string& message, const std::string& stored,
               BoxStep step);

} // namespace ostrel
