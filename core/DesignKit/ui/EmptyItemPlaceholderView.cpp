#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"

#include "core/DesignKit/ui/AddItemButton.h"

namespace quillmar {

EmptyItemPlaceholderView::EmptyItemPlaceholderView(
    const QString& text, const QString& buttonTitle, std::function<void()> action, QWidget* parent)
    : EmptyItemPlaceholderView(text, new AddItemButton(buttonTitle, std::move(action)), parent)
{
}

EmptyItemPlaceholderView::EmptyItemPlaceholderView(const QString& text, AddItemButton* button, QWidget* parent)
    : PlaceholderView(text, button, parent)
    , m_addButton(button)
{
}

} // namespace quillmar
