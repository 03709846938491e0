#include "core/PasswordScreens/ui/QRCodeScannerView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordEditing/QRCodeScanner.h"

namespace quillmar {

namespace {

QCoro::Task<> runScan(QPointer<QRCodeScannerView> view, QPointer<QRCodeScanner> scanner,
    std::function<void(QRCodeScannerView::Result)> callback, std::function<void()> unauthorized)
{
    auto checking = scanner->checkPermission();
    const bool permitted = co_await checking;
    if (!view || !scanner || !view->isVisible()) {
        co_return;
    }
    if (!permitted) {
        unauthorized();
        co_return;
    }
    QRCodeScannerView::Result result;
    try {
        auto scanning = scanner->scan();
        result = co_await scanning;
    } catch (...) {
        result = std::current_exception();
    }
    if (scanner) {
        scanner->stop();
    }
    // A panel closed meanwhile hands nothing over.
    if (view && view->isVisible() && callback) {
        callback(std::move(result));
    }
}

} // namespace

QRCodeScannerView::QRCodeScannerView(
    std::shared_ptr<platform::ScreenCapture> capture, std::function<void(Result)> callback, QWidget* parent)
    : QWidget(parent)
    , m_scanner(new QRCodeScanner(std::move(capture), this))
    , m_callback(std::move(callback))
    , m_headline(new Headline(QStringLiteral("Scanning QR code on screen..."), this))
    , m_subheadline(
          new SubHeadline(QStringLiteral("Choose a window contains a QR code and click \"Share This Window\""), this))
{
    setObjectName(QStringLiteral("qrCodeScannerView"));
    setFixedSize(PanelSize);
    m_headline->setObjectName(QStringLiteral("scannerHeadline"));
    m_subheadline->setObjectName(QStringLiteral("scannerSubheadline"));
    m_subheadline->setWordWrap(true);
    m_subheadline->setVisible(m_scanner->showsPicker());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(static_cast<int>(Spacing::standard));
    layout->addStretch();
    layout->addWidget(m_headline, 0, Qt::AlignHCenter);
    layout->addWidget(m_subheadline, 0, Qt::AlignHCenter);
    layout->addStretch();
}

QRCodeScannerView::~QRCodeScannerView()
{
    m_scanner->stop();
}

void QRCodeScannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started) {
        return;
    }
    m_started = true;
    const QPointer<QRCodeScannerView> self(this);
    runDetached(runScan(self, QPointer(m_scanner), m_callback,
                    [self] {
                        if (self) {
                            self->showUnauthorized();
                        }
                    }),
        QMLogger::generic(), QStringLiteral("scanning the screen for a QR code"));
}

void QRCodeScannerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_scanner->stop();
}

void QRCodeScannerView::showUnauthorized()
{
    m_unauthorized = true;
    m_headline->setText(QStringLiteral("No screen recording permission."));
    m_subheadline->setText(
        QStringLiteral("Open System Settings and go to Privacy & Security > Screen Recording to grant permission."));
    m_subheadline->setVisible(true);
}

} // namespace quillmar
