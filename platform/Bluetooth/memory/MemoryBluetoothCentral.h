#pragma once

#include <QByteArray>
#include <QList>

#include "platform/Bluetooth/BluetoothCentral.h"

namespace quillmar::platform {

// A central on the simulated radio: a phone that connects to this computer's peripheral managers.
// The radio scripts its requests (`MemoryBluetoothRadio::read`, `write`, `subscribe`); what it gets
// back is recorded here and signalled, from the event loop.
class MemoryBluetoothCentral : public BluetoothCentral {
    Q_OBJECT

public:
    struct Response {
        quint64 requestId = 0;
        QUuid characteristic;
        int result = 0;
        QByteArray value;
    };
    struct Notification {
        QUuid service;
        QUuid characteristic;
        QByteArray value;
    };

    explicit MemoryBluetoothCentral(QUuid identifier = QUuid::createUuid(), QObject* parent = nullptr)
        : BluetoothCentral(parent)
        , m_identifier(identifier)
    {
    }

    QUuid identifier() const override { return m_identifier; }
    int maximumUpdateValueLength() const override { return m_mtu - 3; }

    // The ATT MTU the link agreed; 185 unless scripted, what phones usually ask for.
    void setMtu(int mtu) { m_mtu = mtu; }
    // Whether the link is encrypted (the phone bonded); characteristics that require it refuse
    // the central otherwise.
    bool isEncrypted() const { return m_encrypted; }
    void setEncrypted(bool encrypted) { m_encrypted = encrypted; }
    bool isConnected() const { return m_connected; }

    const QList<Response>& responses() const { return m_responses; }
    const QList<Notification>& notifications() const { return m_notifications; }
    void clearRecords()
    {
        m_responses.clear();
        m_notifications.clear();
    }

Q_SIGNALS:
    void responded(const quillmar::platform::MemoryBluetoothCentral::Response& response);
    void notified(const quillmar::platform::MemoryBluetoothCentral::Notification& notification);

private:
    friend class MemoryBluetoothRadio;
    friend class MemoryBluetoothPeripheralManager;

    void record(const Response& response)
    {
        m_responses.append(response);
        Q_EMIT responded(response);
    }
    void record(const Notification& notification)
    {
        m_notifications.append(notification);
        Q_EMIT notified(notification);
    }

    QUuid m_identifier;
    int m_mtu = 185;
    bool m_encrypted = true;
    bool m_connected = false;
    QList<Response> m_responses;
    QList<Notification> m_notifications;
};

} // namespace quillmar::platform
