#pragma once
// The texts Qt itself puts on its dialogs (the standard buttons of message boxes and button
// boxes, "Cancel", "OK", "Open", ...) in the program's chosen language. Qt looks each of them
// up through the application's translators; this one answers from a lookup the program
// gives (its language file), so a question in Chinese never offers an English "Cancel".
// Texts it does not know are left to Qt.

#include <QTranslator>

#include <functional>
#include <string>

namespace ui_common {

class StandardTexts final : public QTranslator {
    Q_OBJECT
  public:
    // lookup(key, dflt): the chosen language's text for key, dflt when it has none. Keys:
    // ok, cancel, yes, no, open, save, close, apply, discard, abort, retry, ignore.
    using Lookup = std::function<std::string(const char* key, const char* dflt)>;
    explicit StandardTexts(Lookup lookup, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

  private:
    Lookup lookup_;
};

} // namespace ui_common
