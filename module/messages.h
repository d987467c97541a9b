#pragma once
// The numbered message catalogue of the language file (section MsgConf). Core code shows
// numbered messages through it; the language layer fills it once at start-up.

#include <string>
#include <vector>

#include "foundation/report.h"

namespace ostrel {

class MessageCatalogue {
public:
    // gMessages[n], or "#ERROR# NO_MESSAGE! [n]" with a report (module "MdlLanMgr",
    // procedure "showLanMsg", 9 "Subscript out of range") when n is outside the catalogue.
    std::string showLanMsg(int n, foundation::Reporter& reporter) const;

    std::vector<std::string> gMessages;
};

}  // namespace ostrel
