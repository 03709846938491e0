#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>
#include <QWidget>

#include "core/Account/AppContext.h"
#include "core/PasswordScreens/ui/PasswordFormServices.h"

namespace quillmar {

class AddPasswordViewModel;
class ConfirmDiscardChangesButton;
class PasswordEditingComponentView;
class ToolbarLoadingButton;
class User;
class VaultObject;

// The screen on which a user creates one item: "Add Password" over the item form, with Cancel and
// Save ("Save & Autofill" outside the main application). Save is off while the form names nothing;
// while it runs the whole screen is off. A saved item goes to `passwordAdded`; in the main
// application the screen then asks to close. A failure is shown as an error banner and the form
// keeps what was typed.
class AddPasswordView : public QWidget {
    Q_OBJECT

public:
    AddPasswordView(std::shared_ptr<User> user, const std::optional<QStringList>& domains, AppContext context,
        PasswordFormServices services, std::function<void(std::shared_ptr<VaultObject>)> passwordAdded,
        QWidget* parent = nullptr);

    AddPasswordViewModel& viewModel() const { return *m_model; }
    ConfirmDiscardChangesButton* cancelButton() const { return m_cancel; }
    ToolbarLoadingButton* saveButton() const { return m_save; }
    PasswordEditingComponentView* form() const { return m_form; }

    void save();

Q_SIGNALS:
    void dismissRequested();

private:
    void refresh();

    AppContext m_context;
    std::function<void(std::shared_ptr<VaultObject>)> m_passwordAdded;
    AddPasswordViewModel* m_model;
    ConfirmDiscardChangesButton* m_cancel;
    ToolbarLoadingButton* m_save;
    PasswordEditingComponentView* m_form;
};

} // namespace quillmar
