#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace quillmar {

// Site domains and host comparisons of web addresses. The site domain is the registrable domain
// of the address's host by the Public Suffix List (shop.example.co.uk -> example.co.uk); the vault
// groups, sorts and matches items to web sites by it. Every operation works on plain text, never
// fails, may be called from any thread, and reports an unusable input through its result.
class URLUtil {
public:
    URLUtil() = delete;

    // The site domain of the text; the text unchanged when it has no host (no web address, another
    // scheme, user information, a fragment) and when it is a lone word with no scheme, dot, port or
    // path (a typed title such as "Bakery", kept as typed). IP addresses, single-label hosts and
    // hosts under a suffix the list does not name are their own site.
    static QString prettyDomainName(const QString& text);

    // Whether the text is its own site domain ("example.com", not "login.example.com").
    static bool isDomainName(const QString& text);

    // Whether the text is an address with a host whose last label is a top-level domain.
    static bool isValidURL(const QString& text);

    // Whether both texts have hosts with the same site domain.
    static bool isSameDomain(const QString& first, const QString& second);

    // A site domain given as such, compared unchanged: `isSameDomain(URLUtil::Domain{site}, url)`.
    struct Domain {
        QString text;
    };
    // Whether `url` has a host whose site domain is `domain`.
    static bool isSameDomain(const Domain& domain, const QString& url);

    // Whether the host is itself a suffix the Public Suffix List names ("com", "co.uk", "github.io"),
    // under which unrelated parties register their sites; letter case and a final dot aside. An
    // unlisted single label ("localhost") is not one.
    static bool isPublicSuffix(const QString& host);

    // Whether both texts have the same host, ignoring letter case. Texts that are not addresses
    // match only themselves; addresses without a host match nothing.
    static bool isSameHost(const QString& first, const QString& second);
    // A key per text such that two texts have equal keys exactly when `isSameHost` holds for them;
    // none for a text that matches nothing. Lets many addresses be matched through a hash.
    static std::optional<QString> sameHostKey(const QString& text);

    // The host of a web address, lower case, or none for anything but a plain http(s) or
    // scheme-less address: other schemes, user information, fragments and characters outside
    // URLs give none. This is the one rule by which hosts are taken out of addresses.
    static std::optional<QString> hostString(const QUrl& url);

    // The address a stored website text opens in the browser: always https, with a host. A leading
    // "scheme://" becomes "https://" (only that first one; an address inside the query stays as it
    // is); a text with no scheme, or with a port after its first colon ("example.com:8443"), gets
    // "https://" in front. Any other scheme ("javascript:", "mailto:", "data:") and anything that
    // leaves no host ("file:///etc/passwd") gives none: a stored text never runs or opens a file.
    static std::optional<QUrl> secureWebAddress(const QString& text);
    // `secureWebAddress(text)` as its text (`QUrl::toString()`), without a parse for a plain address.
    static std::optional<QString> secureWebAddressText(const QString& text);
};

namespace detail {
// A text's site domain, and whether the text had a host at all.
struct SiteDomain {
    QString domain;
    bool hasHost = false;

    bool operator==(const SiteDomain&) const = default;
};

// The site domain of any text, by a full parse of the address (what `prettyDomainName` caches).
SiteDomain siteDomainOfAnyText(const QString& text);

// The same result for a plain address ("https://host/path", "host.example") or a lone word ("host",
// "Bakery") without parsing a URL; none for every other text. Tests and the fuzzer hold the two to the same results.
std::optional<SiteDomain> siteDomainOfPlainAddress(QStringView text);
} // namespace detail

} // namespace quillmar
