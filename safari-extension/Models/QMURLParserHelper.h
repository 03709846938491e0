#pragma once

#include <optional>

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "safari-extension/Models/ExtensionResources.h"

namespace quillmar::safari {

// Splits hosts into {"subdomain", "domain", "tld"} over the shipped list of registrable suffixes,
// which it reads on its first parse.
class QMURLParserHelper {
public:
    explicit QMURLParserHelper(ExtensionResources resources = ExtensionResources());

    // The parsed URL of a host given as its labels; the longest listed suffix wins, and at least one
    // label is left for the domain.
    QJsonObject parse(const QStringList& labels);
    // The same for a host given as its text.
    QJsonObject parseHost(const QString& host);
    void loadValidTLDs();

    const QSet<QString>& validTLDs() const { return m_validTLDs; }
    bool needsTLDLoad() const { return m_needsTLDLoad; }

private:
    ExtensionResources m_resources;
    QSet<QString> m_validTLDs { QStringLiteral("za") };
    bool m_needsTLDLoad = true;
};

// The parsed URL of a page address or a bare host; an IPv4 address or an address with no usable host
// is all domain.
QJsonObject parseURLToJSON(const QString& text, QMURLParserHelper& parser);
// The host text a parsed URL names; the empty text for none.
QString hostFromParsedURL(const std::optional<QJsonObject>& parsedURL);
// Whether two parsed URLs name the same site (same domain and tld), and with `flag` the same subdomain.
bool parsedURLsMatch(const QJsonObject& a, const QJsonObject& b, bool flag);

} // namespace quillmar::safari
