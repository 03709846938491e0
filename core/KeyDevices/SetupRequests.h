#pragma once

#include <tuple>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/VaultKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/HTTPMethod.h"
#include "core/Networking/SetupError.h"
#include "core/KeyDevices/PairStatusResponse.h"

// Bodies and answers of pairing a key with an account and registering this computer as a lock. Each
// body goes to "/api/" and its endpoint name with no credential and one attempt; every field is
// always sent, and the body holds no other keys.
namespace quillmar {

struct InitiatePairResponse {
    // A SEC 1 P-256 private key in DER.
    QByteArray privKey;

    static constexpr auto fields() { return std::tuple { json::Field { u"privKey", &InitiatePairResponse::privKey } }; }
};

struct GetKeyNameResponse {
    QString name;

    static constexpr auto fields() { return std::tuple { json::Field { u"name", &GetKeyNameResponse::name } }; }
};

// Read by hand: a serial number has no empty state to start reading from.
struct KeySerialNumberResponse {
    SerialNumber keySn;

    static KeySerialNumberResponse fromJson(const QJsonObject& object)
    {
        return { json::field<SerialNumber>(object, QStringLiteral("keySn")) };
    }
};

struct InitiatePairRequest {
    static constexpr QStringView path = u"initiate-pair";
    using Response = InitiatePairResponse;
    using Error = SetupError;

    LoginId loginId;
    SerialNumber keyId;
    bool isFirstTime = true;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &InitiatePairRequest::loginId },
            json::Field { u"keyId", &InitiatePairRequest::keyId },
            json::Field { u"isFirstTime", &InitiatePairRequest::isFirstTime } };
    }
};

struct GetKeyNameRequest {
    static constexpr QStringView path = u"get-key-name";
    using Response = GetKeyNameResponse;
    using Error = SetupError;

    LoginId loginId;
    SerialNumber keyId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &GetKeyNameRequest::loginId },
            json::Field { u"keyId", &GetKeyNameRequest::keyId } };
    }
};

// The body of get-key-sn; get-pair-status sends the same body (`PairStatusRequest`).
struct SetupRequest {
    static constexpr QStringView path = u"dezuziduze/get-key-sn";
    using Response = KeySerialNumberResponse;
    using Error = SetupError;

    LoginId loginId;

    static constexpr auto fields() { return std::tuple { json::Field { u"loginId", &SetupRequest::loginId } }; }
};

struct PairStatusRequest {
    static constexpr QStringView path = u"dezuziduze/get-pair-status";
    using Response = PairStatusResponse;
    using Error = SetupError;

    LoginId loginId;

    static constexpr auto fields() { return std::tuple { json::Field { u"loginId", &PairStatusRequest::loginId } }; }
};

struct RemoveKeyFromLockRequest {
    static constexpr QStringView path = u"remove-key-from-lock";
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    SerialNumber keyId;
    LockId lockId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &RemoveKeyFromLockRequest::loginId },
            json::Field { u"keyId", &RemoveKeyFromLockRequest::keyId },
            json::Field { u"lockId", &RemoveKeyFromLockRequest::lockId } };
    }
};

struct RegisterLockRequest {
    static constexpr QStringView path = u"register-lock-install";
    static constexpr HTTPMethod httpMethod = HTTPMethod::put;
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    LockId lockId;
    // "macOS " and the system's version: the service reads the prefix, so it stays.
    QString os;
    QString hardwareName;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &RegisterLockRequest::loginId },
            json::Field { u"lockId", &RegisterLockRequest::lockId }, json::Field { u"os", &RegisterLockRequest::os },
            json::Field { u"hardwareName", &RegisterLockRequest::hardwareName } };
    }
};

struct ReadyToPairRequest {
    static constexpr QStringView path = u"dezuziduze/ready-to-pair";
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    LockId lockId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &ReadyToPairRequest::loginId },
            json::Field { u"lockId", &ReadyToPairRequest::lockId } };
    }
};

struct PairRequest {
    static constexpr QStringView path = u"pair";
    static constexpr HTTPMethod httpMethod = HTTPMethod::put;
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    LockId lockId;
    SerialNumber keyId;
    QString keyName;
    FirmwareVersion keyFirmwareVersion;
    GCMObject<KeyEncryptionKey> KEK;
    VaultKey vaultKey;
    bool isFirstTime = false;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &PairRequest::loginId },
            json::Field { u"lockId", &PairRequest::lockId }, json::Field { u"keyId", &PairRequest::keyId },
            json::Field { u"keyName", &PairRequest::keyName },
            json::Field { u"keyFirmwareVersion", &PairRequest::keyFirmwareVersion },
            json::Field { u"KEK", &PairRequest::KEK }, json::Field { u"vaultKey", &PairRequest::vaultKey },
            json::Field { u"isFirstTime", &PairRequest::isFirstTime } };
    }
};

} // namespace quillmar
