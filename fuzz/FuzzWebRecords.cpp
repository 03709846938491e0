// Answers of the web service, read as the client reads them: snake-case keys, millisecond dates and
// lenient base64 through the service's decoder, into the records the client acts on. Whatever a
// record keeps, written out and read back, is the same record.

#include "core/Account/LoginResponse.h"
#include "core/Account/PushChallengeRecords.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebMessages.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

// The record's own written form, read back by the coder's own conventions, writes out the same.
template <typename Record> void checkRoundTrip(const Record& decoded)
{
    const QJsonValue written = json::encode(decoded);
    const QJsonValue rewritten = json::encode(json::decode<Record>(written));
    fuzz::require(written == rewritten, "a decoded answer, written and read back, writes the same");
}

template <typename Record> void readAs(const QByteArray& answer)
{
    std::optional<Record> decoded;
    try {
        decoded = QMJSONDecoder::decode<Record>(answer);
    } catch (const Error&) {
        // Refused input is the reader's right; anything but our own errors escapes and is a finding.
        return;
    }
    checkRoundTrip(*decoded);
}

// Read by hand and never written as a whole; its items are, so they make the round trip.
void readVaultDownload(const QByteArray& answer)
{
    std::optional<GetVaultResponse> decoded;
    try {
        decoded = QMJSONDecoder::decode<GetVaultResponse>(answer);
    } catch (const Error&) {
        return;
    }
    for (const RawVaultObject& item : decoded->vaultData) {
        fuzz::require(RawVaultObject::fromJson(item.toJson()) == item, "a downloaded item reads back unchanged");
    }
}

// Read only; the changes it lists are written where the vault caches them, with their times.
void readVaultStatus(const QByteArray& answer)
{
    std::optional<VaultStatusResponse> decoded;
    try {
        decoded = QMJSONDecoder::decode<VaultStatusResponse>(answer);
    } catch (const Error&) {
        return;
    }
    for (const VaultState& state : decoded->vaultStates) {
        for (const VaultState::ChangeStatus& change : state.changedCreds) {
            fuzz::require(json::decode<VaultState::ChangeStatus>(json::encode(change)) == change,
                "a change and its time read back unchanged");
        }
    }
}

template <typename Record> void readOnly(const QByteArray& answer)
{
    try {
        QMJSONDecoder::decode<Record>(answer);
    } catch (const Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer = fuzz::bytes(data, size);
    readAs<APIResponse>(answer);
    readAs<LoginResponse>(answer);
    readAs<RawVaultObject>(answer);
    readAs<VaultUser>(answer);
    readAs<RegisterVaultSessionResponse>(answer);
    readAs<OpenVaultSessionResponse>(answer);
    readAs<GetVaultObjectUsersResponse>(answer);
    readAs<VaultObjectIdsResponse>(answer);
    readVaultStatus(answer);
    readAs<OTPChallengeResponse>(answer);
    readVaultDownload(answer);
    readOnly<GetVaultKeyResponse>(answer);
    readOnly<GetVaultPublicKeyResponse>(answer);
    return 0;
}
