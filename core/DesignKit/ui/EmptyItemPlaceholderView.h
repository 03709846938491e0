#pragma once

#include <functional>

#include "core/DesignKit/ui/PlaceholderView.h"

namespace quillmar {

class AddItemButton;

// The placeholder of an empty list: the message over an add button that runs the action.
class EmptyItemPlaceholderView : public PlaceholderView {
    Q_OBJECT

public:
    EmptyItemPlaceholderView(
        const QString& text, const QString& buttonTitle, std::function<void()> action, QWidget* parent = nullptr);

    AddItemButton* addButton() const { return m_addButton; }

private:
    EmptyItemPlaceholderView(const QString& text, AddItemButton* button, QWidget* parent);

    AddItemButton* m_addButton;
};

} // namespace quillmar
