#include "core/PasswordEditing/ui/ConfirmPasswordView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Networking/NetworkingClient.h"
#include "core/PasswordEditing/ConfirmPasswordViewModel.h"
#include "core/PasswordEditing/ui/VaultPasswordView.h"

namespace quillmar {

ConfirmPasswordView::ConfirmPasswordView(const Texts& texts, const QString& email, bool showToolbar, Action action,
    std::shared_ptr<NetworkingClient> client, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
    , m_model(new ConfirmPasswordViewModel(email, std::move(client), this))
{
    setObjectName(QStringLiteral("confirmPasswordView"));
    setWindowTitle(texts.title);

    auto* content = new QVBoxLayout;
    content->setSpacing(static_cast<int>(Spacing::standard));
    if (texts.headline) {
        content->addWidget(new Headline(*texts.headline, this));
    }
    if (texts.subheadline) {
        content->addWidget(new SubHeadline(*texts.subheadline, this));
    }
    m_passwordView = VaultPasswordView::forEmail(
        email, [this] { submit(); }, this);
    content->addWidget(m_passwordView);
    m_button = LoadingButton::primary(
        texts.buttonLabel, texts.buttonRole, [this] { submit(); }, this);
    m_button->setObjectName(QStringLiteral("confirmButton"));
    content->addWidget(m_button);

    // The screen lies on the app background.
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    // The screen's own bar: its title in the middle, with "Cancel" at the leading end when asked for.
    auto* bar = new QGridLayout;
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(FontStyle::bold, font()));
    bar->addWidget(title, 0, 0, Qt::AlignCenter);
    if (showToolbar) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        connect(m_cancel, &QPushButton::clicked, this, [this] { window()->close(); });
        bar->addWidget(m_cancel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    layout->addLayout(bar);
    layout->addStretch();
    layout->addLayout(content);
    layout->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BackgroundView(column, false, this));

    connect(m_passwordView, &VaultPasswordView::passwordChanged, m_model, &ConfirmPasswordViewModel::setPassword);
    connect(m_model, &ConfirmPasswordViewModel::passwordChanged, this, [this](const QString& password) {
        m_passwordView->setPassword(password);
        refreshButton();
    });
    connect(m_model, &ConfirmPasswordViewModel::stateChanged, this,
        [this] { m_passwordView->setShowError(m_model->state().invalidPassword()); });
    refreshButton();
}

ConfirmPasswordView::~ConfirmPasswordView()
{
    if (m_filteredWindow) {
        m_filteredWindow->removeEventFilter(this);
    }
}

void ConfirmPasswordView::submit()
{
    // One check at a time: a second return or click while one (or its action) runs changes nothing.
    if (m_isLoading || m_model->password().isEmpty()) {
        return;
    }
    setLoading(true);
    runDetached(run(), QMLogger::generic(), QStringLiteral("Confirming the account password"));
}

QCoro::Task<> ConfirmPasswordView::run()
{
    QPointer<ConfirmPasswordView> self(this);
    auto confirming = m_model->confirm();
    const ConfirmPasswordState state = co_await std::move(confirming);
    if (!self) {
        co_return;
    }
    std::optional<std::optional<LoginResponse>> handOver;
    if (const auto* confirmed = std::get_if<ConfirmPasswordState::Confirmed>(&state.value())) {
        handOver = std::optional<LoginResponse>(confirmed->response);
    } else if (std::holds_alternative<ConfirmPasswordState::InvalidEmail>(state.value())) {
        handOver = std::optional<LoginResponse>();
    } else if (const auto* failed = std::get_if<ConfirmPasswordState::Error>(&state.value())) {
        BannerView::showError(std::nullopt, failed->error);
    }
    if (handOver) {
        // The action may outlive the screen (it often closes it); it is held by this frame.
        const Action action = m_action;
        try {
            auto acting = action(*handOver);
            co_await std::move(acting);
        } catch (...) {
            BannerView::showError(std::nullopt, std::current_exception());
        }
    }
    if (self) {
        self->setLoading(false);
    }
}

void ConfirmPasswordView::setLoading(bool loading)
{
    m_isLoading = loading;
    m_button->setLoading(loading);
    if (m_cancel) {
        m_cancel->setEnabled(!loading);
    }
    refreshButton();
}

void ConfirmPasswordView::refreshButton()
{
    if (!m_isLoading) {
        m_button->setEnabled(!m_model->password().isEmpty());
    }
}

void ConfirmPasswordView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_filteredWindow != window()) {
        if (m_filteredWindow) {
            m_filteredWindow->removeEventFilter(this);
        }
        m_filteredWindow = window();
        m_filteredWindow->installEventFilter(this);
    }
    m_passwordView->field()->setFocus();
}

void ConfirmPasswordView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return; // minimised, not closed
    }
    // A closed screen keeps no password in memory or on screen.
    m_model->setPassword(QString());
}

void ConfirmPasswordView::mousePressEvent(QMouseEvent* event)
{
    // A click on the screen itself (not on a control) puts the keyboard away from the password.
    m_passwordView->field()->clearFocus();
    QWidget::mousePressEvent(event);
}

bool ConfirmPasswordView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filteredWindow && m_isLoading) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmar
