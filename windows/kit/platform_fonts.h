// Fonts as the platform has them: the interface in the system's UI font with a Chinese
// fallback, code in a fixed-width font.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace ui_common {

// A fixed-width font for code: the system's own when it is one. Some platforms answer with a
// proportional font (Windows drawn through FreeType did), so named fixed-width families and
// the monospace hint come after it.
inline QFont FixedWidthFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch()) return font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("Lucida Console"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// On Windows the interface takes the system's UI font (Segoe UI; Tahoma where it is missing,
// as under Wine) and Chinese from Microsoft YaHei or SimSun where present, otherwise from a
// font shipped in the program's fonts folder. Elsewhere the desktop's own font stays. Called
// once the application object exists.
inline void UsePlatformInterfaceFont() {
#ifdef _WIN32
    QStringList families = {QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                            QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                            QStringLiteral("SimSun")};
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& file : shipped.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.ttc"),
                                                  QStringLiteral("*.otf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(shipped.filePath(file));
        if (id >= 0) families += QFontDatabase::applicationFontFamilies(id);
    }
    QFont font = QApplication::font();
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
#endif
}

}  // namespace ui_common
