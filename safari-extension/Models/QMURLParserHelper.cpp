#include "safari-extension/Models/QMURLParserHelper.h"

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
    for (qsizetype k = 0; k + 1 < labels.size(); ++k) {
        const QString suffix = labels.mid(k + 1).join(u'.');
        if (m_validTLDs.contains(suffix)) {
            return parsedURL(labels.mid(0, k).join(u'.'), labels[k], suffix);
        }
    }
    return parsedURL(QString(), labels.join(u'.'), QString());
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
    if (ipv4.match(text).hasMatch()) {
        return parsedURL(QString(), text, QString());
    }
    // The host as the address writes it (letter case, Unicode or ACE form): suffixes match as written.
    QString host = url.host();
    for (const QString& form : { url.host(), url.host(QUrl::EncodeUnicode) }) {
        if (const qsizetype at = text.indexOf(form, 0, Qt::CaseInsensitive); at >= 0 && !form.isEmpty()) {
            host = text.mid(at, form.size());
            break;
        }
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
