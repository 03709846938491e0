#pragma once

#include <QHostAddress>
#include <QString>

namespace quillmar::platform {

// The four addresses and ports of one TCP connection as our end sees it: `local` is our listening
// end, `peer` the client's end. Log lines name a connection by this 4-tuple and nothing else.
struct SocketEndpoints {
    QHostAddress localAddress;
    quint16 localPort = 0;
    QHostAddress peerAddress;
    quint16 peerPort = 0;

    // "[::1]:35727 <- [::1]:53124"
    QString text() const
    {
        return QStringLiteral("%1 <- %2")
            .arg(endpointText(localAddress, localPort), endpointText(peerAddress, peerPort));
    }

    static QString endpointText(const QHostAddress& address, quint16 port)
    {
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            return QStringLiteral("[%1]:%2").arg(address.toString()).arg(port);
        }
        return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
    }

    friend bool operator==(const SocketEndpoints&, const SocketEndpoints&) = default;
};

} // namespace quillmar::platform
