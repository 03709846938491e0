#include "app/Onboarding/ui/ManageAccountsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/InitialIcon.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SecondaryListRowButton.h"

namespace quillmar {

namespace {

QPushButton* accountRow(const User& user, int index)
{
    auto* row = new QPushButton();
    row->setObjectName(QStringLiteral("accountRow"));
    // The button has no text of its own: a screen reader reads the name and address it shows.
    row->setAccessibleName(user.name() + QStringLiteral(", ") + user.email());
    row->setFlat(true);
    row->setMinimumHeight(52);
    auto* title = new QWidget;
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    auto* name = new QLabel(user.name());
    name->setObjectName(QStringLiteral("accountName"));
    name->setTextFormat(Qt::PlainText);
    QFont semibold = name->font();
    semibold.setWeight(QFont::DemiBold);
    name->setFont(semibold);
    auto* email = new Footnote(user.email());
    email->setObjectName(QStringLiteral("accountEmail"));
    texts->addWidget(name);
    texts->addWidget(email);
    titleLayout->addLayout(texts);
    titleLayout->addStretch();
    if (user.groupShareRequest()) {
        auto* waiting = new Icon(Icon::Source::system, QStringLiteral("person.3.sequence.fill"), IconSize::list);
        waiting->setObjectName(QStringLiteral("groupShareRequest"));
        titleLayout->addWidget(waiting);
    }
    // The account's initials keep their own colours; the label lines the names up.
    auto* label = new CenteringLabel(new InitialIcon(user.name(), index), title);
    label->followFocusOf(row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(label);
    for (QWidget* child : row->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return row;
}

} // namespace

ManageAccountsView::ManageAccountsView(
    std::shared_ptr<UserStore> userStore, OnboardingNavigationViewModel& navigation, QWidget* parent)
    : QWidget(parent)
    , m_userStore(std::move(userStore))
    , m_navigation(navigation)
    , m_accounts(new QWidget())
    , m_rows(new QVBoxLayout(m_accounts))
{
    setObjectName(QStringLiteral("manageAccounts"));
    setWindowTitle(tr("Manage Accounts"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* form = new QMForm();
    form->addSection(new QMSection(m_accounts, nullptr, nullptr));
    auto* add = new QPushButton(tr("Add Account"));
    add->setObjectName(QStringLiteral("addAccount"));
    connect(add, &QPushButton::clicked, this,
        [this] { m_navigation.push(OnboardingNavigationViewModel::Destination::AddAccount {}); });
    form->addSection(new QMSection(secondaryListRowButton(add), nullptr, nullptr));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // A host without a store (a screen test's bare services) gets the list without accounts.
    if (m_userStore) {
        connect(m_userStore.get(), &UserStore::usersChanged, this, &ManageAccountsView::rebuild);
    }
    rebuild();
}

void ManageAccountsView::rebuild()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_userConnections)) {
        disconnect(connection);
    }
    m_userConnections.clear();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const QList<std::shared_ptr<User>> users = m_userStore ? m_userStore->users() : QList<std::shared_ptr<User>> {};
    for (int i = 0; i < int(users.size()); ++i) {
        const std::shared_ptr<User>& user = users.at(i);
        QPushButton* row = accountRow(*user, i);
        // Opening a pane leaves the active account as it is.
        connect(row, &QPushButton::clicked, this,
            [this, user] { m_navigation.pushValue(QVariant::fromValue(AccountPanePage { user })); });
        m_rows->addWidget(row);
        m_userConnections.append(connect(
            user.get(), &User::groupShareRequestChanged, this, &ManageAccountsView::rebuild, Qt::QueuedConnection));
    }
    m_accounts->setVisible(!users.isEmpty());
}

} // namespace quillmar
