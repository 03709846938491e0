#pragma once

#include <QString>

namespace quillmar::platform {

// Asks the desktop's widgets of one kind to read their data again. Linux desktops have no such
// widgets, so the system's own centre does nothing; tests use the recording one.
class WidgetCenter {
public:
    virtual ~WidgetCenter() = default;

    virtual void reloadTimelines(const QString& kind) = 0;
};

// The desktop's centre: there are no widgets that read the product's shared flags.
class NoWidgetCenter final : public WidgetCenter {
public:
    void reloadTimelines(const QString&) override { }
};

} // namespace quillmar::platform
