#pragma once

#include <functional>
#include <exception>
#include <memory>
#include <variant>

#include <QPointer>
#include <QWidget>

#include "core/DesignKit/ui/SheetHost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmar {

namespace platform {
class ScreenCapture;
}

// The one-time-password editor of an item form: the otpauth address, masked unless it is being
// edited, with an error line while the text is not empty and is no otpauth address. "Scan QR Code"
// reads the set-up code from the screen in a sheet: an otpauth address fills the field, any other
// text or a failed scan is shown as an error banner, and a cancelled one changes nothing.
class EditVaultObjectOTPAuthView : public QWidget {
    Q_OBJECT

public:
    using ScreenCaptureFactory = std::function<std::shared_ptr<platform::ScreenCapture>()>;

    // Without `makeScreenCapture` there is no "Scan QR Code".
    explicit EditVaultObjectOTPAuthView(
        const QString& uri, ScreenCaptureFactory makeScreenCapture = {}, QWidget* parent = nullptr);

    QString uri() const;
    void setUri(const QString& uri);
    QLineEdit* uriField() const { return m_field; }
    bool showsError() const;
    QPushButton* scanButton() const { return m_scan; }
    SheetHost* scanSheet() const { return m_sheet; }
    // Opens the scanner's sheet.
    void scan();
    // What a finished scan hands over: the text read, or the error.
    void takeScanResult(const std::variant<QString, std::exception_ptr>& result);

    // Whether `text` reads as an otpauth address.
    static bool isOTPAuthURI(const QString& text);

Q_SIGNALS:
    void uriEdited(const QString& uri);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshError();

    QLineEdit* m_field;
    QLabel* m_error;
    ScreenCaptureFactory m_makeScreenCapture;
    QPushButton* m_scan = nullptr;
    QPointer<SheetHost> m_sheet;
};

} // namespace quillmar
