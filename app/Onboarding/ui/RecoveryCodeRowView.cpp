#include "app/Onboarding/ui/RecoveryCodeRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/UserViewModel.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SecondaryListRowButton.h"

namespace quillmar {

namespace {

// How far the form's list rows (`ListRowView`) inset their text from the section's edges: the row's
// text and its delete button keep in line with the account rows above it.
constexpr int RowInset = 8;

} // namespace

RecoveryCodeRowView::RecoveryCodeRowView(UserViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_spinner(new ActivityIndicator())
    , m_create(new QPushButton(tr("Create Recovery Code")))
    , m_created(new QWidget())
    , m_unknown(new QLabel(tr("Unknown")))
{
    setObjectName(QStringLiteral("recoveryCodeRow"));
    m_create->setObjectName(QStringLiteral("createRecoveryCode"));
    m_unknown->setObjectName(QStringLiteral("recoveryCodeUnknown"));
    m_unknown->setForegroundRole(QPalette::PlaceholderText);
    auto* createdLayout = new QHBoxLayout(m_created);
    createdLayout->setContentsMargins(0, 0, 0, 0);
    auto* createdText = new QLabel(tr("Recovery Code Created"));
    createdText->setObjectName(QStringLiteral("recoveryCodeCreated"));
    createdLayout->addWidget(createdText);
    createdLayout->addStretch();
    auto* remove = new QPushButton();
    remove->setObjectName(QStringLiteral("deleteRecoveryCode"));
    remove->setFlat(true);
    remove->setToolTip(tr("Delete"));
    remove->setAccessibleName(tr("Delete"));
    auto* trash = new Icon(Icon::Source::system, QStringLiteral("trash"), IconSize::list, remove);
    trash->setTint(colorOf(ColorName::red));
    trash->setAttribute(Qt::WA_TransparentForMouseEvents);
    remove->setFixedSize(trash->sizeHint() + QSize(8, 8));
    createdLayout->addWidget(remove);

    auto* content = new QWidget();
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(RowInset, 0, RowInset, 0);
    contentLayout->addWidget(m_spinner, 0, Qt::AlignLeft);
    contentLayout->addWidget(secondaryListRowButton(m_create));
    contentLayout->addWidget(m_created);
    contentLayout->addWidget(m_unknown);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QMSection(tr("Recovery Code"), content));

    connect(m_create, &QPushButton::clicked, this, [this] { m_viewModel.setShowRecoveryCodeView(true); });
    connect(remove, &QPushButton::clicked, this, [this] { m_viewModel.setShowRecoveryCodeView(true); });
    connect(&m_viewModel, &UserViewModel::changed, this, &RecoveryCodeRowView::refresh);
    refresh();
}

void RecoveryCodeRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel.refreshRecoveryCodeState();
}

void RecoveryCodeRowView::refresh()
{
    const LoadingState<bool>& state = m_viewModel.recoveryCodeState();
    const bool* exists = state.value();
    const auto kind = state.kind();
    m_spinner->setVisible(kind == LoadingState<bool>::Kind::Initial || kind == LoadingState<bool>::Kind::Loading);
    m_create->parentWidget()->setVisible(exists && !*exists);
    m_created->setVisible(exists && *exists);
    m_unknown->setVisible(kind == LoadingState<bool>::Kind::Error);
}

} // namespace quillmar
