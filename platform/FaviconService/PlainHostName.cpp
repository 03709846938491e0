#include "platform/FaviconService/PlainHostName.h"

namespace quillmar::platform {

bool isPlainHostName(QStringView host)
{
    // The longest name DNS allows.
    constexpr qsizetype MaxLength = 253;
    if (host.isEmpty() || host.size() > MaxLength) {
        return false;
    }
    QChar previous = u'.';
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (u == u'.') {
            if (previous == u'.') {
                return false;
            }
        } else if (!plain) {
            return false;
        }
        previous = c;
    }
    return previous != u'.';
}

} // namespace quillmar::platform
