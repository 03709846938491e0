#include "core/Foundation/URLUtil.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <libpsl.h>

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QRegularExpression>

#include "core/Foundation/RegexUtil.h"

namespace quillmar {

namespace {

// Entries kept in the site-domain cache. Each item asks for the site of its address and of its login
// page on every rebuild of the site index, so a vault of tens of thousands of items must fit whole:
// an LRU cache smaller than one pass evicts every entry before it is asked again.
constexpr qsizetype CacheCapacity = 65536;
// Characters of texts and site domains the cache may hold (16 MiB): the texts are the callers' and may
// outlive them there, and a few very long ones must not keep the cache large.
constexpr qsizetype CacheCharacterCapacity = qsizetype(1) << 23;

using detail::SiteDomain;

// The longest host name and label DNS allows; the plain path leaves longer ones to the full parse.
constexpr qsizetype MaxPlainHostLength = 253;
constexpr qsizetype MaxPlainLabelLength = 63;

// Suffixes whose listing is remembered; a vault's addresses use far fewer.
constexpr qsizetype MaxRememberedSuffixes = 1024;

const psl_ctx_t* publicSuffixList()
{
    // The newer of the built-in list and the one the system ships; loaded once, read-only after.
    static const psl_ctx_t* const list = psl_latest(nullptr);
    return list;
}

// Parsed strictly: text with characters a URL may not hold is no address.
std::optional<QUrl> parse(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// A dotted quad or a bracketed IPv6 address. Shorthand IPv4 forms ("19162.161.10") are not taken:
// such hosts are names, and are looked up as names.
bool isIPLiteral(const QString& host)
{
    // A dotted quad ends in a digit: names, nearly every host, are told apart without the expression.
    const bool endsInDigit = !host.isEmpty() && host.back() >= u'0' && host.back() <= u'9';
    if (endsInDigit && RegexUtil::isIPAddress(host)) {
        return true;
    }
    if (!host.startsWith(u'[') || !host.endsWith(u']')) {
        return false;
    }
    return QHostAddress(host.mid(1, host.size() - 2)).protocol() == QAbstractSocket::IPv6Protocol;
}

struct SuffixTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

// Whether the suffix is a rule of the list itself, not only the list's fallback rule that makes
// every unknown top-level label a suffix. A vault's addresses share a few suffixes ("com", "co.uk")
// and each list lookup costs thousands of instructions, so the answers are kept, per thread so that
// no lock is taken, and forgotten all at once when there are many.
bool isListedSuffix(const char* suffix)
{
    thread_local std::unordered_map<std::string, bool, SuffixTextHash, std::equal_to<>> answers;
    const std::string_view text(suffix);
    if (const auto known = answers.find(text); known != answers.end()) {
        return known->second;
    }
    const bool listed = psl_is_public_suffix2(publicSuffixList(), suffix, PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
    if (qsizetype(answers.size()) >= MaxRememberedSuffixes) {
        answers.clear();
    }
    answers.emplace(text, listed);
    return listed;
}

// The registrable domain of a host with dots, as a tail of `ace`; null when the host is its own site:
// itself a public suffix ("co.uk", "github.io") or under a suffix the list does not name.
const char* listedRegistrableDomain(const char* ace)
{
    const char* registrable = psl_registrable_domain(publicSuffixList(), ace);
    // Under an unlisted suffix ("x.a.corp") nothing says where the site begins: the host is its own
    // site, so that hosts of one private network are not taken for one site.
    const char* suffix = registrable ? std::strchr(registrable, '.') : nullptr;
    if (!suffix || !isListedSuffix(suffix + 1)) {
        return nullptr;
    }
    return registrable;
}

// A lone word ("Bakery", "Shop24", "localhost") with no scheme, dot, port or path: a typed title, not
// an address. It is its own site domain, as typed, so a title reads as the user wrote it, and no host
// is read from it: an address parse would fold its case, or take "123" for an IPv4 address.
std::optional<SiteDomain> loneWord(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_') {
            return std::nullopt;
        }
    }
    return SiteDomain { text.toString(), false };
}

bool isPlainPathCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
        || c == u'_' || c == u'~' || c == u'/';
}

// The host of a plain address: an optional "http://" or "https://", then lower-case letters, digits,
// hyphens and dots, then nothing or a path of characters that need no escaping. Every label is one
// that each reading of a URL keeps as it is: not empty, not too long, no hyphen at either end and no
// "--" (which international names and their checks give a meaning). The last label is letters only,
// so that no reading takes the host for an IP address.
std::optional<QStringView> plainHost(QStringView text)
{
    QStringView rest = text;
    if (rest.startsWith(u"https://")) {
        rest = rest.mid(8);
    } else if (rest.startsWith(u"http://")) {
        rest = rest.mid(7);
    }
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView host = slash < 0 ? rest : rest.first(slash);
    if (host.isEmpty() || host.size() > MaxPlainHostLength) {
        return std::nullopt;
    }
    if (slash >= 0 && !std::all_of(rest.begin() + slash, rest.end(), isPlainPathCharacter)) {
        return std::nullopt;
    }
    // One pass over the host, label by label; the end of the host ends the last label.
    qsizetype labelStart = 0;
    bool labelIsLetters = true;
    for (qsizetype i = 0; i < host.size(); ++i) {
        const QChar c = host[i];
        if (c >= u'a' && c <= u'z') {
            continue;
        }
        labelIsLetters = false;
        if (c == u'.') {
            const qsizetype length = i - labelStart;
            if (length == 0 || length > MaxPlainLabelLength || host[labelStart] == u'-' || host[i - 1] == u'-') {
                return std::nullopt;
            }
            labelStart = i + 1;
            labelIsLetters = true;
        } else if (c == u'-') {
            if (i > 0 && host[i - 1] == u'-') {
                return std::nullopt;
            }
        } else if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const qsizetype lastLength = host.size() - labelStart;
    if (!labelIsLetters || lastLength == 0 || lastLength > MaxPlainLabelLength) {
        return std::nullopt;
    }
    return host;
}

SiteDomain registrableDomain(const QString& text)
{
    if (std::optional<SiteDomain> plain = detail::siteDomainOfPlainAddress(text)) {
        return std::move(*plain);
    }
    return detail::siteDomainOfAnyText(text);
}

// The cache in parts, each with its own lock: the threads that open a vault's items look up thousands of
// addresses each, mostly new ones, and one lock for all of them had the threads queueing for it (a
// third of the open's time). A text's part is chosen by the high bits of its hash, since each part's
// table picks its buckets by the low ones.
class SiteDomainCache {
public:
    static constexpr int PartBits = 4;
    static constexpr qsizetype Parts = qsizetype(1) << PartBits;

    std::optional<SiteDomain> find(const QString& text, size_t hash)
    {
        Part& part = partOf(hash);
        const QMutexLocker locker(&part.mutex);
        if (const auto hit = part.entries.constFind(text); hit != part.entries.constEnd()) {
            return *hit;
        }
        return std::nullopt;
    }

    void insert(const QString& text, size_t hash, const SiteDomain& result)
    {
        Part& part = partOf(hash);
        const QMutexLocker locker(&part.mutex);
        if (part.entries.contains(text)) {
            return; // another thread looked it up meanwhile
        }
        // Emptied whole when full: bounded, and a vault with fewer addresses never loses an entry.
        const qsizetype characters = text.size() + result.domain.size();
        if (part.entries.size() >= CacheCapacity / Parts
            || part.characters + characters > CacheCharacterCapacity / Parts) {
            part.entries.clear();
            part.characters = 0;
        }
        part.entries.insert(text, result);
        part.characters += characters;
    }

private:
    struct Part {
        QMutex mutex;
        // Values inline and keys sharing the callers' texts: an entry costs no allocation of its own.
        QHash<QString, SiteDomain> entries;
        qsizetype characters = 0;
    };

    Part& partOf(size_t hash) { return m_parts[hash >> (sizeof(size_t) * 8 - PartBits)]; }

    std::array<Part, Parts> m_parts;
};

SiteDomain cachedRegistrableDomain(const QString& text)
{
    static SiteDomainCache cache;
    const size_t hash = qHash(text);
    if (std::optional<SiteDomain> hit = cache.find(text, hash)) {
        return std::move(*hit);
    }
    // Looked up outside the lock, so that the threads opening a vault's items look theirs up at once.
    SiteDomain result = registrableDomain(text);
    cache.insert(text, hash, result);
    return result;
}

} // namespace

SiteDomain detail::siteDomainOfAnyText(const QString& text)
{
    if (std::optional<SiteDomain> word = loneWord(text)) {
        return std::move(*word);
    }
    const auto url = parse(text);
    const auto host = url ? URLUtil::hostString(*url) : std::nullopt;
    if (!host) {
        return { text, false };
    }
    if (isIPLiteral(*host) || !host->contains(u'.')) {
        return { *host, true };
    }
    if (!publicSuffixList()) {
        return { *host, true };
    }
    const QByteArray ace = host->toLatin1();
    const char* registrable = listedRegistrableDomain(ace.constData());
    // Shown to people, so international names in their own letters.
    return { QUrl::fromAce(registrable ? QByteArray(registrable) : ace), true };
}

std::optional<SiteDomain> detail::siteDomainOfPlainAddress(QStringView text)
{
    if (std::optional<SiteDomain> word = loneWord(text)) {
        return word;
    }
    const std::optional<QStringView> host = plainHost(text);
    if (!host) {
        return std::nullopt;
    }
    if (!host->contains(u'.') || !publicSuffixList()) {
        return SiteDomain { host->toString(), true };
    }
    // The host is ASCII already: its bytes are its ACE form, on the stack.
    std::array<char, MaxPlainHostLength + 1> ace {};
    std::transform(host->begin(), host->end(), ace.begin(), [](QChar c) { return char(c.unicode()); });
    const char* registrable = listedRegistrableDomain(ace.data());
    const qsizetype start = registrable ? registrable - ace.data() : 0;
    return SiteDomain { host->sliced(start).toString(), true };
}

std::optional<QString> URLUtil::sameHostKey(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A text that is no address matches only itself; the two kinds of key never meet.
    const auto url = parse(text);
    if (!url) {
        return QString(u'=' + text);
    }
    const auto host = hostString(*url);
    if (!host) {
        return std::nullopt;
    }
    return QString(u'@' + *host);
}

std::optional<QString> URLUtil::hostString(const QUrl& url)
{
    // The whole address, as typed (not percent-decoded): an optional http(s) scheme, the host, an
    // optional port, and an optional path or query of URL characters.
    thread_local const QRegularExpression addressShape(QStringLiteral(
        R"(^(?:https?\:\/\/)?([\w\d\.\-]+)(?:\:\d+)?(?:[\/\?][a-zA-Z0-9\-._~!$%&'\(\)*+,;=:?\[\]@\/]*$)?$)"));
    const QString absolute = url.toString(QUrl::FullyEncoded);
    if (!addressShape.match(absolute).hasMatch()) {
        return std::nullopt;
    }
    // A scheme-less address ("login.example.com/path") parses as a path; read it as the web address it is.
    const bool hasScheme = absolute.startsWith(u"http://") || absolute.startsWith(u"https://");
    const QUrl address = hasScheme ? url : QUrl(QStringLiteral("http://") + absolute, QUrl::StrictMode);
    const QString host = address.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}

std::optional<QUrl> URLUtil::secureWebAddress(const QString& text)
{
    // A leading scheme ("https:", "ftp:", "example.com:" when a port follows), and what follows it.
    thread_local const QRegularExpression leadingScheme(
        QStringLiteral(R"(^([A-Za-z][A-Za-z0-9+.\-]*):(.*)$)"), QRegularExpression::DotMatchesEverythingOption);
    thread_local const QRegularExpression portThenPath(
        QStringLiteral(R"(^\d+(?:[/?#].*)?$)"), QRegularExpression::DotMatchesEverythingOption);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString secured;
    // Nearly every stored address starts with a web scheme: what the expression makes of those two.
    if (text.startsWith(u"https://")) {
        secured = text;
    } else if (text.startsWith(u"http://")) {
        secured = QStringLiteral("https:") + QStringView(text).mid(5);
    } else if (const QRegularExpressionMatch scheme = leadingScheme.match(text); !scheme.hasMatch()) {
        secured = QStringLiteral("https://") + text;
    } else if (const QString rest = scheme.captured(2); rest.startsWith(u"//")) {
        secured = QStringLiteral("https:") + rest;
    } else if (portThenPath.match(rest).hasMatch()) {
        secured = QStringLiteral("https://") + text;
    } else {
        return std::nullopt;
    }
    const QUrl url(secured);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> URLUtil::secureWebAddressText(const QString& text)
{
    // A plain address reads back from the parse exactly as it is written, so its https form is the
    // text; only other texts are parsed.
    if (plainHost(text)) {
        if (text.startsWith(u"https://")) {
            return text;
        }
        if (text.startsWith(u"http://")) {
            return QStringLiteral("https:") + QStringView(text).mid(5);
        }
        return QStringLiteral("https://") + text;
    }
    const std::optional<QUrl> url = secureWebAddress(text);
    return url ? std::optional(url->toString()) : std::nullopt;
}

QString URLUtil::prettyDomainName(const QString& text)
{
    return cachedRegistrableDomain(text).domain;
}

bool URLUtil::isDomainName(const QString& text)
{
    return cachedRegistrableDomain(text).domain == text;
}

bool URLUtil::isValidURL(const QString& text)
{
    const auto url = parse(text);
    const auto host = url ? hostString(*url) : std::nullopt;
    if (!host) {
        return false;
    }
    const QString lastLabel = host->section(u'.', -1);
    if (lastLabel.isEmpty() || !publicSuffixList()) {
        return false;
    }
    // A top-level domain is a single-label rule of the list's ICANN section.
    const QByteArray label = lastLabel.toUtf8();
    return psl_is_public_suffix2(publicSuffixList(), label.constData(), PSL_TYPE_ICANN | PSL_TYPE_NO_STAR_RULE) != 0;
}

bool URLUtil::isSameDomain(const QString& first, const QString& second)
{
    const SiteDomain a = cachedRegistrableDomain(first);
    const SiteDomain b = cachedRegistrableDomain(second);
    return a.hasHost && b.hasHost && a.domain == b.domain;
}

bool URLUtil::isSameDomain(const Domain& domain, const QString& url)
{
    if (url.isEmpty()) {
        return false;
    }
    const SiteDomain site = cachedRegistrableDomain(url);
    return site.hasHost && site.domain == domain.text;
}

bool URLUtil::isPublicSuffix(const QString& host)
{
    if (host.isEmpty() || !publicSuffixList()) {
        return false;
    }
    // The list holds lower-case names in their ACE form, without the final dot of a fully qualified name.
    const QString name = host.endsWith(u'.') ? host.chopped(1) : host;
    const QByteArray ace = QUrl::toAce(name.toLower());
    return !ace.isEmpty() && isListedSuffix(ace.constData());
}

bool URLUtil::isSameHost(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty()) {
        return false;
    }
    const auto a = parse(first);
    const auto b = parse(second);
    if (!a || !b) {
        return first == second;
    }
    const auto hostA = hostString(*a);
    const auto hostB = hostString(*b);
    return hostA && hostB && *hostA == *hostB;
}

} // namespace quillmar
