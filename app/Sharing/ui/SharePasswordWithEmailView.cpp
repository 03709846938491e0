#include "app/Sharing/ui/SharePasswordWithEmailView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/Sharing/SharePasswordWithEmailViewModel.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/EmailField.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

SharePasswordWithEmailView::SharePasswordWithEmailView(std::shared_ptr<SharePasswordWithEmailViewModel> viewModel,
    bool isLoading, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_dismiss(std::move(dismiss))
    , m_isLoading(isLoading)
    , m_email(new EmailField)
    , m_field(new InputFieldContainer(tr("Vault email address"), QString(), m_email))
    , m_menu(new PermissionLevelMenu(m_viewModel->permission()))
    , m_button(LoadingButton::primary(tr("Share Password"), ButtonRole::cancel, [this] { share(); }))
{
    setObjectName(QStringLiteral("shareWithEmail"));
    m_email->setObjectName(QStringLiteral("email"));
    m_button->setObjectName(QStringLiteral("shareButton"));

    auto* permissionRow = new QHBoxLayout;
    permissionRow->addWidget(new QLabel(tr("Set permission:")));
    permissionRow->addWidget(m_menu);
    permissionRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(int(Spacing::standard));
    layout->addSpacing(int(Spacing::large));
    layout->addWidget(m_field);
    layout->addLayout(permissionRow);
    layout->addWidget(m_button);
    layout->addStretch(1);

    connect(m_email, &QLineEdit::textChanged, this, [this](const QString& text) { m_viewModel->setEmail(text); });
    connect(m_email, &QLineEdit::returnPressed, this, &SharePasswordWithEmailView::share);
    connect(m_menu, &PermissionLevelMenu::permissionChanged, this,
        [this](VaultUser::PermissionOptions permission) { m_viewModel->setPermission(permission); });
    const auto* model = m_viewModel.get();
    for (auto signal :
        { &SharePasswordWithEmailViewModel::buttonDisabledChanged, &SharePasswordWithEmailViewModel::errorLabelChanged,
            &SharePasswordWithEmailViewModel::permissionChanged }) {
        connect(model, signal, this, &SharePasswordWithEmailView::refresh);
    }
    refresh();
}

void SharePasswordWithEmailView::refresh()
{
    m_field->setErrorLabel(m_viewModel->errorLabel());
    m_field->setShowError(!m_viewModel->errorLabel().isEmpty());
    m_menu->setPermission(m_viewModel->permission());
    m_menu->setText(m_viewModel->permission().description());
    m_button->setEnabled(!m_viewModel->buttonDisabled() && !m_isLoading);
    m_button->setLoading(m_isLoading);
}

void SharePasswordWithEmailView::share()
{
    const QPointer<SharePasswordWithEmailView> self(this);
    const std::shared_ptr<SharePasswordWithEmailViewModel> model = m_viewModel;
    const std::function<void()> dismiss = m_dismiss;
    auto run = [](QPointer<SharePasswordWithEmailView> view, std::shared_ptr<SharePasswordWithEmailViewModel> held,
                   std::function<void()> close) -> QCoro::Task<> {
        if (view) {
            view->m_isLoading = true;
            view->refresh();
        }
        bool shared = false;
        try {
            auto sharing = held->share();
            shared = co_await sharing;
        } catch (const std::exception& error) {
            BannerView::showError(std::nullopt, error);
        }
        if (shared && close && view) {
            close();
        }
        if (view) {
            view->m_isLoading = false;
            view->refresh();
        }
    };
    runDetached(run(self, model, dismiss), QMLogger::generic(), QStringLiteral("Share by e-mail"));
}

} // namespace quillmar
