#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "core/Foundation/LoadingState.h"
#include "core/PasswordScreens/EditingPasswordViewModelProtocol.h"

namespace quillmar {

class AppContext;
class NetworkingClient;
class User;
class VaultObject;

// Behind the add-item screen: the form of one new item and the progress of saving it. A save checks
// the form, builds the item, has the user's vault session create it on the web service, fetches it
// back and reports the creation. Main thread only.
class AddPasswordViewModel : public EditingPasswordViewModelProtocol {
    Q_OBJECT

public:
    using Objects = QList<std::shared_ptr<VaultObject>>;
    using State = LoadingState<Objects>;

    // `eventClient` sends the event reports; none sends none.
    AddPasswordViewModel(std::shared_ptr<User> user, const std::optional<QStringList>& domains,
        std::shared_ptr<NetworkingClient> eventClient, QObject* parent = nullptr);

    const PasswordEditingComponent& component() const override { return m_component; }
    void setComponent(const PasswordEditingComponent& component) override;
    const PasswordEditingComponent& initialComponent() const override { return m_initialComponent; }
    const State& state() const { return m_state; }
    const std::shared_ptr<User>& user() const { return m_user; }

    // Creates the item and returns it as the vault now holds it. An invalid form throws
    // `EditingPasswordError::validationError` and changes nothing. A failed create is logged, ends in
    // `error` with that error and is thrown; a later save sends the form under the same item id, so
    // an item the service did create is not made twice. A created item whose fetch failed counts as
    // saved: the result is the item as built. A call while a save runs returns no items at once.
    QCoro::Task<Objects> save(const AppContext& context);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state);
    std::shared_ptr<VaultObject> buildItem(const AppContext& context);

    std::shared_ptr<User> m_user;
    std::shared_ptr<NetworkingClient> m_eventClient;
    PasswordEditingComponent m_component;
    PasswordEditingComponent m_initialComponent;
    State m_state;
    // The item of a failed attempt, whose id and key a new attempt reuses.
    std::shared_ptr<VaultObject> m_attempted;
};

} // namespace quillmar
