#pragma once

#include <functional>

class QWidget;

namespace quillmar {

class Clock;
class NotificationCenter;
class SheetHost;
class WindowOpener;

// The application's sheets: the content at least `Sizing::minSheetWidth` × `Sizing::minSheetHeight`
// (500 × 500), centred, with a banner host of its own so banners raised while the sheet is up show on
// it. The sheet deletes itself when it closes and then calls `onClosed` (where the presenting screen
// clears its flag or item).
class QMSheet {
public:
    QMSheet() = delete;

    static SheetHost* present(QWidget* parent, QWidget* content, NotificationCenter& center, Clock& clock,
        WindowOpener* opener = nullptr, std::function<void()> onClosed = {});
};

} // namespace quillmar
