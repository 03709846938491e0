#include "app/Settings/ui/TwoFactorPINRowView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/TwoFactorPINRowViewModel.h"
#include "core/DesignKit/ui/ListRowView.h"

namespace quillmar {

TwoFactorPINRowView::TwoFactorPINRowView(
    TwoFactorPINRowViewModel* viewModel, std::function<void(bool isEnabled)> open, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_open(std::move(open))
    , m_link(new QPushButton(this))
{
    setObjectName(QStringLiteral("twoFactorPINRow"));
    m_viewModel->setParent(this);
    m_link->setObjectName(QStringLiteral("twoFactorPINLink"));
    m_link->setFlat(true);
    m_link->setMinimumHeight(36);
    auto* linkLayout = new QVBoxLayout(m_link);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_link);
    connect(m_link, &QPushButton::clicked, this, [this] {
        const bool* isSet = m_viewModel->pinState().value();
        if (isSet && m_open) {
            m_open(*isSet);
        }
    });
    connect(m_viewModel, &TwoFactorPINRowViewModel::pinStateChanged, this, &TwoFactorPINRowView::refresh);
    refresh();
}

QString TwoFactorPINRowView::detail() const
{
    return m_detail;
}

bool TwoFactorPINRowView::isLink() const
{
    return m_viewModel->pinState().value() != nullptr;
}

void TwoFactorPINRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel->loadPINState();
}

void TwoFactorPINRowView::refresh()
{
    const LoadingState<bool>& state = m_viewModel->pinState();
    if (const bool* isSet = state.value()) {
        m_detail = *isSet ? tr("Enabled") : tr("Not Set");
    } else if (state.kind() == LoadingState<bool>::Kind::Error) {
        m_detail = tr("Unknown");
    } else {
        m_detail = tr("Loading...");
    }
    // The new row is in place and shown before the old one goes, so no frame draws the row empty and
    // the window's layout takes it at once rather than on a later turn of the event loop.
    QWidget* old = m_row;
    m_row = new ListRowView(tr("Two Factor PIN"), m_detail);
    // Only a known state leads anywhere. Until then the row is a plain one, drawn like any other rather
    // than as a disabled button, and the keyboard passes it by.
    const bool link = isLink();
    if (link) {
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_link->layout()->addWidget(m_row);
    } else {
        m_row->setMinimumHeight(m_link->minimumHeight());
        layout()->addWidget(m_row);
    }
    m_link->setEnabled(link);
    m_link->setVisible(link);
    m_row->show();
    delete old;
}

} // namespace quillmar
