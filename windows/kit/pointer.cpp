/*
 * Drives Qt's application-wide override cursor: busy replaces the top cursor or pushes a wait
 * cursor, normal pops every stacked override, and busy means any override exists.
 */
#include "windows/kit/pointer.h"

#include <QApplication>
#include <QCursor>

namespace ostrel {

void SetBusyPointer() {
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetNormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

bool PointerIsBusy() { return QApplication::overrideCursor() != nullptr; }

}  // namespace ostrel
