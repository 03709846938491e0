#pragma once

#include <QDialog>

namespace quillmar {

class LoadingButton;

// Asks before an item is deleted or its share removed: the title, the message, a destructive button
// with the same title and "Cancel". While the removal runs the destructive button shows progress,
// further presses do nothing and the dialog cannot be dismissed.
class ItemDetailRemoveConfirmation : public QDialog {
    Q_OBJECT

public:
    ItemDetailRemoveConfirmation(const QString& title, const QString& message, QWidget* parent = nullptr);

    LoadingButton* confirmButton() const { return m_confirm; }
    void setRemoving(bool removing);
    bool isRemoving() const { return m_removing; }

    void reject() override;

Q_SIGNALS:
    void removeRequested();

private:
    LoadingButton* m_confirm;
    QWidget* m_cancel;
    bool m_removing = false;
};

} // namespace quillmar
