#include "core/PasswordEditing/ui/ConfirmTwoFactorPINView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/TwoFactorError.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordEditing/ui/PINViewContainer.h"

namespace quillmar {

ConfirmTwoFactorPINView::ConfirmTwoFactorPINView(ConfirmTwoFactorPinViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("confirmTwoFactorPINView"));
    m_model->setParent(this);

    auto* title = new QLabel(QStringLiteral("Enter Quillmar PIN"), this);
    title->setObjectName(QStringLiteral("pinTitle"));
    QFont titleFont = fontFor(FontStyle::subheadline, font());
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    m_progress = new ActivityIndicator(this);
    m_progress->setObjectName(QStringLiteral("pinProgress"));
    m_progress->setAccessibleName(QStringLiteral("Checking PIN"));
    m_progress->hide();
    auto* header = new QHBoxLayout;
    // The title centred over the whole width, the progress at the trailing end.
    header->addSpacing(m_progress->sizeHint().width());
    header->addWidget(title, 1);
    header->addWidget(m_progress);

    m_pinField = new PasswordField(QString());
    m_pinField->setObjectName(QStringLiteral("pinField"));
    m_pinField->setPlaceholderText(QString());
    m_pinField->setAccessibleName(QStringLiteral("Quillmar PIN"));
    m_pin = new PINViewContainer(
        PinLength, [this] { pinEntered(); }, m_pinField, this);

    m_invalidPin = new QLabel(QStringLiteral("Invalid PIN"), this);
    m_invalidPin->setObjectName(QStringLiteral("invalidPinLabel"));
    m_invalidPin->setAlignment(Qt::AlignCenter);
    QPalette red = m_invalidPin->palette();
    red.setColor(QPalette::WindowText, colorOf(ColorName::red));
    m_invalidPin->setPalette(red);
    // Hidden by opacity, so it keeps its room and showing it moves nothing.
    m_invalidPin->setGraphicsEffect(new QGraphicsOpacityEffect(m_invalidPin));
    setInvalidPinShown(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_pin, 0, Qt::AlignHCenter);
    layout->addWidget(m_invalidPin);
}

ConfirmTwoFactorPINView::~ConfirmTwoFactorPINView()
{
    m_model->finish(false);
}

void ConfirmTwoFactorPINView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pinField->setFocus();
}

void ConfirmTwoFactorPINView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Gone without a confirmed PIN (after one, the callback was already told and forgotten).
    if (!window()->isVisible()) {
        m_model->finish(false);
    }
}

void ConfirmTwoFactorPINView::pinEntered()
{
    if (m_checking) {
        return;
    }
    const QString pin = m_pin->pin();
    setChecking(true);
    runDetached(check(pin), QMLogger::generic(), QStringLiteral("Checking the two-factor PIN"));
}

QCoro::Task<> ConfirmTwoFactorPINView::check(QString pin)
{
    QPointer<ConfirmTwoFactorPINView> self(this);
    setInvalidPinShown(false);
    std::exception_ptr failure;
    try {
        auto confirming = m_model->confirmPin(std::move(pin));
        co_await std::move(confirming);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        // Told on the next turn of the event loop, then the window closes.
        QTimer::singleShot(0, this, [this] {
            m_model->finish(true);
            window()->close();
        });
        co_return;
    }
    bool invalidPin = false;
    try {
        std::rethrow_exception(failure);
    } catch (const TwoFactorError& error) {
        invalidPin = error.code() == TwoFactorErrorCode::invalidPin;
    } catch (...) {
    }
    if (invalidPin) {
        setInvalidPinShown(true);
    } else {
        BannerView::showError(std::nullopt, failure);
    }
    retry();
}

void ConfirmTwoFactorPINView::retry()
{
    m_pin->setPin(QString());
    setChecking(false);
    m_pinField->setFocus();
}

void ConfirmTwoFactorPINView::setChecking(bool checking)
{
    m_checking = checking;
    m_pin->setSuspended(checking);
    // Nothing can be typed while the PIN is being checked.
    m_pinField->setReadOnly(checking);
    if (checking) {
        m_pinField->clearFocus();
    }
    m_progress->setVisible(checking);
}

void ConfirmTwoFactorPINView::setInvalidPinShown(bool shown)
{
    static_cast<QGraphicsOpacityEffect*>(m_invalidPin->graphicsEffect())->setOpacity(shown ? 1.0 : 0.0);
    m_invalidPin->setProperty("shown", shown);
}

} // namespace quillmar
