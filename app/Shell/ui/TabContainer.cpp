#include "app/Shell/ui/TabContainer.h"

#include <QVBoxLayout>

#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

TabContainer::TabContainer(QWidget* root, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabContainer"));
    m_stack = new NavigationStack(root, NavigationStack::Mode::window, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    setFocusProxy(m_stack);
}

} // namespace quillmar
