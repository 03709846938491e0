#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

// Records which windows were brought to the front, in order.
class RecordingWindowActivation : public WindowActivation {
public:
    void bringToFront(QWindow& window) override { broughtToFront.append(&window); }

    QList<QPointer<QWindow>> broughtToFront;
};

} // namespace quillmar::platform
