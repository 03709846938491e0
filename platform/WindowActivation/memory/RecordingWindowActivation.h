#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

// Records which windows were brought to the front and which were activated again, in order; the
// desktop's active window is what the test sets.
class RecordingWindowActivation : public WindowActivation {
public:
    void bringToFront(QWindow& window) override { broughtToFront.append(&window); }
    std::optional<WindowId> activeWindow() override { return active; }
    bool activate(WindowId window) override
    {
        activated.append(window);
        return true;
    }

    QList<QPointer<QWindow>> broughtToFront;
    std::optional<WindowId> active;
    QList<WindowId> activated;
};

} // namespace quillmar::platform
