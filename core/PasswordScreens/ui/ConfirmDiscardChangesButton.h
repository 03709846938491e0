#pragma once

#include <functional>

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quillmar {

class EditingPasswordViewModelProtocol;

// The Cancel button of an item form: it closes an unchanged form at once and asks first before a
// changed one is discarded ("Discard Changes" closes, "Keep Editing" keeps the edits).
class ConfirmDiscardChangesButton : public QPushButton {
    Q_OBJECT

public:
    ConfirmDiscardChangesButton(
        EditingPasswordViewModelProtocol& viewModel, std::function<void()> dismiss, QWidget* parent = nullptr);

    // The question while it is asked; null otherwise.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    void cancel();

    EditingPasswordViewModelProtocol& m_viewModel;
    std::function<void()> m_dismiss;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace quillmar
