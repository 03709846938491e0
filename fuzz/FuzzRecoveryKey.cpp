// Recovery keys as their owners type them back. A key's own written forms, one line or two, read
// back to the same key, and so does anything the reader accepts once written out again.

#include "core/Account/RecoveryKeyText.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

void checkWrittenForms(const RecoveryKey& key)
{
    fuzz::require(recoveryKeyFromCode(prettyString(key)) == key, "the one-line form reads back to the key");
    fuzz::require(recoveryKeyFromCode(displayString(key)) == key, "the two-line form reads back to the key");
    fuzz::require(recoveryKeyFromCode(prettyString(key).toLower()) == key, "either letter case reads the same");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const std::optional<RecoveryKey> typed = recoveryKeyFromCode(fuzz::text(data, size))) {
        fuzz::require(typed->rawValue().size() == 16, "a recovery key has 16 bytes");
        checkWrittenForms(*typed);
    }
    if (size >= 16) {
        checkWrittenForms(RecoveryKey(fuzz::bytes(data, 16)));
    }
    return 0;
}
