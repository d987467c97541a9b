// The font engine both programs draw with, chosen before the application object exists.
#pragma once

#include <QtGlobal>

namespace ui_common {

// On Windows, text is drawn by FreeType as on Linux: the same glyph widths the windows are
// laid out and tested with, and line edits that show their text under Wine, where the GDI
// engine drew none. A platform the user names (-platform, QT_QPA_PLATFORM) is kept.
inline void PreferFreeTypeFonts() {
#ifdef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

} // namespace ui_common
