/*
 * Returns numbered catalogue messages, with a visible placeholder and a report for a bad number.
 * Resolves keyed texts through an optional lookup that falls back to the default. Fills in one
 * "%1" placeholder.
 */
#include "core/module/messages.h"

namespace ostrel {

std::string MessageCatalogue::showLanMsg(int n, foundation::Reporter& reporter) const {
    if (n >= 0 && static_cast<std::size_t>(n) < gMessages.size()) return gMessages[static_cast<std::size_t>(n)];
    foundation::logErr(reporter, "MdlLanMgr", "showLanMsg", foundation::err::SubscriptOutOfRange,
                       foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
    // With four messages, showLanMsg(5) reports the error and returns "#ERROR# NO_MESSAGE! [5]".
    return "#ERROR# NO_MESSAGE! [" + std::to_string(n) + "]";
}

std::string LookupText(const TextLookup& lookup, std::string_view section, std::string_view key,
                       std::string_view dflt) {
    if (!lookup) return std::string(dflt);
    try {
        return lookup(section, key, dflt);
    } catch (...) {
        // A text that cannot be read shows as the program's own.
        return std::string(dflt);
    }
}

std::string FillIn(std::string_view text, std::string_view value) {
    const std::size_t at = text.find("%1");
    if (at == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, at));
    // at + 2 skips both characters of "%1": FillIn("Load %1 now", "x") gives "Load x now".
    out.append(value).append(text.substr(at + 2));
    return out;
}

}  // namespace ostrel
