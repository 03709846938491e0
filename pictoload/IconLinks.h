#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace quillmar::pictoload {

// The icon addresses a site's page names, best first: its <link> elements whose rel is "icon",
// "shortcut icon", "apple-touch-icon" or "apple-touch-icon-precomposed" (in page order), then the
// site's "/favicon.ico". Only https addresses on any host count (a page cannot send the service to a
// file or another scheme); duplicates are dropped and at most `MaxCandidates` are given.
class IconLinks {
public:
    static constexpr qsizetype MaxCandidates = 8;

    static QList<QUrl> find(const QByteArray& html, const QUrl& page);
};

} // namespace quillmar::pictoload
