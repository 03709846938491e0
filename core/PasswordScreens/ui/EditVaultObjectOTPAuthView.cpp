#include "core/PasswordScreens/ui/EditVaultObjectOTPAuthView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/QRCodeScannerError.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/PasswordScreens/ui/QRCodeScannerView.h"
#include "core/Vault/CredOTPAuth.h"

namespace quillmar {

EditVaultObjectOTPAuthView::EditVaultObjectOTPAuthView(
    const QString& uri, ScreenCaptureFactory makeScreenCapture, QWidget* parent)
    : QWidget(parent)
    , m_field(new QMTextField(QStringLiteral("otpauth://totp/…"), TextContentType::url,
          QMTextField::Autocapitalization::never, false, this))
    , m_error(new QLabel(QStringLiteral("This is not a one-time password address."), this))
    , m_makeScreenCapture(std::move(makeScreenCapture))
{
    setObjectName(QStringLiteral("editOTPAuthView"));
    auto* caption = new QLabel(QStringLiteral("one-time password"), this);
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);
    m_field->setObjectName(QStringLiteral("otpAuthField"));
    m_field->setAccessibleName(QStringLiteral("one-time password"));
    m_field->setText(uri);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->installEventFilter(this);
    m_error->setObjectName(QStringLiteral("otpAuthError"));
    m_error->setFont(fontFor(FontStyle::footnote, font()));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, colorOf(ColorName::red));
    m_error->setPalette(red);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(caption);
    captionRow->addStretch();
    if (m_makeScreenCapture) {
        m_scan = new QPushButton(QStringLiteral("Scan QR Code"), this);
        m_scan->setObjectName(QStringLiteral("scanQRCodeButton"));
        m_scan->setFlat(true);
        m_scan->setAutoDefault(false);
        m_scan->setFont(fontFor(FontStyle::footnote, font()));
        connect(m_scan, &QPushButton::clicked, this, &EditVaultObjectOTPAuthView::scan);
        captionRow->addWidget(m_scan);
    }
    layout->addLayout(captionRow);
    layout->addWidget(m_field);
    layout->addWidget(m_error);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        refreshError();
        Q_EMIT uriEdited(text);
    });
    refreshError();
}

QString EditVaultObjectOTPAuthView::uri() const
{
    return m_field->text();
}

void EditVaultObjectOTPAuthView::setUri(const QString& uri)
{
    if (uri != m_field->text()) {
        m_field->setText(uri);
    }
}

bool EditVaultObjectOTPAuthView::showsError() const
{
    return !m_error->isHidden();
}

bool EditVaultObjectOTPAuthView::isOTPAuthURI(const QString& text)
{
    if (!text.startsWith(QStringLiteral("otpauth://"), Qt::CaseInsensitive)) {
        return false;
    }
    try {
        CredOTPAuth::parseURI(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool EditVaultObjectOTPAuthView::eventFilter(QObject* watched, QEvent* event)
{
    // The set-up secret shows only while it is edited.
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        m_field->setEchoMode(QLineEdit::Normal);
    } else if (watched == m_field && event->type() == QEvent::FocusOut) {
        m_field->setEchoMode(QLineEdit::Password);
    }
    return QWidget::eventFilter(watched, event);
}

void EditVaultObjectOTPAuthView::scan()
{
    if (m_sheet || !m_makeScreenCapture) {
        return;
    }
    const QPointer<EditVaultObjectOTPAuthView> self(this);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("scanQRCodeSheet"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), holder);
    cancel->setObjectName(QStringLiteral("cancelScanButton"));
    auto* panel = new QRCodeScannerView(
        m_makeScreenCapture(),
        [self](const QRCodeScannerView::Result& result) {
            if (self) {
                self->takeScanResult(result);
            }
        },
        holder);
    auto* header = new QHBoxLayout;
    header->addWidget(cancel);
    header->addStretch();
    auto* layout = new QVBoxLayout(holder);
    layout->addLayout(header);
    layout->addWidget(panel);
    m_sheet = new SheetHost(window(), holder, QRCodeScannerView::PanelSize, NotificationCenter::defaultCenter(),
        Clock::system(), nullptr, SheetHost::Height::content);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(cancel, &QPushButton::clicked, m_sheet.data(), &QDialog::reject);
    m_sheet->open();
}

void EditVaultObjectOTPAuthView::takeScanResult(const std::variant<QString, std::exception_ptr>& result)
{
    if (m_sheet) {
        m_sheet->close();
    }
    if (const auto* text = std::get_if<QString>(&result)) {
        if (!text->startsWith(QStringLiteral("otpauth://"), Qt::CaseInsensitive)) {
            BannerView::showError(
                std::nullopt, EditingPasswordError(EditingPasswordError::Code::notOneTimePasswordCode));
            return;
        }
        m_field->setText(*text);
        return;
    }
    try {
        std::rethrow_exception(std::get<std::exception_ptr>(result));
    } catch (const QRCodeScannerError& error) {
        // The user chose not to share anything: nothing to report.
        if (error.code() != QRCodeScannerErrorCode::pickerCanceled) {
            BannerView::showError(std::nullopt, error);
        }
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
    }
}

void EditVaultObjectOTPAuthView::refreshError()
{
    const QString text = m_field->text();
    m_error->setHidden(text.isEmpty() || isOTPAuthURI(text));
}

} // namespace quillmar
