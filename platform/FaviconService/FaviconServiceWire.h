#pragma once

#include <QStringView>

namespace quillmar::platform::PictoloadWire {

// The icon service on the session bus: its name (activated on demand), object and interface.
inline constexpr QStringView ServiceName = u"com.quillmar.Pictoload";
inline constexpr QStringView ObjectPath = u"/com/quillmar/Pictoload";
inline constexpr QStringView Interface = u"com.quillmar.Pictoload";
inline constexpr QStringView LoadImageFrom = u"LoadImageFrom";

// Error names: the loader's own (code in the table below), and the favicon finder's, one name per kind.
inline constexpr QStringView LoaderErrorDomain = u"com.quillmar.Pictoload.LoaderError";
inline constexpr QStringView FinderErrorDomain = u"com.quillmar.Pictoload.FinderError";
inline constexpr QStringView InvalidHostname = u"InvalidHostname"; // -1
inline constexpr QStringView FailedToLoadFavicon = u"FailedToLoadFavicon"; // -2
inline constexpr QStringView FailedToEncodeImage = u"FailedToEncodeImage"; // -3

// Finder kinds that mean the site never answered (no name, no connection, no TLS, too slow): worth
// asking again another time.
inline constexpr QStringView FinderUnreachableKinds[]
    = { u"HostNotFound", u"ConnectionFailed", u"TlsFailed", u"TimedOut" };

// The largest reply a client accepts: a 128×128 PNG is far smaller.
inline constexpr qsizetype MaxReplyBytes = 1024 * 1024;

} // namespace quillmar::platform::PictoloadWire
