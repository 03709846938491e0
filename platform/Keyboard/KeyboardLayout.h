#pragma once

#include <QObject>

namespace quillmar::platform {

// The keyboard layout the session types with now.
class KeyboardLayout : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The active group's layout is "us" with no variant.
    virtual bool isUS() const = 0;

Q_SIGNALS:
    // The layout list or the active group changed.
    void changed();
};

} // namespace quillmar::platform
