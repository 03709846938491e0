#pragma once

#include <memory>

#include <QWidget>

#include "core/PasswordScreens/ui/PasswordFormServices.h"

namespace quillmar {

class ConfirmDiscardChangesButton;
class EditPasswordViewModel;
class PasswordEditingComponentView;
class ToolbarLoadingButton;
class User;
class VaultObject;

// The screen for changing one existing item of the signed-in user: "Edit Password" over the item
// form, with Cancel and Save. Save is off for an invalid or unchanged form; while it runs the whole
// screen is off. A saved change asks to close the screen; a failure shows an error banner and the
// screen stays with the edits.
class EditPasswordView : public QWidget {
    Q_OBJECT

public:
    EditPasswordView(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
        PasswordFormServices services = {}, QWidget* parent = nullptr);

    EditPasswordViewModel& viewModel() const { return *m_model; }
    ConfirmDiscardChangesButton* cancelButton() const { return m_cancel; }
    ToolbarLoadingButton* saveButton() const { return m_save; }
    PasswordEditingComponentView* form() const { return m_form; }

Q_SIGNALS:
    void dismissRequested();

private:
    void refresh();

    EditPasswordViewModel* m_model;
    ConfirmDiscardChangesButton* m_cancel;
    ToolbarLoadingButton* m_save;
    PasswordEditingComponentView* m_form;
};

} // namespace quillmar
