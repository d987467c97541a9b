/*
 * Looks up a numbered message of the catalogue. An out-of-range number is reported and returns a
 * marked error text that carries the number, instead of failing.
 */
#include "module/messages.h"

namespace ostrel {

std::string MessageCatalogue::showLanMsg(int n, foundation::Reporter& reporter) const {
    if (n >= 0 && static_cast<std::size_t>(n) < gMessages.size()) return gMessages[static_cast<std::size_t>(n)];
    foundation::logErr(reporter, "MdlLanMgr", "showLanMsg", foundation::err::SubscriptOutOfRange,
                       foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
    return "#ERROR# NO_MESSAGE! [" + std::to_string(n) + "]";
}

}  // namespace ostrel
