#include "app/KeysScreens/ui/LockControlToggle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/KeysScreens/LockControlToggleViewModel.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/IconSize.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/SwitchToggle.h"

namespace quillmar {

LockControlToggle::LockControlToggle(std::shared_ptr<User> user, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_viewModel(new LockControlToggleViewModel(std::move(services), this))
    , m_symbol(new QLabel(this))
    , m_toggle(new SwitchToggle(colorOf(ColorName::qmPrimaryColor), this))
{
    setObjectName(QStringLiteral("lockControlToggle"));
    m_toggle->setObjectName(QStringLiteral("enableAllKeys"));
    m_toggle->setAccessibleName(QStringLiteral("Enable All Keys"));
    m_symbol->setObjectName(QStringLiteral("enableAllKeysSymbol"));
    const int side = rawValue(IconSize::sidebar);
    m_symbol->setFixedSize(side, side);
    // The symbol and the title at the leading edge, the switch at the trailing one.
    auto* title = new QLabel(QStringLiteral("Enable All Keys"), this);
    title->setObjectName(QStringLiteral("rowTitle"));
    title->setBuddy(m_toggle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_symbol);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(m_toggle);
    connect(m_toggle, &QCheckBox::clicked, m_viewModel, &LockControlToggleViewModel::setIsKeyEnabled);
    connect(m_viewModel, &LockControlToggleViewModel::isKeyEnabledChanged, this, &LockControlToggle::refresh);
    connect(m_viewModel, &LockControlToggleViewModel::changed, this, &LockControlToggle::refresh);
    refresh();
}

void LockControlToggle::refresh()
{
    const bool enabled = m_viewModel->isKeyEnabled();
    m_toggle->setChecked(enabled);
    m_symbolName = enabled ? QStringLiteral("key.radiowaves.forward") : QStringLiteral("key.radiowaves.forward.slash");
    const int side = rawValue(IconSize::sidebar);
    m_symbol->setPixmap(
        IconRegistry::symbol(m_symbolName, QSize(side, side), colorOf(ColorName::primary), devicePixelRatioF()));
}

} // namespace quillmar
