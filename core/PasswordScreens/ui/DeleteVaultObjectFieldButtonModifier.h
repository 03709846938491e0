#pragma once

#include <functional>

#include <QWidget>

class QToolButton;

namespace quillmar {

// An editable row with a "minus" delete button at its trailing end: red and pressable while deleting
// is allowed, grey and inert otherwise. Each press of an enabled button runs the action once.
class DeleteVaultObjectFieldButtonModifier : public QWidget {
    Q_OBJECT

public:
    DeleteVaultObjectFieldButtonModifier(
        QWidget* row, bool isEnabled, std::function<void()> action, QWidget* parent = nullptr);

    QWidget* row() const { return m_row; }
    QToolButton* deleteButton() const { return m_button; }
    bool isDeleteEnabled() const { return m_isEnabled; }
    void setDeleteEnabled(bool enabled);

private:
    QWidget* m_row;
    QToolButton* m_button;
    std::function<void()> m_action;
    bool m_isEnabled = false;
};

} // namespace quillmar
