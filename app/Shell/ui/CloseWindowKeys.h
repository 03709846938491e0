#pragma once

class QWidget;

namespace quillmar {

// Escape closes the window that `content` fills: for the application's own windows that are neither
// the main window nor a dialog (settings, the log), which a keyboard user otherwise cannot leave but
// by the Close Window command (Ctrl+W). Only while that window is the active one: an open pop-up or
// sheet takes Escape first.
class CloseWindowKeys {
public:
    CloseWindowKeys() = delete;

    static void install(QWidget* content);
};

} // namespace quillmar
