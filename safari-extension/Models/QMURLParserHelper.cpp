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
    return { { "subdomain", subdomain }, { "domain", domain }, { "tld", tld } };
}

} // namespace

QMURLParserHelper::QMURLParserHelper(ExtensionResources resources)
    : m_resources(std::move(resources))
{
}

QJsonObject QMURLParserHelper::parse(const QStringList& labels)
{
    if (m_needsTLDLoad) {
        loadValidTLDs();
    }
    const QString host = labels.join(u'.');
    // Where each label starts in `host`, so each suffix is one cut rather than a join.
    qsizetype start = 0;
    for (qsizetype k = 0; k + 1 < labels.size(); ++k) {
        const qsizetype suffixStart = start + labels[k].size() + 1;
        const QString suffix = host.mid(suffixStart);
        if (m_validTLDs.contains(suffix)) {
            return parsedURL(k == 0 ? QString() : host.left(start - 1), labels[k], suffix);
        }
        start = suffixStart;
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
    const QUrl url(text.startsWith(u"http") ? text : QStringLiteral("http://") + text);
    if (!url.isValid()) {
        return parsedURL(QString(), text, QString());
    }
    static const QRegularExpression ipv4(QStringLiteral("^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-"
                                                        "9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$"),
        QRegularExpression::CaseInsensitiveOption);
    const bool digitsAndDots = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
    if (digitsAndDots && ipv4.match(text).hasMatch()) {
        return parsedURL(QString(), text, QString());
    }
    // The host as the address writes it (letter case, Unicode or ACE form): suffixes match as written.
    QString host = url.host();
    if (const qsizetype at = text.indexOf(host, 0, Qt::CaseInsensitive); at >= 0 && !host.isEmpty()) {
        host = text.mid(at, host.size());
    } else if (const QString ace = url.host(QUrl::EncodeUnicode);
               !ace.isEmpty() && text.indexOf(ace, 0, Qt::CaseInsensitive) >= 0) {
        host = text.mid(text.indexOf(ace, 0, Qt::CaseInsensitive), ace.size());
    }
    if (host.isEmpty()) {
        host = text;
    }
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2) {
        return parsedURL(QString(), host, QString());
    }
    return parser.parse(labels);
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
