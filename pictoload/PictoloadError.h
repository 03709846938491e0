#pragma once

#include <stdexcept>

#include <QString>

#include "platform/FaviconService/FaviconServiceWire.h"

namespace quillmar::pictoload {

// A failed icon request as it travels back over the bus: the error name (domain and kind) and its
// description. The loader's own errors carry the codes the clients know (-1, -2, -3); the finder's
// say which step of reaching the site or its icons failed.
class PictoloadError : public std::runtime_error {
public:
    PictoloadError(QStringView domain, QStringView kind, const QString& description)
        : std::runtime_error(description.toStdString())
        , m_name(domain + u'.' + kind)
        , m_description(description)
    {
    }

    static PictoloadError loader(QStringView kind, const QString& description)
    {
        return { platform::PictoloadWire::LoaderErrorDomain, kind, description };
    }
    static PictoloadError finder(QStringView kind, const QString& description)
    {
        return { platform::PictoloadWire::FinderErrorDomain, kind, description };
    }

    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }

private:
    QString m_name;
    QString m_description;
};

// The finder's kinds besides those that mean the site never answered (FinderUnreachableKinds).
namespace FinderKind {
inline constexpr QStringView HostNotFound = u"HostNotFound";
inline constexpr QStringView ConnectionFailed = u"ConnectionFailed";
inline constexpr QStringView TlsFailed = u"TlsFailed";
inline constexpr QStringView TimedOut = u"TimedOut";
// The site answered, but not with something usable.
inline constexpr QStringView HttpStatus = u"HttpStatus";
inline constexpr QStringView TooLarge = u"TooLarge";
inline constexpr QStringView TooManyRedirects = u"TooManyRedirects";
inline constexpr QStringView InsecureRedirect = u"InsecureRedirect";
inline constexpr QStringView NoIconFound = u"NoIconFound";
} // namespace FinderKind

} // namespace quillmar::pictoload
