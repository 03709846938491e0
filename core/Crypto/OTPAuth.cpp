#include "core/Crypto/OTPAuth.h"

#include <cstdlib>
#include <mutex>

#include <liboath/oath.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include "core/Crypto/OTPError.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

namespace {

constexpr int defaultPeriod = 30;
constexpr int defaultDigits = 6;

void initialiseOath()
{
    static std::once_flag once;
    std::call_once(once, [] { oath_init(); });
}

// A base-10 integer: an optional sign and ASCII digits, nothing else; nothing when out of range.
std::optional<int> readInteger(const QString& text)
{
    // Anchored at the very end: "$" alone would also let a trailing line break through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The issuer's second percent-decoding. A "%" that starts no escape shows the text was encoded only
// once ("100% Corp"), so it is kept as it is; a result that is not UTF-8 gives nothing.
std::optional<QString> issuerDecodedAgain(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            decoded.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size() || !isxdigit(static_cast<unsigned char>(utf8[i + 1]))
            || !isxdigit(static_cast<unsigned char>(utf8[i + 2]))) {
            return text;
        }
        decoded.append(char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = decoder.decode(decoded);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return result;
}

// The host exactly as written: URL parsers fold its case, and the type must be compared without.
std::optional<QString> rawHost(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || text.mid(colon + 1, 2) != u"//") {
        return std::nullopt;
    }
    const qsizetype start = colon + 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#') {
        ++end;
    }
    QString authority = text.mid(start, end - start);
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0 && !authority.endsWith(u']')) {
        authority.truncate(port);
    }
    if (authority.isEmpty()) {
        return std::nullopt;
    }
    return authority;
}

// The query items folded in order: a later value replaces an earlier one, and an item without
// "=" removes its name. Values come back percent-decoded once.
QHash<QString, QString> queryTable(const QString& query)
{
    QHash<QString, QString> table;
    for (const QString& item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0) {
            table.remove(QUrl::fromPercentEncoding(item.toUtf8()));
            continue;
        }
        table.insert(QUrl::fromPercentEncoding(item.left(equals).toUtf8()),
            QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    return table;
}

int oathFlags(OTPAlgorithm algorithm)
{
    switch (algorithm) {
    case OTPAlgorithm::Sha1:
        return 0;
    case OTPAlgorithm::Sha256:
        return OATH_TOTP_HMAC_SHA256;
    case OTPAlgorithm::Sha512:
        return OATH_TOTP_HMAC_SHA512;
    }
    Q_UNREACHABLE();
    return 0;
}

} // namespace

std::optional<OTPAlgorithm> otpAlgorithmFromRawValue(const QString& name)
{
    return enumFromRawValue<OTPAlgorithm>(QStringView(name.toUpper()));
}

std::optional<QByteArray> OTPAuth::base32Decode(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
    }
    initialiseOath();
    const QByteArray ascii = text.toLatin1();
    char* output = nullptr;
    size_t length = 0;
    if (oath_base32_decode(ascii.constData(), size_t(ascii.size()), &output, &length) != OATH_OK) {
        std::free(output);
        return std::nullopt;
    }
    QByteArray bytes(output, qsizetype(length));
    std::free(output);
    return bytes;
}

OTPParams OTPAuth::parseOTPURI(const QString& text)
{
    static const QRegularExpression bareSecret(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9]+")), QRegularExpression::CaseInsensitiveOption);
    if (bareSecret.match(text).hasMatch()) {
        if (auto secret = base32Decode(text)) {
            return OTPParams { *secret, defaultPeriod, OTPAlgorithm::Sha1, defaultDigits, std::nullopt };
        }
    }

    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty() || url.scheme().toLower() != u"otpauth") {
        throw OTPError(OTPErrorCode::invalidURI);
    }
    const auto type = rawHost(text);
    if (!type) {
        throw OTPError(OTPErrorCode::invalidURI);
    }
    if (*type != u"totp") {
        throw OTPError::unknownOTPType(*type);
    }
    if (!url.hasQuery()) {
        throw OTPError(OTPErrorCode::invalidURI);
    }
    const qsizetype queryStart = text.indexOf(u'?') + 1;
    const qsizetype fragment = text.indexOf(u'#', queryStart);
    const QHash<QString, QString> items = queryTable(text.mid(queryStart, fragment < 0 ? -1 : fragment - queryStart));

    OTPParams params;
    const auto secret
        = items.contains(QStringLiteral("secret")) ? base32Decode(items.value(QStringLiteral("secret"))) : std::nullopt;
    // An empty secret decodes, but a code from an empty key would be meaningless.
    if (!secret || secret->isEmpty()) {
        throw OTPError(OTPErrorCode::invalidSecret);
    }
    params.secret = *secret;

    const QString algorithmName = items.value(QStringLiteral("algorithm"), QStringLiteral("SHA1"));
    const auto algorithm = otpAlgorithmFromRawValue(algorithmName);
    if (!algorithm) {
        throw OTPError::unsupportedAlgorithm(algorithmName);
    }
    params.algorithm = *algorithm;

    params.period = readInteger(items.value(QStringLiteral("period"))).value_or(defaultPeriod);
    // The time left divides by the period, so a period that is not positive is unusable.
    if (params.period <= 0) {
        throw OTPError(OTPErrorCode::invalidOTPParams);
    }
    params.digits = readInteger(items.value(QStringLiteral("digits"))).value_or(defaultDigits);
    if (items.contains(QStringLiteral("issuer"))) {
        params.issuer = issuerDecodedAgain(items.value(QStringLiteral("issuer")));
    }
    return params;
}

OneTimePassword OTPAuth::generateOTP(const OTPParams& params, const QDateTime& now)
{
    if (params.digits < 6 || params.digits > 8 || params.period <= 0) {
        throw OTPError(OTPErrorCode::invalidOTPParams);
    }
    const qint64 seconds = now.toSecsSinceEpoch();
    // Time left in the generator's window, counted from 1970 like the window itself.
    const qint64 elapsed = ((seconds % params.period) + params.period) % params.period;
    const int timeRemaining = int(params.period - elapsed);

    initialiseOath();
    char code[9] = {};
    if (oath_totp_generate2(params.secret.constData(), size_t(params.secret.size()), time_t(seconds),
            unsigned(params.period), 0, unsigned(params.digits), oathFlags(params.algorithm), code)
        != OATH_OK) {
        throw OTPError(OTPErrorCode::failedToGenerateOTP);
    }
    return OneTimePassword { QString::fromLatin1(code), timeRemaining, params.period };
}

OneTimePassword OTPAuth::generateOTP(const QString& text, const Clock& clock)
{
    return generateOTP(parseOTPURI(text), clock.now());
}

OneTimePassword OTPAuth::generateOTP(const QString& text)
{
    return generateOTP(text, Clock::system());
}

} // namespace quillmar
