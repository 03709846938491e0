#include "platform/Bluetooth/linux/HciRssiReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>

#include "platform/Bluetooth/BluetoothError.h"

namespace quillmar::platform {

namespace {

// The kernel's Bluetooth socket interface (no library header is needed for these few values).
constexpr int AfBluetooth = 31;
constexpr int BtProtoHci = 1;
constexpr int SolHci = 0;
constexpr int HciFilterOption = 2;
constexpr unsigned long HciGetConnList = _IOR('H', 212, int);
constexpr quint8 CommandPacket = 0x01;
constexpr quint8 EventPacket = 0x04;
constexpr quint8 CommandComplete = 0x0E;
constexpr quint8 CommandStatus = 0x0F;
constexpr quint8 LeLink = 0x80;
constexpr int ConnectionEntrySize = 16;
constexpr int MaxConnections = 20;

struct SockaddrHci {
    unsigned short family;
    unsigned short device;
    unsigned short channel;
};

struct HciFilter {
    quint32 typeMask;
    quint32 eventMask[2];
    quint16 opcode;
};

quint16 little16(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

BluetoothError failure(const QString& what)
{
    return BluetoothError(
        BluetoothError::Kind::failed, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

namespace hci {

QByteArray readRssiCommand(quint16 handle)
{
    const char packet[] = { char(CommandPacket), char(ReadRssiOpcode & 0xFF), char(ReadRssiOpcode >> 8), char(2),
        char(handle & 0xFF), char(handle >> 8) };
    return QByteArray(packet, sizeof packet);
}

std::optional<quint16> leConnectionHandle(QByteArrayView connectionList, const QString& address)
{
    const QByteArray wanted = QByteArray::fromHex(address.toLatin1().replace(':', QByteArray()));
    if (connectionList.size() < 4 || wanted.size() != 6) {
        return std::nullopt;
    }
    // The address travels least significant byte first.
    QByteArray reversed = wanted;
    std::reverse(reversed.begin(), reversed.end());
    const int count = little16(connectionList, 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 4 + qsizetype(i) * ConnectionEntrySize;
        if (at + ConnectionEntrySize > connectionList.size()) {
            break;
        }
        if (connectionList.sliced(at + 2, 6) == reversed && quint8(connectionList[at + 8]) == LeLink) {
            return little16(connectionList, at);
        }
    }
    return std::nullopt;
}

std::optional<int> rssiFromEvent(QByteArrayView packet, quint16 handle)
{
    if (packet.size() < 3 || quint8(packet[0]) != EventPacket) {
        return std::nullopt;
    }
    const quint8 event = quint8(packet[1]);
    if (event == CommandStatus && packet.size() >= 7 && little16(packet, 5) == ReadRssiOpcode && packet[3] != 0) {
        throw BluetoothError(BluetoothError::Kind::failed,
            QStringLiteral("Read RSSI refused with status 0x%1").arg(quint8(packet[3]), 2, 16, QChar(u'0')));
    }
    if (event != CommandComplete || packet.size() < 10 || little16(packet, 4) != ReadRssiOpcode
        || little16(packet, 7) != handle) {
        return std::nullopt;
    }
    if (packet[6] != 0) {
        throw BluetoothError(BluetoothError::Kind::failed,
            QStringLiteral("Read RSSI failed with status 0x%1").arg(quint8(packet[6]), 2, 16, QChar(u'0')));
    }
    return int(qint8(packet[9]));
}

} // namespace hci

int readRssiOverHci(const QString& adapterPath, const QString& address)
{
    bool ok = false;
    const int index = adapterPath.mid(adapterPath.lastIndexOf(u"hci") + 3).toInt(&ok);
    if (!ok) {
        throw BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("No adapter index in ") + adapterPath);
    }
    const Descriptor hciSocket(::socket(AfBluetooth, SOCK_RAW | SOCK_CLOEXEC, BtProtoHci));
    if (hciSocket.get() < 0) {
        throw failure(QStringLiteral("HCI socket"));
    }
    const SockaddrHci bound { AfBluetooth, quint16(index), 0 };
    if (::bind(hciSocket.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) < 0) {
        throw failure(QStringLiteral("HCI bind"));
    }
    QByteArray list(4 + MaxConnections * ConnectionEntrySize, '\0');
    list[0] = char(index & 0xFF);
    list[1] = char(index >> 8);
    list[2] = char(MaxConnections);
    if (::ioctl(hciSocket.get(), HciGetConnList, list.data()) < 0) {
        throw failure(QStringLiteral("HCI connection list"));
    }
    const std::optional<quint16> handle = hci::leConnectionHandle(list, address);
    if (!handle) {
        throw BluetoothError(BluetoothError::Kind::notConnected, QStringLiteral("No LE link to the device"));
    }
    const HciFilter filter { 1u << EventPacket, { (1u << CommandComplete) | (1u << CommandStatus), 0 },
        hci::ReadRssiOpcode };
    if (::setsockopt(hciSocket.get(), SolHci, HciFilterOption, &filter, sizeof filter) < 0) {
        throw failure(QStringLiteral("HCI filter"));
    }
    const QByteArray command = hci::readRssiCommand(*handle);
    if (::write(hciSocket.get(), command.constData(), size_t(command.size())) != command.size()) {
        throw failure(QStringLiteral("HCI write"));
    }
    const QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired()) {
        pollfd waiting { hciSocket.get(), POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[260];
        const ssize_t length = ::read(hciSocket.get(), buffer, sizeof buffer);
        if (length < 0) {
            throw failure(QStringLiteral("HCI read"));
        }
        if (const std::optional<int> rssi = hci::rssiFromEvent(QByteArrayView(buffer, length), *handle)) {
            return *rssi;
        }
    }
    throw BluetoothError(BluetoothError::Kind::timedOut, QStringLiteral("No answer to Read RSSI"));
}

} // namespace quillmar::platform
