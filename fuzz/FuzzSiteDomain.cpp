// Site domains and hosts of web addresses, as vault items and browser pages give them. A site
// domain is its own site domain, and the comparisons agree with it.

#include "core/Foundation/URLUtil.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two addresses when the input holds a line break, so that the comparisons see unlike pairs.
    const QString input = fuzz::text(data, size);
    const qsizetype split = input.indexOf(u'\n');
    const QString first = split < 0 ? input : input.left(split);
    const QString second = split < 0 ? input : input.mid(split + 1);

    const QString site = URLUtil::prettyDomainName(first);
    URLUtil::isValidURL(first);
    URLUtil::isSameHost(first, second);
    const std::optional<QString> host = URLUtil::hostString(QUrl(first, QUrl::StrictMode));

    const bool hasSite = URLUtil::isSameDomain(first, first);
    fuzz::require(URLUtil::isSameDomain(first, second) == URLUtil::isSameDomain(second, first),
        "the site comparison is symmetric");
    fuzz::require(
        URLUtil::isSameHost(first, second) == URLUtil::isSameHost(second, first), "the host comparison is symmetric");
    if (hasSite) {
        fuzz::require(URLUtil::prettyDomainName(site) == site, "a site domain is its own site domain");
        fuzz::require(URLUtil::isDomainName(site), "a site domain is a domain name");
        fuzz::require(URLUtil::isSameDomain(URLUtil::Domain { site }, first), "an address belongs to its own site");
    }
    if (host) {
        fuzz::require(*host == host->toLower(), "hosts are lower case");
    }
    return 0;
}
