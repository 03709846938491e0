#pragma once

class QWidget;

namespace quillmar {

// Escape and the desktop's close keys (Ctrl+W) close the window that `content` fills: for the
// application's own windows that are neither the main window nor a dialog (settings, the log), which
// a keyboard user otherwise cannot leave. Only while that window is the active one: an open pop-up
// or sheet takes Escape first.
class CloseWindowKeys {
public:
    CloseWindowKeys() = delete;

    static void install(QWidget* content);
};

} // namespace quillmar
