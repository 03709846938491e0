#include "app/Sharing/ui/SharePasswordWithVaultUserView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Sharing/SharePasswordWithVaultUserViewModel.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "app/Sharing/ui/VaultUserListView.h"
#include "base/QMLogger.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace {

QWidget* topAligned(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addSpacing(int(Spacing::large));
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

SharePasswordWithVaultUserView::SharePasswordWithVaultUserView(
    std::shared_ptr<SharePasswordWithVaultUserViewModel> viewModel, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_dismiss(std::move(dismiss))
    , m_pages(new QStackedLayout(this))
    , m_loading(topAligned(new ActivityIndicator))
    , m_list(new QWidget)
    , m_search(new QMTextField(tr("Search"), std::nullopt, QMTextField::Autocapitalization::never, false))
    , m_users(new VaultUserListView(m_viewModel))
    , m_allMenu(new PermissionLevelMenu(m_viewModel->permission()))
    , m_button(LoadingButton::primary(tr("Share Password"), ButtonRole::cancel, [this] { share(); }))
{
    setObjectName(QStringLiteral("shareWithVaultUsers"));
    auto* emptyText = new Headline(tr("No previously shared user"));
    emptyText->setObjectName(QStringLiteral("emptyState"));
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    m_empty = topAligned(emptyText);
    m_search->setObjectName(QStringLiteral("search"));
    m_button->setObjectName(QStringLiteral("shareButton"));
    m_allMenu->setObjectName(QStringLiteral("permissionForAll"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_users);
    auto* footer = new QHBoxLayout;
    auto* footerText = new QLabel(tr("Set all users' permission to:"));
    footerText->setObjectName(QStringLiteral("permissionForAllTitle"));
    // The footer row reads in the callout size, the menu's label with it.
    for (QWidget* part : { static_cast<QWidget*>(footerText), static_cast<QWidget*>(m_allMenu) }) {
        part->setFont(fontFor(FontStyle::callout, part->font()));
    }
    footer->addWidget(footerText);
    footer->addWidget(m_allMenu);
    footer->addStretch(1);
    auto* listLayout = new QVBoxLayout(m_list);
    listLayout->addWidget(new InputFieldContainer(std::nullopt, std::nullopt, m_search));
    listLayout->addWidget(scroll, 1);
    listLayout->addSpacing(int(Spacing::small));
    listLayout->addLayout(footer);
    listLayout->addWidget(m_button, 0, Qt::AlignHCenter);

    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_list);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_viewModel->setSearchText(text); });
    connect(m_allMenu, &PermissionLevelMenu::permissionChanged, this,
        [this](VaultUser::PermissionOptions permission) { m_viewModel->setPermission(permission); });
    connect(m_viewModel.get(), &SharePasswordWithVaultUserViewModel::changed, this,
        &SharePasswordWithVaultUserView::refresh);
    refresh();
}

void SharePasswordWithVaultUserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_fetched) {
        return;
    }
    m_fetched = true;
    runDetached(m_viewModel->fetchFriends(), QMLogger::generic(), QStringLiteral("Friends list"));
}

void SharePasswordWithVaultUserView::refresh()
{
    if (m_viewModel->isLoadingFriends()) {
        m_pages->setCurrentWidget(m_loading);
    } else if (m_viewModel->recipients().isEmpty()) {
        m_pages->setCurrentWidget(m_empty);
    } else {
        m_pages->setCurrentWidget(m_list);
    }
    m_users->refresh();
    m_allMenu->setPermission(m_viewModel->permission());
    m_allMenu->setText(m_viewModel->permission().description());
    m_button->setLoading(m_viewModel->isSharingVaultObject());
    m_button->setEnabled(!m_viewModel->selectedRecipientIds().isEmpty() && !m_viewModel->isSharingVaultObject());
}

void SharePasswordWithVaultUserView::share()
{
    auto run
        = [](QPointer<SharePasswordWithVaultUserView> view, std::shared_ptr<SharePasswordWithVaultUserViewModel> held,
              std::function<void()> close) -> QCoro::Task<> {
        auto sharing = held->shareVaultObject();
        if (co_await sharing && view && close) {
            close();
        }
    };
    runDetached(run(this, m_viewModel, m_dismiss), QMLogger::generic(), QStringLiteral("Share with previous users"));
}

} // namespace quillmar
