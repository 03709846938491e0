// The short road to the site domain of a plain web address against the full parse: for every text the
// short road takes, both give the same site domain and agree on whether the text has a host, since that
// decides which site a stored login is offered to. The https form of any text, read off a plain
// address without a parse, is the parsed address's text.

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
    const QString text = fuzz::text(data, size);
    const std::optional<QUrl> secured = URLUtil::secureWebAddress(text);
    fuzz::require(URLUtil::secureWebAddressText(text) == (secured ? std::optional(secured->toString()) : std::nullopt),
        "an address's https text is its parsed https address's text");
    const std::optional<detail::SiteDomain> plain = detail::siteDomainOfPlainAddress(text);
    if (!plain) {
        return 0;
    }
    const detail::SiteDomain full = detail::siteDomainOfAnyText(text);
    fuzz::require(plain->domain == full.domain, "a plain address has the site domain the full parse gives");
    fuzz::require(plain->hasHost == full.hasHost, "a plain address has a host when the full parse finds one");
    fuzz::require(URLUtil::prettyDomainName(text) == full.domain, "the cached site domain is the full parse's");
    return 0;
}
