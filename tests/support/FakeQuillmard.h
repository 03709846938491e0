#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "platform/SystemKeychain/QMKeychainServiceWire.h"

namespace quillmar::test {

// A keychain daemon of the test's own on a bus: it answers the two reads the application makes with
// what the test set, per service, and records every call ("method service account"). It can stay
// silent (a call is never answered) and can leave the bus.
class FakeQuillmard : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillmar.QMKeychainServiceProtocol")

public:
    struct Secret {
        int status = 0;
        QString text;
    };
    struct Search {
        int status = 0;
        QList<QVariantMap> items;
    };

    // Takes the daemon's name on its own connection to `address`; false when it cannot.
    bool publish(const QString& address)
    {
        qDBusRegisterMetaType<QList<QVariantMap>>();
        m_bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-quillmard"));
        using namespace platform::QMKeychainServiceWire;
        return m_bus.isConnected()
            && m_bus.registerObject(ObjectPath.toString(), Interface.toString(), this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(ServiceName.toString());
    }
    // Closes its connection, as a daemon that ends.
    void leave()
    {
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-quillmard"));
    }

    QHash<QString, Secret> secrets;
    QHash<QString, Search> searches;
    QStringList calls;
    bool silent = false;

    static QVariantMap item(const QString& account, const QVariant& password)
    {
        using namespace platform::QMKeychainServiceWire;
        return { { Account.toString(), account }, { Password.toString(), password } };
    }

public Q_SLOTS:
    int retrieveSecret(const QString& service, const QString& account, QString& password)
    {
        calls.append(QStringLiteral("retrieveSecret %1 %2").arg(service, account));
        if (silent) {
            setDelayedReply(true);
            return 0;
        }
        const Secret secret = secrets.value(service, { platform::QMKeychainServiceWire::LookupFailed, {} });
        password = secret.text;
        return secret.status;
    }

    int searchAllSecretData(const QString& service, QList<QVariantMap>& items)
    {
        calls.append(QStringLiteral("searchAllSecretData %1").arg(service));
        if (silent) {
            setDelayedReply(true);
            return 0;
        }
        const Search search = searches.value(service, { platform::QMKeychainServiceWire::SearchFailed, {} });
        items = search.items;
        return search.status;
    }

private:
    QDBusConnection m_bus { QString() };
};

} // namespace quillmar::test
