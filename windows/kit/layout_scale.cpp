/*
 * RememberLayout must run before ScaleLayout. It records sizes on the window and on its direct
 * children only. ScaleLayout reads them back and multiplies them by how much the window has grown.
 * Nested controls are not touched here and move with their parents.
 */
#include "windows/kit/layout_scale.h"

#include <QStringList>
#include <QVariant>

namespace ostrel {

namespace {
constexpr const char* kTag = "tag";
constexpr const char* kWidth = "layoutWidth";
constexpr const char* kHeight = "layoutHeight";
}  // namespace

void RememberLayout(QWidget& window) {
    window.setProperty(kWidth, window.width());
    window.setProperty(kHeight, window.height());
    for (QWidget* c : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect g = c->geometry();
        c->setProperty(kTag, QStringLiteral("%1 %2 %3 %4 ").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
    }
}

void ScaleLayout(QWidget& window) {
    const double w0 = window.property(kWidth).toDouble();
    const double h0 = window.property(kHeight).toDouble();
    // Before RememberLayout the size properties are missing and read as 0, so the window is left
    // as it is and the ratios never divide by zero.
    if (w0 <= 0 || h0 <= 0) return;
    const double kw = window.width() / w0;
    const double kh = window.height() / h0;
    for (QWidget* c : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant tag = c->property(kTag);
        // A control created after RememberLayout carries no tag and keeps its geometry.
        if (!tag.isValid()) continue;
        const QStringList parts = tag.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double v[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < parts.size() && i < 5; ++i) v[i] = parts[i].toDouble();
        // Left and width scale with kw, top and height with kh: with a stored width of 400 and a
        // current width of 600, kw is 1.5, so a control at left 10 and width 100 moves to left 15
        // and width 150.
        c->setGeometry(qRound(v[0] * kw), qRound(v[1] * kh), qRound(v[2] * kw), qRound(v[3] * kh));
    }
}

}  // namespace ostrel
