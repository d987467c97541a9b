#include "windows/kit/standard_texts.h"

#include <cstring>
#include <utility>

namespace ui_common {

namespace {

struct Known {
    const char* source; // Qt's own text, with its accelerator mark
    const char* key;
    const char* dflt; // English, without the mark
};

// The standard buttons' texts as Qt's platform theme names them, and the file dialog's.
constexpr Known kKnown[] = {
    {"OK", "ok", "OK"},           {"Cancel", "cancel", "Cancel"},     {"&Yes", "yes", "Yes"},
    {"&No", "no", "No"},          {"Open", "open", "Open"},           {"&Open", "open", "Open"},
    {"Save", "save", "Save"},     {"&Save", "save", "Save"},          {"Close", "close", "Close"},
    {"Apply", "apply", "Apply"},  {"Discard", "discard", "Discard"},  {"Abort", "abort", "Abort"},
    {"Retry", "retry", "Retry"},  {"Ignore", "ignore", "Ignore"},     {"&Choose", "open", "Open"},
};

bool isDialogContext(const char* context) {
    return context && (std::strcmp(context, "QPlatformTheme") == 0 || std::strcmp(context, "QFileDialog") == 0 ||
                       std::strcmp(context, "QDialogButtonBox") == 0 || std::strcmp(context, "QMessageBox") == 0);
}

} // namespace

StandardTexts::StandardTexts(Lookup lookup, QObject* parent) : QTranslator(parent), lookup_(std::move(lookup)) {}

QString StandardTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!lookup_ || !sourceText || !isDialogContext(context)) return {};
    for (const Known& k : kKnown) {
        if (std::strcmp(sourceText, k.source) != 0) continue;
        const std::string text = lookup_(k.key, k.dflt);
        // An empty answer leaves the text to Qt.
        return text.empty() ? QString() : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return {};
}

} // namespace ui_common
