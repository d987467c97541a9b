#include "windows/kit/window_places.h"

#include <charconv>
#include <algorithm>
#include <climits>
#include <vector>

#include "core/foundation/text.h"

namespace ostrel {

namespace {

constexpr int kGap = 8;
constexpr int kFarOut = 100000;

long long overlapArea(const QRect& a, const QRect& b) {
    const QRect r = a.intersected(b);
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Moves a rectangle as little as possible so that it lies inside the area (its top-left
// wins when it is larger than the area, so the title bar stays reachable).
QRect clampInto(QRect r, const QRect& area) {
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

} // namespace

QPoint PlaceBeside(const QRect& panel, const QSize& window, const QRect& area) {
    const int w = window.width();
    const int h = window.height();
    const QPoint candidates[] = {
        {panel.right() + 1 + kGap, panel.top()},   // right of the panel
        {panel.left(), panel.bottom() + 1 + kGap}, // below it
        {panel.left() - kGap - w, panel.top()},    // left of it
        {panel.left(), panel.top() - kGap - h},    // above it
        {panel.right() + 1 + kGap, panel.bottom() + 1 + kGap}, // off its corner
    };
    if (!area.isValid()) return candidates[0];
    // Beside the panel, moved along its edge as far as needed to stay on the screen.
    long long bestOverlap = LLONG_MAX;
    QPoint best = candidates[0];
    for (const QPoint& c : candidates) {
        const QRect placed = clampInto(QRect(c, window), area);
        const long long covered = overlapArea(placed, panel);
        if (covered < bestOverlap) {
            bestOverlap = covered;
            best = placed.topLeft();
        }
        if (covered == 0) break;
    }
    return best;
}

QPoint PlaceBesideAvoiding(const QRect& panel, const QSize& window, const QRect& area, const QList<QRect>& avoid) {
    const int w = window.width();
    const int h = window.height();
    QList<QRect> around{panel};
    around.append(avoid);
    std::vector<QPoint> candidates;
    for (const QRect& r : around) {
        candidates.push_back({r.right() + 1 + kGap, r.top()});
        candidates.push_back({r.left(), r.bottom() + 1 + kGap});
        candidates.push_back({r.left() - kGap - w, r.top()});
        candidates.push_back({r.left(), r.top() - kGap - h});
        candidates.push_back({r.right() + 1 + kGap, r.bottom() + 1 + kGap});
    }
    long long bestScore = LLONG_MAX;
    QPoint best = candidates.front();
    for (const QPoint& c : candidates) {
        const QRect placed = area.isValid() ? clampInto(QRect(c, window), area) : QRect(c, window);
        // Covering the panel weighs more than covering an editor: the panel must stay reachable.
        long long score = overlapArea(placed, panel) * 4;
        for (const QRect& r : avoid) score += overlapArea(placed, r);
        if (score < bestScore) {
            bestScore = score;
            best = placed.topLeft();
        }
        if (score == 0) break;
    }
    return best;
}

bool PlaceIsOnScreen(const QRect& frame, const QList<QRect>& screens) {
    // The strip where the title bar is: at least 100 px of it (or all of a narrower window)
    // and 10 px of its height must be on one screen.
    const QRect titleStrip(frame.left(), frame.top(), frame.width(), 24);
    const int needWidth = std::min(100, frame.width());
    for (const QRect& s : screens) {
        const QRect seen = titleStrip.intersected(s);
        if (!seen.isEmpty() && seen.width() >= needWidth && seen.height() >= 10) return true;
    }
    return false;
}

std::string PlaceText(const QPoint& p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

std::optional<QPoint> ParsePlace(const std::string& text) {
    const std::string_view t = foundation::TrimBlanks(text);
    const auto comma = t.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<int> {
        s = foundation::TrimBlanks(s);
        int v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        // No screen is this far out; a larger number would only overflow the geometry sums.
        if (v < -kFarOut || v > kFarOut) return std::nullopt;
        return v;
    };
    const auto x = number(t.substr(0, comma));
    const auto y = number(t.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return QPoint(*x, *y);
}

} // namespace ostrel
