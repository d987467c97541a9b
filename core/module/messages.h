#pragma once
// The numbered message catalogue of the language file (section MsgConf), and the texts that
// core code shows by section and key. Core code shows both through it; the language layer
// fills the numbers and supplies the lookup of the keyed texts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"

namespace ostrel {

// A text of the chosen language by section and key; the default when the language gives none.
using TextLookup =
    std::function<std::string(std::string_view section, std::string_view key, std::string_view dflt)>;

// lookup(section, key, dflt), or dflt when there is no lookup (the command line, most tests).
std::string LookupText(const TextLookup& lookup, std::string_view section, std::string_view key,
                       std::string_view dflt);

// text with its first "%1" replaced by value (text as it stands when it holds none). The
// value is not searched again, so a "%1" inside it stays.
std::string FillIn(std::string_view text, std::string_view value);

class MessageCatalogue {
public:
    // gMessages[n], or "#ERROR# NO_MESSAGE! [n]" with a report (module "MdlLanMgr",
    // procedure "showLanMsg", 9 "Subscript out of range") when n is outside the catalogue.
    std::string showLanMsg(int n, foundation::Reporter& reporter) const;

    // A keyed text of the chosen language (see LookupText).
    std::string text(std::string_view section, std::string_view key, std::string_view dflt) const {
        return LookupText(lookup, section, key, dflt);
    }

    std::vector<std::string> gMessages;
    TextLookup lookup;
};

}  // namespace ostrel
