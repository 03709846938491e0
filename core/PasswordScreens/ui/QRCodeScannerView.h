#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <variant>

#include <QWidget>

class QLabel;

namespace quillmar {

class QRCodeScanner;

namespace platform {
class ScreenCapture;
}

// The small panel that reads a one-time-password set-up code from the screen: it says what it does,
// scans once when first shown and hands over the text it read, unchecked, or the scan's error. A
// screen it may not read shows why instead and hands over nothing. Closing it stops the scan; nothing
// is handed over after that.
class QRCodeScannerView : public QWidget {
    Q_OBJECT

public:
    using Result = std::variant<QString, std::exception_ptr>;
    static constexpr QSize PanelSize { 400, 250 };

    QRCodeScannerView(std::shared_ptr<platform::ScreenCapture> capture, std::function<void(Result)> callback,
        QWidget* parent = nullptr);
    ~QRCodeScannerView() override;

    bool isUnauthorized() const { return m_unauthorized; }
    QRCodeScanner& scanner() const { return *m_scanner; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showUnauthorized();

    QRCodeScanner* m_scanner;
    std::function<void(Result)> m_callback;
    QLabel* m_headline;
    QLabel* m_subheadline;
    bool m_started = false;
    bool m_unauthorized = false;
};

} // namespace quillmar
