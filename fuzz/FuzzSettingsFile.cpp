// The shared settings file, which every process of the product and the user can write, read from
// bytes in memory by the same functions the store reads and writes its file with. Whatever the store
// would list can be read; values read from the bytes, written out and read again, are the same values
// under the same names.

#include "platform/Settings/SettingsChanges.h"
#include "platform/Settings/linux/SettingsFileFormat.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;
using quillmar::platform::SettingsFileFormat;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<QVariantMap> file = SettingsFileFormat::read(fuzz::bytes(data, size));
    if (!file) {
        // An unreadable file reads as the defaults; the store's next write replaces it.
        return 0;
    }
    const QVariantMap read = SettingsFileFormat::readableContents(*file);
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        fuzz::require(it.value().isValid(), "a listed name can be read");
    }

    const std::optional<QVariantMap> copy = SettingsFileFormat::read(SettingsFileFormat::write(read));
    fuzz::require(copy.has_value(), "a written suite reads back");
    const QVariantMap reread = SettingsFileFormat::readableContents(*copy);
    fuzz::require(reread.keys() == read.keys(), "written names read back");
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        fuzz::require(platform::sameStoredValue(reread.value(it.key()), it.value()), "written values read back");
    }
    return 0;
}
