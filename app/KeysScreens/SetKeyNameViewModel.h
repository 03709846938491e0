#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class Key;
class NetworkingClient;
class User;
class UserStore;

// The rename sheet's state: the name being typed (the key's own at first) and the account password
// that proves the change. A rename logs in afresh, sends the new name exactly as typed, and only then
// renames the key here and saves the users. The password is used for that one login.
class SetKeyNameViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool invalidPassword READ invalidPassword NOTIFY invalidPasswordChanged)

public:
    SetKeyNameViewModel(std::shared_ptr<User> user, std::shared_ptr<Key> key,
        std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore,
        QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    bool isLoading() const { return m_isLoading; }
    // Set once the service refused the password; stays set for the sheet's life.
    bool invalidPassword() const { return m_invalidPassword; }
    const std::shared_ptr<Key>& key() const { return m_key; }
    const std::shared_ptr<User>& user() const { return m_user; }

    // True once the new name is stored, false for a wrong password; any other failure is thrown and
    // changes nothing.
    QCoro::Task<bool> setKeyName();

Q_SIGNALS:
    void nameChanged();
    void passwordChanged();
    void isLoadingChanged();
    void invalidPasswordChanged();

private:
    void setLoading(bool loading);

    QString m_name;
    QString m_password;
    bool m_isLoading = false;
    bool m_invalidPassword = false;
    std::shared_ptr<Key> m_key;
    std::shared_ptr<User> m_user;
    std::shared_ptr<NetworkingClient> m_networkClient;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
