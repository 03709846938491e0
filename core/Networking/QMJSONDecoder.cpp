#include "core/Networking/QMJSONDecoder.h"

#include "base/QMLogger.h"

namespace quillmar {

namespace {

void logInvalidBase64(const QString& text)
{
    QMLogger::generic().error(u"Failed to decode base64 string: %s", { text });
}

} // namespace

bool QMJSONDecoder::mayHoldSnakeCaseKey(const QByteArray& bytes)
{
    return bytes.contains('_') || bytes.contains("\\u");
}

json::CodingOptions QMJSONDecoder::options()
{
    json::CodingOptions options;
    options.dates = json::DateEncoding::MillisecondsSince1970;
    options.lenientBase64 = true;
    options.invalidBase64Description = QStringLiteral("Failed to decode Base64 data");
    options.invalidBase64Hook = &logInvalidBase64;
    return options;
}

} // namespace quillmar
