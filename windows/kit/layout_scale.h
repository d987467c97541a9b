#pragma once
// A window's stored layout: RememberLayout writes each control's left, top, width and height
// into its tag (the dynamic property "tag", each number followed by one blank) and keeps the
// window's inside size; ScaleLayout moves every control by the ratio of the current inside
// size to the stored one. The debug window keeps its text box filling it this way.

#include <QWidget>

namespace ostrel {

void RememberLayout(QWidget& window);
void ScaleLayout(QWidget& window);

}  // namespace ostrel
