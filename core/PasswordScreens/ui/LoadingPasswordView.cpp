#include "core/PasswordScreens/ui/LoadingPasswordView.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/PlaceholderView.h"
#include "core/Foundation/WebLinks.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/PasswordScreens/PasswordListViewModel.h"

namespace quillmar {

namespace {

QPushButton* loadingSecondaryButton(const QString& title, const QString& objectName)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setStyleSheet(ButtonStyleSheet::secondary());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

LoadingPasswordView::Content loadingContentFor(const PasswordListViewModel::State& state, bool inMainApplication)
{
    return std::visit(
        [inMainApplication](const auto& value) {
            using S = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<S, PasswordListViewModel::Loaded>) {
                return LoadingPasswordView::Content::empty;
            } else if constexpr (std::is_same_v<S, PasswordListViewModel::Failed>) {
                return LoadingPasswordView::Content::error;
            } else if constexpr (std::is_same_v<S, PasswordListViewModel::NeedLogin>) {
                return inMainApplication ? LoadingPasswordView::Content::confirmPassword
                                         : LoadingPasswordView::Content::finishSetup;
            } else {
                return LoadingPasswordView::Content::loading;
            }
        },
        state);
}

} // namespace

LoadingPasswordView::Opener LoadingPasswordView::desktopOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

LoadingPasswordView::LoadingPasswordView(PasswordListViewModel* model, AddingPassword addingPassword,
    ConfirmPassword confirmPassword, std::shared_ptr<NetworkingClient> client, Opener openURL, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_addingPassword(std::move(addingPassword))
    , m_confirmPassword(std::move(confirmPassword))
    , m_client(std::move(client))
    , m_openURL(std::move(openURL))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = loadingContentFor(m_model->state(), m_model->context().isMain());
    m_contentWidget = makeContent(m_content);
    m_background = new BackgroundView(m_contentWidget, false, this);
    layout->addWidget(m_background);
    connect(m_model, &PasswordListViewModel::stateChanged, this, &LoadingPasswordView::refresh);
}

void LoadingPasswordView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Leaving the screen and coming back loads again; only a retry forces a reload.
    if (!event->spontaneous()) {
        m_model->getAllVaultObjects(false);
    }
}

void LoadingPasswordView::refresh()
{
    const Content content = loadingContentFor(m_model->state(), m_model->context().isMain());
    // The same kind of content stays, so a password being typed survives an unrelated refresh.
    if (content == m_content) {
        return;
    }
    m_content = content;
    auto* replaced = m_background;
    m_contentWidget = makeContent(content);
    m_background = new BackgroundView(m_contentWidget, false, this);
    // The layout hands back the item that held the old view; it is ours to free.
    delete layout()->replaceWidget(replaced, m_background);
    replaced->hide();
    replaced->deleteLater();
    m_background->show();
}

QWidget* LoadingPasswordView::makeContent(Content content)
{
    switch (content) {
    case Content::loading: {
        auto* spinner = new ActivityIndicator;
        spinner->setObjectName(QStringLiteral("loadingIndicator"));
        spinner->setAccessibleName(QStringLiteral("Loading passwords..."));
        spinner->setFixedSize(ActivityIndicator::LargeSide, ActivityIndicator::LargeSide);
        return new PlaceholderView(QStringLiteral("Loading passwords..."), spinner);
    }
    case Content::empty:
        return new EmptyItemPlaceholderView(
            QStringLiteral("You don't have any passwords."), QStringLiteral("Password"), [this] {
                if (m_addingPassword) {
                    m_addingPassword();
                }
            });
    case Content::error: {
        auto* retry = loadingSecondaryButton(QStringLiteral("Retry"), QStringLiteral("retryButton"));
        connect(retry, &QPushButton::clicked, this, [this] { m_model->getAllVaultObjects(true); });
        return new PlaceholderView(QStringLiteral("Error occured while loading password"), retry);
    }
    case Content::confirmPassword: {
        const ConfirmPasswordView::Texts texts { QStringLiteral("Confirm Password"),
            QStringLiteral("Quillmar needs to confirm your password"), std::nullopt, QStringLiteral("Continue"),
            ButtonRole::cancel };
        const ConfirmPassword confirm = m_confirmPassword;
        // Without an answer there is nothing to confirm with: the step ends quietly.
        auto action = [confirm](std::optional<LoginResponse> response) -> QCoro::Task<> {
            if (!response || !confirm) {
                co_return;
            }
            auto task = confirm(*response);
            co_await task;
        };
        auto* prompt = new ConfirmPasswordView(texts, m_model->user()->email(), false, action, m_client);
        prompt->setObjectName(QStringLiteral("confirmPasswordView"));
        return prompt;
    }
    case Content::finishSetup: {
        auto* open = loadingSecondaryButton(QStringLiteral("Open Quillmar"), QStringLiteral("openMainAppButton"));
        connect(open, &QPushButton::clicked, this, [this] { m_openURL(WebLinks::mainAppURL()); });
        return new PlaceholderView(QStringLiteral("Please finish setup in Quillmar app."), open);
    }
    }
    return new QWidget;
}

} // namespace quillmar
