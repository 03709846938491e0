#pragma once

#include <functional>

#include <QPointer>

#include <QTimer>

namespace quillmar::safari {

// A value that steps between two bounds on a timer, for a bar that animates its fill.
class QMTween {
public:
    double interval = 0.04;
    float increment = 0.01f;
    bool repeats = true;
    float lower = 0;
    float upper = 1.0f;
    QPointer<QTimer> timer;
    std::function<void(float)> handler;
    float currentValue = 0;

    bool isRunning() const { return timer != nullptr; }
    void stop();
};

} // namespace quillmar::safari
