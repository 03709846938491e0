// The transport reads an answer's status off its text without a parse when it plainly says success.
// Whenever that quick reading says success, the full decode of the envelope reads status 0, or the
// text is no JSON object at all (which the answer's own decoder then refuses): the quick reading
// never lets a failure through as a success.

#include <QJsonDocument>
#include <QJsonParseError>

#include "core/Networking/APIResponse.h"
#include "core/Networking/AnswerStatus.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    if (!AnswerStatus::isPlainSuccess(body)) {
        return 0;
    }
    try {
        const auto envelope = json::decodeFromBytes<APIResponse>(body);
        fuzz::require(envelope.status == 0, "a plain success decodes as status 0");
    } catch (const Error&) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        fuzz::require(error.error != QJsonParseError::NoError || !document.isObject(),
            "a plain success fails to decode only when it is no JSON object");
    }
    return 0;
}
