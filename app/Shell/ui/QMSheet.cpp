#include "app/Shell/ui/QMSheet.h"

#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/SheetHost.h"

namespace quillmar {

SheetHost* QMSheet::present(QWidget* parent, QWidget* content, NotificationCenter& center, Clock& clock,
    WindowOpener* opener, std::function<void()> onClosed)
{
    auto* sheet = new SheetHost(
        parent, content, QSize(int(Sizing::minSheetWidth), int(Sizing::minSheetHeight)), center, clock, opener);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)](int) {
        if (onClosed) {
            onClosed();
        }
    });
    sheet->open();
    return sheet;
}

} // namespace quillmar
