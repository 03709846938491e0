// Key serial numbers and key-lock ids as the web service, the fobs and stored records give them. A
// serial's text, bytes and JSON form read back to the same serial; a key-lock id's JSON form reads
// back to the same id.

#include "core/Foundation/DecodingError.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/SerialNumber.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

void checkSerial(const SerialNumber& serial)
{
    fuzz::require(serial.data().size() == 6, "a serial has six bytes");
    const std::optional<SerialNumber> reread = SerialNumber::fromString(serial.text());
    fuzz::require(reread && *reread == serial, "a serial's text reads back to the serial");
    fuzz::require(SerialNumber::fromJsonValue(serial.toJsonValue()) == serial, "a serial's JSON reads back");
    const std::optional<SerialNumber> fromBytes = SerialNumber::fromData(serial.data());
    fuzz::require(fromBytes && fromBytes->data() == serial.data(), "a serial's bytes read back to the same bytes");
    serial.uid();
    serial.last4DigitSerialNumber();
}

void checkKeyLockId(const KeyLockId& id)
{
    fuzz::require(KeyLockId::fromJsonValue(id.toJsonValue()) == id, "a key-lock id's JSON reads back to the id");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    const QByteArray bytes = fuzz::bytes(data, size);
    if (const auto serial = SerialNumber::fromString(text)) {
        checkSerial(*serial);
    }
    if (const auto serial = SerialNumber::fromNoncolonString(text)) {
        checkSerial(*serial);
    }
    if (const auto serial = SerialNumber::fromData(bytes)) {
        checkSerial(*serial);
    }
    try {
        checkSerial(SerialNumber::fromJsonValue(QJsonValue(text)));
    } catch (const DecodingError&) {
    }
    try {
        checkKeyLockId(KeyLockId::fromJsonValue(QJsonValue(text)));
    } catch (const DecodingError&) {
    }
    if (const auto id = KeyLockId::fromData(bytes)) {
        checkKeyLockId(*id);
    }
    return 0;
}
