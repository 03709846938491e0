#pragma once

#include <QString>

namespace quillmar {

// Opens the application's windows by identifier ("log" for the log viewer). The shell implements
// it; a window it does not have is not opened.
class WindowOpener {
public:
    virtual ~WindowOpener() = default;
    virtual void openWindow(const QString& identifier) = 0;
};

} // namespace quillmar
