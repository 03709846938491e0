#include "tests/support/FreePort.h"

#include <mutex>

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>

namespace quillmar::test {

namespace {

// The first port of the kernel's ephemeral range (Linux's default when the file cannot be read).
quint16 ephemeralRangeStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int first = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt(&ok);
        if (ok && first > 0 && first <= 65535) {
            return quint16(first);
        }
    }
    return 32768;
}

// A loopback address without IPv6 at all counts as free: the server listens on IPv4 alone there.
bool freeOn(const QHostAddress& address, quint16 port)
{
    QTcpServer probe;
    return probe.listen(address, port) || probe.serverError() != QAbstractSocket::AddressInUseError;
}

} // namespace

quint16 freeLocalPort()
{
    static std::mutex lock;
    static QSet<quint16> handedOut;
    const std::scoped_lock held(lock);
    const quint16 first = 10000;
    const quint16 end = std::max<quint16>(ephemeralRangeStart(), first + 1000);
    for (;;) {
        const auto port = quint16(QRandomGenerator::global()->bounded(first, end));
        if (!handedOut.contains(port) && freeOn(QHostAddress::LocalHost, port)
            && freeOn(QHostAddress::LocalHostIPv6, port)) {
            handedOut.insert(port);
            return port;
        }
    }
}

} // namespace quillmar::test
