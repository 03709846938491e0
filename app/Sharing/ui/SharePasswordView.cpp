#include "app/Sharing/ui/SharePasswordView.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Sharing/SharePasswordWithEmailViewModel.h"
#include "app/Sharing/SharePasswordWithGroupViewModel.h"
#include "app/Sharing/SharePasswordWithVaultUserViewModel.h"
#include "app/Sharing/ui/SharePasswordWithEmailView.h"
#include "app/Sharing/ui/SharePasswordWithGroupView.h"
#include "app/Sharing/ui/SharePasswordWithVaultUserView.h"
#include "core/Account/User.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

SharePasswordView::SharePasswordView(
    std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, SharingServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
    , m_services(std::move(services))
    , m_segments(new QButtonGroup(this))
    // The sheet's content, laid on the application's background below.
    , m_layout(new QVBoxLayout(new QWidget))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BackgroundView(m_layout->parentWidget(), false, this));
    setObjectName(QStringLiteral("sharePassword"));
    setAccessibleName(tr("Share Password"));
    setWindowTitle(tr("Share Password"));
    setMinimumSize(int(Sizing::minSheetWidth), int(Sizing::minSheetHeight));

    auto* toolbar = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* title = new QLabel(tr("Share Password"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    toolbar->addWidget(cancel);
    toolbar->addStretch(1);
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    toolbar->addSpacing(cancel->sizeHint().width());
    m_layout->addLayout(toolbar);

    auto* heading = new QLabel(tr("Share password of ") + m_vaultObject->title());
    heading->setObjectName(QStringLiteral("shareHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignHCenter);
    m_layout->addSpacing(int(Spacing::standard));
    m_layout->addWidget(heading);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addStretch(1);
    for (const Method method : allCases<Method>()) {
        auto* segment = new QPushButton(methodTitle(method));
        segment->setObjectName(QStringLiteral("segment") + QString::number(int(method)));
        segment->setCheckable(true);
        segment->setStyleSheet(ButtonStyleSheet::segment());
        m_segments->addButton(segment, int(method));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    m_layout->addLayout(segments);

    connect(cancel, &QPushButton::clicked, this, &SharePasswordView::dismiss);
    connect(m_segments, &QButtonGroup::idClicked, this, [this](int id) { setSelectedMethod(Method(id)); });
    m_segments->button(int(Method::email))->setChecked(true);
    setSelectedMethod(Method::email);
}

QString SharePasswordView::methodTitle(Method method)
{
    return rawValue(method).toString();
}

void SharePasswordView::setSelectedMethod(Method method)
{
    // Every visit starts afresh: the page and its model are built anew, the old ones dropped (a share
    // the old one started keeps its model alive until it ends).
    if (m_page && method == m_selectedMethod) {
        return;
    }
    m_selectedMethod = method;
    m_segments->button(int(method))->setChecked(true);
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    const QPointer<SharePasswordView> self(this);
    auto close = [self] {
        if (self) {
            self->dismiss();
        }
    };
    switch (method) {
    case Method::email:
        m_page = new SharePasswordWithEmailView(
            std::make_shared<SharePasswordWithEmailViewModel>(m_user, m_vaultObject, m_services), false, close);
        break;
    case Method::users:
        m_page = new SharePasswordWithVaultUserView(
            std::make_shared<SharePasswordWithVaultUserViewModel>(m_user, m_vaultObject, m_services), close);
        break;
    case Method::group:
        m_page = new SharePasswordWithGroupView(
            std::make_shared<SharePasswordWithGroupViewModel>(m_user, m_vaultObject, m_services), close);
        break;
    }
    m_layout->addWidget(m_page, 1);
    // Return belongs to the page's fields (the e-mail field shares); no button of the sheet is the
    // dialog's default, or Return would also press it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void SharePasswordView::dismiss()
{
    Q_EMIT dismissRequested();
    if (auto* sheet = qobject_cast<QDialog*>(window())) {
        sheet->close();
    }
}

} // namespace quillmar
