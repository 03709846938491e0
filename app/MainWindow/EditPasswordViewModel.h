#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/PasswordScreens/EditingPasswordViewModelProtocol.h"

namespace quillmar {

class NetworkingClient;
class User;
class VaultObject;

// Behind the edit screen of one item: the form as edited beside the form as opened, and the upload of
// the change. The form goes onto a copy of the item; the item the window shows takes the change only
// once the vault accepted it, so a failed or abandoned edit leaves it as it was. Main thread only.
class EditPasswordViewModel : public EditingPasswordViewModelProtocol {
    Q_OBJECT

public:
    // `eventClient` sends the event report; none sends none.
    EditPasswordViewModel(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
        std::shared_ptr<NetworkingClient> eventClient, QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }
    const PasswordEditingComponent& component() const override { return m_component; }
    void setComponent(const PasswordEditingComponent& component) override;
    const PasswordEditingComponent& initialComponent() const override { return m_initialComponent; }
    bool isLoading() const { return m_isLoading; }
    // An invalid or unchanged form cannot be saved.
    bool isSaveDisabled() const;

    // The Save button: for a valid form, saves and then runs `completion`; a failure other than an
    // invalid form is shown as an error banner and the screen stays.
    void save(std::function<void()> completion);
    // Uploads the change. An invalid form throws `EditingPasswordError::validationError`; an
    // unchanged one, or a call while an upload runs, sends nothing. A failed upload is logged and
    // thrown; the form keeps the change for another try.
    QCoro::Task<> saveChanges();

Q_SIGNALS:
    void isLoadingChanged(bool loading);

private:
    void setLoading(bool loading);

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
    std::shared_ptr<NetworkingClient> m_eventClient;
    PasswordEditingComponent m_component;
    PasswordEditingComponent m_initialComponent;
    bool m_isLoading = false;
};

} // namespace quillmar
