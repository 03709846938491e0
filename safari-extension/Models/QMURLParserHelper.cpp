#include "safari-extension/Models/QMURLParserHelper.h"

#include <algorithm>

#include <QRegularExpression>
#include <QUrl>

#include "safari-extension/Models/JSONValue.h"

namespace quillmar::safari {

namespace {

const QString ValidTLDsFile = QStringLiteral("validtlds.txt");

QJsonObject parsedURL(const QString& subdomain, const QString& domain, const QString& tld)
{
    // In key order, so each member is appended rather than moved into place.
    return { { QLatin1String("domain"), domain }, { QLatin1String("subdomain"), subdomain },
        { QLatin1String("tld"), tld } };
}

// The host of an address whose scheme and authority are plain ASCII (letters, digits, "-", ".", "_",
// an optional user part and numeric port), read without building a URL: the general parser costs more
// than the rest of a parse. Nothing when the address needs the general parser.
std::optional<QString> plainHost(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(u"://");
    if (schemeEnd <= 0 || !address[0].isLetter()) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < schemeEnd; ++i) {
        const char16_t c = address[i].unicode();
        if (!(c < 128 && (QChar(c).isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))) {
            return std::nullopt;
        }
    }
    qsizetype start = schemeEnd + 3;
    qsizetype end = start;
    while (end < address.size() && address[end] != u'/' && address[end] != u'?' && address[end] != u'#') {
        ++end;
    }
    QStringView authority = QStringView(address).mid(start, end - start);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        authority = authority.mid(at + 1);
    }
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
        const QStringView port = authority.mid(colon + 1);
        if (!std::all_of(port.begin(), port.end(), [](QChar c) { return c.unicode() < 128 && c.isDigit(); })) {
            return std::nullopt;
        }
        authority = authority.left(colon);
    }
    if (authority.isEmpty()) {
        return std::nullopt;
    }
    for (QChar c : authority) {
        const char16_t u = c.unicode();
        if (!(u < 128 && (c.isLetterOrNumber() || u == u'-' || u == u'.' || u == u'_'))) {
            return std::nullopt;
        }
    }
    return authority.toString();
}

} // namespace

QMURLParserHelper::QMURLParserHelper(ExtensionResources resources)
    : m_resources(std::move(resources))
{
}

QJsonObject QMURLParserHelper::parse(const QStringList& labels)
{
    return parseHost(labels.join(u'.'));
}

QJsonObject QMURLParserHelper::parseHost(const QString& host)
{
    if (m_needsTLDLoad) {
        loadValidTLDs();
    }
    // Label by label from the left, each suffix one cut of `host`; the last label is never a domain alone.
    qsizetype start = 0;
    for (qsizetype dot = host.indexOf(u'.'); dot >= 0; dot = host.indexOf(u'.', start)) {
        const QString suffix = host.mid(dot + 1);
        if (m_validTLDs.contains(suffix)) {
            return parsedURL(start == 0 ? QString() : host.left(start - 1), host.mid(start, dot - start), suffix);
        }
        start = dot + 1;
    }
    return parsedURL(QString(), host, QString());
}

void QMURLParserHelper::loadValidTLDs()
{
    m_needsTLDLoad = false;
    const std::optional<QByteArray> bytes = m_resources.read(ValidTLDsFile);
    if (!bytes) {
        return;
    }
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    for (const QString& piece : QString::fromUtf8(*bytes).split(lineBreak)) {
        m_validTLDs.insert(piece);
    }
}

QJsonObject parseURLToJSON(const QString& text, QMURLParserHelper& parser)
{
    const QString address = text.startsWith(u"http") ? text : QStringLiteral("http://") + text;
    std::optional<QString> plain = plainHost(address);
    QUrl url;
    if (!plain) {
        url = QUrl(address);
        if (!url.isValid()) {
            return parsedURL(QString(), text, QString());
        }
    }
    static const QRegularExpression ipv4(QStringLiteral("^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-"
                                                        "9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$"),
        QRegularExpression::CaseInsensitiveOption);
    const bool digitsAndDots = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
    if (digitsAndDots && ipv4.match(text).hasMatch()) {
        return parsedURL(QString(), text, QString());
    }
    // The host as the address writes it (letter case, Unicode or ACE form): suffixes match as written.
    QString host = plain.value_or(url.host());
    if (!plain) {
        if (const qsizetype at = text.indexOf(host, 0, Qt::CaseInsensitive); at >= 0 && !host.isEmpty()) {
            host = text.mid(at, host.size());
        } else if (const QString ace = url.host(QUrl::EncodeUnicode);
                   !ace.isEmpty() && text.indexOf(ace, 0, Qt::CaseInsensitive) >= 0) {
            host = text.mid(text.indexOf(ace, 0, Qt::CaseInsensitive), ace.size());
        }
    }
    if (host.isEmpty()) {
        host = text;
    }
    if (!host.contains(u'.')) {
        return parsedURL(QString(), host, QString());
    }
    return parser.parseHost(host);
}

QString hostFromParsedURL(const std::optional<QJsonObject>& parsedURL)
{
    if (!parsedURL) {
        return {};
    }
    const QString domain = JSONValue::textValue(parsedURL->value("domain"));
    if (!parsedURL->contains("tld")) {
        return domain;
    }
    const QString registered = domain + u'.' + JSONValue::textValue(parsedURL->value("tld"));
    const QString subdomain = JSONValue::textValue(parsedURL->value("subdomain"));
    return subdomain.isEmpty() ? registered : subdomain + u'.' + registered;
}

bool parsedURLsMatch(const QJsonObject& a, const QJsonObject& b, bool flag)
{
    if (JSONValue::textValue(a.value("domain")) != JSONValue::textValue(b.value("domain"))
        || JSONValue::textValue(a.value("tld")) != JSONValue::textValue(b.value("tld"))) {
        return false;
    }
    return !flag || JSONValue::textValue(a.value("subdomain")) == JSONValue::textValue(b.value("subdomain"));
}

} // namespace quillmar::safari
