// Keyed archives of the previous version's key records, as another program stored them. Any bytes
// give a record or none, without a crash; a record's values stay within what the archive can hold.

#include "app/Shell/QMKey.h"
#include "app/Shell/QMUserData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/KeyedArchive/KeyedUnarchiver.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    if (const std::optional<QMKey> key = QMKey::decodeFromData(bytes)) {
        fuzz::require(
            bytes.size() <= platform::KeyedUnarchiver::MaxArchiveBytes, "no record from an oversized archive");
        fuzz::require(key->RSSI == 127 && key->isPaired && !key->inRange, "a record's live state starts cleared");
        fuzz::require(!key->derivedKey || key->derivedKey->size() <= bytes.size(), "a value fits in its archive");
        key->description();
    }
    if (const std::optional<QMUserData> record = QMUserData::decode(bytes)) {
        fuzz::require(record->kekData.size() <= bytes.size(), "a value fits in its archive");
        record->description();
    }
    return 0;
}
