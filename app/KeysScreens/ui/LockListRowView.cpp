#include "app/KeysScreens/ui/LockListRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/KeysScreens/LockListViewModel.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/IconSize.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

LockListRowView::LockListRowView(
    std::shared_ptr<Lock> lock, std::shared_ptr<User> user, LockListViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_lock(std::move(lock))
    , m_user(std::move(user))
    , m_viewModel(viewModel)
    , m_icon(new QLabel(this))
    , m_name(new QLabel(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("lockListRow"));
    m_icon->setObjectName(QStringLiteral("lockRowIcon"));
    m_name->setObjectName(QStringLiteral("lockRowName"));
    m_status->setObjectName(QStringLiteral("lockRowStatus"));
    m_name->setTextFormat(Qt::PlainText);
    m_status->setTextFormat(Qt::PlainText);
    const int side = rawValue(IconSize::list);
    m_icon->setFixedSize(side, side);
    m_name->setFont(fontFor(FontStyle::semibold, font()));
    m_status->setFont(fontFor(FontStyle::subheadline, font()));
    KeysScreensWidgets::setTextColor(m_name, colorOf(ColorName::primary));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(m_name);
    text->addWidget(m_status);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(Spacing::standard));
    layout->addWidget(m_icon);
    layout->addLayout(text, 1);
    KeyChanges::onLockChanged(*m_lock, this, [this] { refresh(); });
    refresh();
}

void LockListRowView::refresh()
{
    m_shown = KeyLabelRules::lockRow(KeyLabelRules::LockFacts::of(*m_lock), m_viewModel.keysDisabled());
    m_name->setText(m_shown.title);
    m_status->setText(m_shown.status);
    KeysScreensWidgets::setTextColor(m_status, colorOf(m_shown.statusColor));
    const int side = rawValue(IconSize::list);
    m_icon->setPixmap(
        IconRegistry::symbol(m_shown.symbol, QSize(side, side), colorOf(m_shown.iconTint), devicePixelRatioF()));
    setAccessibleName(m_shown.title);
    setAccessibleDescription(m_shown.status);
}

} // namespace quillmar
