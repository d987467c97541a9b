#pragma once
// Where the editor's windows stand on the screen. An editing window opens beside the control
// panel, never over it: the panel is the one window a user always needs to reach. Where the
// user moved a window, that place is remembered in the settings INI and used at the next
// start, unless no screen shows it any more (a monitor unplugged, a smaller resolution).

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

namespace ostrel {

// The top-left corner (of the frame) for a window of frame size `window` beside the panel's
// frame `panel`, inside the screen area `area`: right of the panel, else below it, else left
// of it, else above it, else off its corner, each moved along the panel's edge as far as the
// screen needs; when none stays clear of the panel, the one that covers the least of it.
QPoint PlaceBeside(const QRect& panel, const QSize& window, const QRect& area);

// The same for a window that must also stay clear of other windows (the debug window beside
// the open editors): around the panel first, then around each window to avoid; the first
// place that covers none of them, else the one covering the least (the panel counting most).
QPoint PlaceBesideAvoiding(const QRect& panel, const QSize& window, const QRect& area, const QList<QRect>& avoid);

// True when a window whose frame would be `frame` can be seen and dragged on one of `screens`
// (available areas): a good part of its top edge, where the title bar is, lies on a screen.
bool PlaceIsOnScreen(const QRect& frame, const QList<QRect>& screens);

// The settings INI value of a place, "x,y", and back; nullopt for anything else.
std::string PlaceText(const QPoint& p);
std::optional<QPoint> ParsePlace(const std::string& text);

} // namespace ostrel
