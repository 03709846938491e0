#include "app/Settings/ui/UserView.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/CreateRecoveryCodeViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/TwoFactorPINRowViewModel.h"
#include "app/Onboarding/ui/CreateRecoveryCodeView.h"
#include "app/Onboarding/ui/DeleteRecoveryCodeView.h"
#include "app/Onboarding/ui/RecoveryCodeRowView.h"
#include "app/Settings/ui/TwoFactorPINRowView.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

UserView::UserView(std::shared_ptr<User> user, AccountPages::Services services,
    OnboardingNavigationViewModel& navigation, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_services(std::move(services))
    , m_navigation(navigation)
    , m_viewModel(new UserViewModel(m_user, m_services.account, this))
{
    setObjectName(QStringLiteral("userView"));
    setWindowTitle(m_user->name());
    auto* form = new QMForm();

    auto* account = new QWidget();
    auto* accountLayout = new QVBoxLayout(account);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    auto* email = new ListRowView(tr("Email"), m_user->email());
    email->setObjectName(QStringLiteral("email"));
    accountLayout->addWidget(email);
    m_nameRow = new QWidget();
    auto* nameLayout = new QVBoxLayout(m_nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    accountLayout->addWidget(m_nameRow);
    const std::shared_ptr<User> shown = m_user;
    auto* pinRow = new TwoFactorPINRowView(new TwoFactorPINRowViewModel(m_user), [this, shown](bool isEnabled) {
        m_navigation.pushValue(QVariant::fromValue(TwoFactorPINSetupPage { shown, isEnabled }));
    });
    accountLayout->addWidget(pinRow);
    form->addSection(new QMSection(account, nullptr, nullptr));

    auto* groupContent = new QWidget();
    auto* groupLayout = new QVBoxLayout(groupContent);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    m_enableGroupShare = new QPushButton(tr("Enable Group Share"));
    m_enableGroupShare->setObjectName(QStringLiteral("enableGroupShare"));
    m_enableGroupShare->setFlat(true);
    connect(m_enableGroupShare, &QPushButton::clicked, this, &UserView::showEnableGroupShareAlert);
    m_groupRequests = new QPushButton();
    m_groupRequests->setObjectName(QStringLiteral("groupShareRequests"));
    m_groupRequests->setFlat(true);
    connect(m_groupRequests, &QPushButton::clicked, this,
        [this, shown] { m_navigation.pushValue(QVariant::fromValue(GroupShareRequestsPage { shown })); });
    groupLayout->addWidget(m_enableGroupShare, 0, Qt::AlignLeft);
    groupLayout->addWidget(m_groupRequests, 0, Qt::AlignLeft);
    m_groupShare = new QMSection(tr("Group Share"), groupContent);
    m_groupShare->setObjectName(QStringLiteral("groupShareSection"));
    form->addSection(m_groupShare);

    form->addSection(new RecoveryCodeRowView(*m_viewModel));

    auto* logout = new QPushButton(tr("Logout"));
    logout->setObjectName(QStringLiteral("logout"));
    connect(logout, &QPushButton::clicked, this, &UserView::showLogoutConfirmation);
    form->addSection(new SectionFooterButton(logout, ButtonRole::destructive));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    connect(m_viewModel, &UserViewModel::changed, this, &UserView::refresh);
    connect(m_user.get(), &User::groupShareRequestChanged, this, &UserView::refresh);
    refresh();
}

void UserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel->refreshAccount();
}

void UserView::refresh()
{
    setWindowTitle(m_user->name());
    for (QWidget* old : m_nameRow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* name = new ListRowView(tr("Name"), m_user->name());
    name->setObjectName(QStringLiteral("name"));
    m_nameRow->layout()->addWidget(name);

    const std::optional<VaultState>& requests = m_user->groupShareRequest();
    const bool needKey = m_viewModel->needToCreateSignedKey();
    m_groupShare->setVisible(needKey || requests.has_value());
    m_enableGroupShare->setVisible(needKey);
    m_groupRequests->setVisible(requests.has_value());
    if (requests) {
        // The noun stays singular, as the service's own screens write it.
        m_groupRequests->setText(
            tr("There is ") + QString::number(requests->groupShareRequests.size()) + tr(" group share request"));
    }
    if (m_viewModel->showRecoveryCodeView()) {
        presentRecoveryCodeSheet();
    }
}

void UserView::showEnableGroupShareAlert()
{
    auto* alert = new QDialog(window());
    alert->setObjectName(QStringLiteral("enableGroupShareAlert"));
    alert->setWindowTitle(tr("Enable Group Share"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(alert);
    auto* title = new QLabel(tr("Enable Group Share"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(tr("Enter password to enable group share feature.")));
    auto* password = new QLineEdit(m_viewModel->password);
    password->setObjectName(QStringLiteral("groupSharePassword"));
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(tr("Password"));
    layout->addWidget(password);
    auto* buttons = new QDialogButtonBox();
    QPushButton* enable = buttons->addButton(tr("Enable"), QDialogButtonBox::AcceptRole);
    enable->setObjectName(QStringLiteral("enable"));
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    UserViewModel* model = m_viewModel;
    // The typed password stays with the model, so the alert opened again shows it.
    connect(password, &QLineEdit::textChanged, model, [model](const QString& text) { model->password = text; });
    connect(enable, &QPushButton::clicked, alert, [alert, model] {
        alert->accept();
        model->enableGroupShare();
    });
    connect(cancel, &QPushButton::clicked, alert, &QDialog::reject);
    alert->open();
}

void UserView::showLogoutConfirmation()
{
    ConfirmPasswordView::Texts texts;
    texts.title = tr("Logout");
    texts.headline = tr("Are you sure you want to logout?");
    texts.buttonLabel = tr("Logout");
    texts.buttonRole = ButtonRole::destructive;
    QPointer<UserView> self(this);
    auto* confirm = new ConfirmPasswordView(
        texts, m_user->email(), true,
        [self](std::optional<LoginResponse> login) -> QCoro::Task<> {
            if (self) {
                self->logout(login ? std::optional(login->loginId) : std::nullopt);
            }
            co_return;
        },
        m_services.account.client);
    confirm->setObjectName(QStringLiteral("logoutConfirmation"));
    QMSheet::present(window(), confirm, *m_services.center, *m_services.clock);
}

void UserView::logout(const std::optional<LoginId>& loginId)
{
    const std::shared_ptr<UserStore> store = m_services.account.userStore;
    // The sheet shows this pane's account; it goes with it.
    if (auto* sheet = qobject_cast<SheetHost*>(QApplication::activeModalWidget())) {
        sheet->dismiss();
    }
    m_services.appManager->logout(m_user, loginId);
    // With an account left the list shows again; with none the window turns to sign-in by itself.
    if (!store->users().isEmpty()) {
        m_navigation.popLast();
    }
}

namespace {

// Closes the sheet around `content` past the sheet's own close handling, which would press its Cancel
// (asking again, or nothing at all while that button is disabled during the request).
void dismissSheetOf(QWidget* content)
{
    if (auto* sheet = qobject_cast<SheetHost*>(content->window())) {
        sheet->dismiss();
    }
}

} // namespace

void UserView::presentRecoveryCodeSheet()
{
    m_viewModel->setShowRecoveryCodeView(false);
    const LoadingState<bool>& state = m_viewModel->recoveryCodeState();
    const bool* exists = state.value();
    QPointer<UserViewModel> model(m_viewModel);
    const auto refreshState = [model] {
        if (model) {
            model->refreshRecoveryCodeState();
        }
    };
    QWidget* content = nullptr;
    if (exists && *exists) {
        auto* remove = new DeleteRecoveryCodeView(
            m_user->email(), m_services.account.client, m_services.account.recoveryWeb, refreshState);
        content = remove;
        connect(remove, &DeleteRecoveryCodeView::dismissRequested, remove, [remove] { dismissSheetOf(remove); });
    } else if (exists) {
        auto* create = new CreateRecoveryCodeView(
            new CreateRecoveryCodeViewModel(m_user, m_services.cachedKeys, m_services.account.recoveryWeb),
            m_user->email(), m_services.account.client, *m_services.pasteboard, refreshState);
        content = create;
        connect(create, &CreateRecoveryCodeView::dismissRequested, create, [create] { dismissSheetOf(create); });
    } else {
        content = new QWidget();
    }
    QMSheet::present(window(), content, *m_services.center, *m_services.clock);
}

} // namespace quillmar
