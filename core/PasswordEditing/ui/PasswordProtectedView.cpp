#include "core/PasswordEditing/ui/PasswordProtectedView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/DetachedTask.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"

namespace quillmar {

PasswordProtectedView::PasswordProtectedView(std::shared_ptr<User> user, PasswordProtectedViewModel* viewModel,
    NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("passwordProtectedView"));
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(static_cast<int>(Spacing::standard));
    stack->addStretch();

    m_headline = new Headline(QString(), column);
    m_headline->setObjectName(QStringLiteral("gateHeadline"));
    stack->addWidget(m_headline);

    auto* entry = new QVBoxLayout;
    entry->setSpacing(static_cast<int>(Spacing::tiny));
    m_passwordFor = new QLabel(QStringLiteral("Password for ") + m_user->email(), column);
    m_passwordFor->setObjectName(QStringLiteral("passwordForLabel"));
    m_passwordFor->setTextFormat(Qt::PlainText);
    m_passwordFor->setFont(fontFor(FontStyle::subheadline, font()));
    entry->addWidget(m_passwordFor);

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new PasswordField(QStringLiteral("Password"), row);
    m_field->setObjectName(QStringLiteral("gatePasswordField"));
    m_field->setAccessibleName(QStringLiteral("Password"));
    rowLayout->addWidget(m_field, 1);
    m_biometricButton = new QToolButton(row);
    m_biometricButton->setObjectName(QStringLiteral("biometricButton"));
    m_biometricButton->setAutoRaise(true);
    m_biometricButton->setIconSize(QSize(22, 22));
    // Keeps its room while absent, so offering it does not move the field.
    QSizePolicy keepRoom = m_biometricButton->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_biometricButton->setSizePolicy(keepRoom);
    rowLayout->addWidget(m_biometricButton);
    m_container = new ContinuousInputFieldContainer(
        m_viewModel->buttonState(), [this] { submit(); }, row, column);
    m_container->setObjectName(QStringLiteral("gateInputContainer"));
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_container->continueButton()->setAccessibleName(QStringLiteral("Unlock"));
    entry->addWidget(m_container);

    m_invalidPassword = new QLabel(QStringLiteral("Invalid Password"), column);
    m_invalidPassword->setObjectName(QStringLiteral("invalidPasswordLabel"));
    m_invalidPassword->setFont(fontFor(FontStyle::subheadline, font()));
    m_invalidPassword->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::red).name()));
    QSizePolicy keepLineRoom = m_invalidPassword->sizePolicy();
    keepLineRoom.setRetainSizeWhenHidden(true);
    m_invalidPassword->setSizePolicy(keepLineRoom);
    entry->addWidget(m_invalidPassword);
    stack->addLayout(entry);

    m_reason = new Footnote(QString(), column);
    m_reason->setObjectName(QStringLiteral("gateReasonLabel"));
    m_reason->setWordWrap(true);
    stack->addWidget(m_reason);
    stack->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackgroundView(column, false, this));

    connect(m_field, &QLineEdit::textEdited, m_viewModel, &PasswordProtectedViewModel::setPassword);
    connect(m_field, &QLineEdit::returnPressed, this, &PasswordProtectedView::submit);
    connect(m_biometricButton, &QToolButton::clicked, this, [this] { m_viewModel->authenticate(m_user); });
    connect(m_viewModel, &PasswordProtectedViewModel::passwordChanged, this, &PasswordProtectedView::refresh);
    connect(m_viewModel, &PasswordProtectedViewModel::stateChanged, this, &PasswordProtectedView::refresh);
    connect(m_viewModel, &PasswordProtectedViewModel::showBiometricIconChanged, this, &PasswordProtectedView::refresh);
    connect(m_user.get(), &User::authenticationStateChanged, this, &PasswordProtectedView::refresh);
    connect(m_user.get(), &User::keysChanged, this, &PasswordProtectedView::refresh);
    connect(m_user.get(), &User::handLockChanged, this, &PasswordProtectedView::refresh);
    m_keyRangeObservation = notifications.observe(KeyDeviceKeys::keyRangeUpdated, this,
        [this](const Notification& notification) { m_viewModel->keyRangeUpdated(m_user, notification.object); });
    refresh();
}

PasswordProtectedView::~PasswordProtectedView() = default;

void PasswordProtectedView::refresh()
{
    m_headline->setText(m_viewModel->headline(*m_user));
    if (m_field->text() != m_viewModel->password()) {
        m_field->setText(m_viewModel->password());
    }
    m_container->setState(m_viewModel->buttonState());
    m_invalidPassword->setVisible(m_viewModel->state().invalidPassword());
    const QString reason = m_viewModel->reasonForRequirePassword(*m_user);
    m_reason->setText(reason);
    m_reason->setAccessibleName(reason);
    const auto biometric = m_viewModel->biometricButton(*m_user);
    m_biometricButton->setVisible(biometric.has_value());
    if (biometric) {
        m_biometricButton->setIcon(QIcon(IconRegistry::symbol(biometric->symbol, m_biometricButton->iconSize(),
            palette().color(QPalette::ButtonText), devicePixelRatioF())));
        m_biometricButton->setToolTip(biometric->title);
        m_biometricButton->setAccessibleName(biometric->title);
    }
}

void PasswordProtectedView::submit()
{
    runDetached(runSubmit(), QMLogger::generic(), QStringLiteral("Confirming the password at the gate"));
}

QCoro::Task<> PasswordProtectedView::runSubmit()
{
    const QPointer<PasswordProtectedView> self(this);
    auto confirming = m_viewModel->confirmPassword(m_user);
    co_await std::move(confirming);
    // Back to the field for another try; a confirmed password has put the content in the gate's place,
    // and a field out of sight must not take the keyboard from it.
    if (self && self->isVisible()) {
        self->m_field->setFocus();
    }
}

void PasswordProtectedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
}

} // namespace quillmar
