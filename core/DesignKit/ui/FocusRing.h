#pragma once

#include <QPointer>

class QApplication;
class QWidget;

namespace quillmar {

class FocusRingFrame;

// The keyboard focus made visible: a ring in the accent colour around whichever widget has the focus,
// drawn just outside it, over what surrounds it. The widgets draw their own focus very differently
// (text-only buttons, rows built of labels, widgets under a style sheet show none at all), so one ring
// follows the focus through every window instead. A widget that shows its focus in its own way (a
// list whose selected row is the focus) opts out with `hideFor`.
class FocusRing {
public:
    FocusRing() = delete;

    // Starts following the focus; once per process, later calls do nothing.
    static void install(QApplication& application);
    // `widget` never gets the ring.
    static void hideFor(QWidget* widget);
    // While `widget` has the focus the ring goes round `around`, which holds it and is what the user
    // sees as the control (a field drawn inside a box of its own).
    static void drawAround(QWidget* widget, QWidget* around);
    // The ring's colour: the accent, which reads at 3:1 or more on every background the kit draws
    // controls on.
    static QColor colour();
    // The widget the ring is around, if it shows.
    static QWidget* ringedWidget();
};

} // namespace quillmar
