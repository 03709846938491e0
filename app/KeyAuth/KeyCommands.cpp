#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "base/QMLogger.h"

namespace quillmar {

namespace {

template <class... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Compilers without deduction for aggregates (clang before 17) need the guide.
template <class... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

QString idList(const QList<KeyLockId>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const KeyLockId& id : ids) {
        texts.append(id.id());
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

void writeKeyLockIds(ByteStreamEncoder& encoder, const QList<KeyLockId>& ids)
{
    for (const KeyLockId& id : ids) {
        encoder.writeKeyLockId(id);
    }
}

KeyCommandCodingError unknownCommand(const QString& family, quint8 byte)
{
    return { KeyCommandCodingErrorKind::typeMismatch, family,
        QStringLiteral("Unknown command ") + QString::number(byte) };
}

} // namespace

void CentralCommand::encode(ByteStreamEncoder& encoder) const
{
    std::visit(Overloaded {
                   [&](const KeyUpdateSalt& c) {
                       encoder.writeByte(0x01);
                       encoder.writeKeyLockId(c.keyLockId);
                       encoder.writeBytes(c.salt.rawValue());
                   },
                   [&](const VerifyStatus& c) {
                       encoder.writeByte(0x02);
                       encoder.writeBool(c.success);
                       encoder.writeKeyLockId(c.keyLockId);
                   },
                   [&](const LockName& c) {
                       if (!c.name.isValidUtf16()) {
                           throw KeyCommandCodingError(KeyCommandCodingErrorKind::invalidValue,
                               QStringLiteral("String"), QStringLiteral("Lock name should be utf8."));
                       }
                       encoder.writeByte(0x03);
                       encoder.writeBytes(c.name.toUtf8());
                   },
                   [&](const RetryAuthentication& c) {
                       encoder.writeByte(0x04);
                       writeKeyLockIds(encoder, c.keyLockIds);
                   },
                   [&](const AuthRequest& c) {
                       encoder.writeByte(0x05);
                       encoder.writeKeyLockId(c.request.keyLockId());
                       encoder.writeText(c.request.requestID());
                       encoder.writeText(c.request.websiteUrl());
                       encoder.writeText(c.request.encryptedChallengeValue());
                   },
               },
        m_value);
}

CentralCommand CentralCommand::decode(ByteStreamDecoder& decoder)
{
    switch (const quint8 byte = decoder.readByte()) {
    case 0x01: {
        KeyLockId id = decoder.readKeyLockId();
        return CentralCommand(KeyUpdateSalt { Encrypted<Salt>(decoder.remainingBytes()), std::move(id) });
    }
    case 0x02: {
        const bool success = decoder.readBool();
        return CentralCommand(VerifyStatus { success, decoder.readKeyLockId() });
    }
    case 0x03:
        return CentralCommand(LockName { QString::fromUtf8(decoder.remainingBytes()) });
    case 0x04:
        return CentralCommand(RetryAuthentication { decoder.readKeyLockIds() });
    case 0x05: {
        KeyLockId id = decoder.readKeyLockId();
        QString requestID = decoder.readText();
        QString websiteUrl = decoder.readText();
        QString challenge = decoder.readText();
        return CentralCommand(AuthRequest {
            AuthRequestPayload(std::move(requestID), std::move(id), std::move(websiteUrl), std::move(challenge)) });
    }
    default:
        throw unknownCommand(QStringLiteral("CentralCommand"), byte);
    }
}

QString CentralCommand::description() const
{
    return std::visit(
        Overloaded {
            [](const KeyUpdateSalt& c) -> QString { return QStringLiteral("Salt for ") + c.keyLockId.id(); },
            [](const VerifyStatus& c) -> QString {
                return QStringLiteral("Verify Status: ")
                    + (c.success ? QStringLiteral("Success") : QStringLiteral("failure")) + QStringLiteral(" for ")
                    + c.keyLockId.id() + u' ';
            },
            [](const LockName&) -> QString { return QStringLiteral("Lock Name"); },
            [](const RetryAuthentication& c) -> QString {
                return QStringLiteral("Retry Authentication ") + idList(c.keyLockIds);
            },
            [](const AuthRequest& c) -> QString {
                return QStringLiteral("Auth request ") + c.request.requestID() + u' ' + c.request.websiteUrl();
            },
        },
        m_value);
}

std::optional<PeripheralCommand> PeripheralCommand::encryptedKeyStatus(
    const KeyStatusData& status, const KeyLockId& keyLockId, const EncryptionKey& encryptionKey)
{
    std::optional<QByteArray> sealed = status.encrypted(encryptionKey);
    if (!sealed) {
        return std::nullopt;
    }
    return PeripheralCommand(NotifyKeyStatus { std::move(*sealed), keyLockId });
}

void PeripheralCommand::encode(ByteStreamEncoder& encoder) const
{
    std::visit(Overloaded {
                   [&](const RequestSalt& c) {
                       encoder.writeByte(0x01);
                       writeKeyLockIds(encoder, c.keyLockIds);
                   },
                   [&](const NotifyKeyStatus& c) {
                       encoder.writeByte(0x02);
                       encoder.writeKeyLockId(c.keyLockId);
                       encoder.writeBytes(c.data);
                   },
                   [&](const NotifyOTP& c) {
                       encoder.writeByte(0x04);
                       encoder.writeText(c.requestId);
                       encoder.writeBool(c.response);
                       encoder.writeText(c.challenge);
                   },
                   [&](const Ack&) { encoder.writeByte(0x03); },
               },
        m_value);
}

PeripheralCommand PeripheralCommand::decode(ByteStreamDecoder& decoder)
{
    switch (const quint8 byte = decoder.readByte()) {
    case 0x01:
        return PeripheralCommand(RequestSalt { decoder.readKeyLockIds() });
    case 0x02: {
        KeyLockId id = decoder.readKeyLockId();
        return PeripheralCommand(NotifyKeyStatus { decoder.remainingBytes(), std::move(id) });
    }
    case 0x03:
        return PeripheralCommand(Ack {});
    case 0x04: {
        QString requestId = decoder.readText();
        const bool response = decoder.readBool();
        return PeripheralCommand(NotifyOTP { std::move(requestId), response, decoder.readText() });
    }
    default:
        throw unknownCommand(QStringLiteral("PeripheralCommand"), byte);
    }
}

QString PeripheralCommand::description() const
{
    return std::visit(
        Overloaded {
            [](const RequestSalt& c) -> QString { return QStringLiteral("Request salt for ") + idList(c.keyLockIds); },
            [](const NotifyKeyStatus& c) -> QString {
                return QStringLiteral("Notify key status for ") + c.keyLockId.id();
            },
            [](const NotifyOTP& c) -> QString {
                return QStringLiteral("Notify OTP request ")
                    + (c.response ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" response: ")
                    + c.challenge;
            },
            [](const Ack&) -> QString { return QStringLiteral("Ack"); },
        },
        m_value);
}

void KeyStatusData::encode(ByteStreamEncoder& encoder) const
{
    encoder.writeBool(isEnabled);
    encoder.writeBytes(salt.rawValue());
}

KeyStatusData KeyStatusData::decode(ByteStreamDecoder& decoder)
{
    const bool enabled = decoder.readBool();
    return { enabled, Salt(decoder.remainingBytes()) };
}

std::optional<KeyStatusData> KeyStatusData::fromEncrypted(const QByteArray& data, const EncryptionKey& encryptionKey)
{
    const std::optional<QByteArray> plain
        = encryptionKey.decrypt(Encrypted<QByteArray>(data), EncryptionKey::Padding::PKCS7);
    if (!plain) {
        QMLogger::keyAuth().error(u"Failed to decrypt KeyEnableCommand data");
        return std::nullopt;
    }
    try {
        ByteStreamDecoder decoder(*plain);
        return decode(decoder);
    } catch (const KeyCommandCodingError&) {
        QMLogger::keyAuth().error(u"Failed to decode KeyStatusCommand");
        return std::nullopt;
    }
}

std::optional<QByteArray> KeyStatusData::encrypted(const EncryptionKey& encryptionKey) const
{
    ByteStreamEncoder encoder;
    encode(encoder);
    std::optional<Encrypted<QByteArray>> sealed = encryptionKey.encrypt(encoder.data(), EncryptionKey::Padding::PKCS7);
    if (!sealed) {
        return std::nullopt;
    }
    return sealed->rawValue();
}

QString KeyStatusData::description() const
{
    return isEnabled ? QStringLiteral("Key Enabled") : QStringLiteral("Key Disabled");
}

} // namespace quillmar
