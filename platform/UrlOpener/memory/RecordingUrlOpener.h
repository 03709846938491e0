#pragma once

#include <QList>

#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar::platform {

// Keeps every address it is asked to open; tests choose whether a browser "took" it.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return accepts;
    }

    QList<QUrl> opened;
    bool accepts = true;
};

} // namespace quillmar::platform
