#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QWidget>

#include "core/PasswordScreens/ui/PasswordFormServices.h"
#include "core/Vault/PasswordEditingComponent.h"

class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillmar {

class EditAutofillDataView;
class EditingPasswordViewModelProtocol;
class EditSecureVaultObjectFieldEditingView;
class EditVaultObjectFieldView;
class EditVaultObjectNoteView;
class EditVaultObjectOTPAuthView;
class QMTextField;
class User;
class UsernameSuggestionStrip;

// The form in which a user creates or edits one item. Every edit goes straight into the model's
// component; the form keeps nothing itself and saves nothing. The title has the focus when the form
// is first shown; Return moves on from the title to the username and from there to the password
// (in any other one-line field it is left to the screen, whose sheet saves on it).
// While the username has the focus, the usernames already used in the vault that contain the typed
// text are offered below it; taking one fills it in and moves on to the password.
class PasswordEditingComponentView : public QWidget {
    Q_OBJECT

public:
    PasswordEditingComponentView(std::shared_ptr<User> user, EditingPasswordViewModelProtocol& model,
        PasswordFormServices services, QWidget* parent = nullptr);

    const QStringList& usernames() const { return m_usernames; }
    QMTextField* titleField() const { return m_title; }
    EditVaultObjectFieldView* usernameView() const { return m_username; }
    EditSecureVaultObjectFieldEditingView* passwordView() const { return m_password; }
    EditVaultObjectOTPAuthView* otpView() const { return m_otp; }
    EditVaultObjectNoteView* noteView() const { return m_note; }
    QWidget* passkeySection() const { return m_passkeyHolder; }
    QWidget* websiteRows() const { return m_websiteHolder; }
    QWidget* androidRows() const { return m_androidHolder; }
    QWidget* autofillEditors() const { return m_autofillHolder; }
    QPushButton* addWebsiteButton() const { return m_addWebsite; }
    QToolButton* addFieldButton() const { return m_addField; }
    // The row of suggestions: it scrolls sideways, so any number of them keeps the form's width.
    UsernameSuggestionStrip* suggestionStrip() const { return m_suggestionStrip; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const std::function<void(PasswordEditingComponent&)>& edit);
    void rebuildRows();
    void rebuildPasskey();
    void rebuildWebsites();
    void rebuildAndroid();
    void rebuildAutofill();
    void refreshSuggestions();
    void takeSuggestion(const QString& username);
    static void clear(QWidget* holder);

    std::shared_ptr<User> m_user;
    EditingPasswordViewModelProtocol& m_model;
    PasswordFormServices m_services;
    QStringList m_usernames;
    QMTextField* m_title;
    EditVaultObjectFieldView* m_username;
    EditSecureVaultObjectFieldEditingView* m_password;
    QWidget* m_passkeyHolder;
    EditVaultObjectOTPAuthView* m_otp;
    QCheckBox* m_twoFactor;
    QCheckBox* m_chimeMFA;
    QWidget* m_websiteHolder;
    QPushButton* m_addWebsite;
    QWidget* m_androidHolder;
    QWidget* m_androidSection;
    EditVaultObjectNoteView* m_note;
    QWidget* m_autofillHolder;
    QToolButton* m_addField;
    UsernameSuggestionStrip* m_suggestionStrip;
    bool m_focusedOnce = false;
};

} // namespace quillmar
