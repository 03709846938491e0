#pragma once

#include <optional>

#include <QStringList>

#include "platform/Safari/SafariExtensionHost.h"

namespace quillmar::platform {

// A scripted browser: the state it reports (or a failure), and the preferences it was asked to open.
class MemorySafariExtensionHost : public SafariExtensionHost {
public:
    // Nothing: every question fails.
    std::optional<bool> enabled;
    int stateQueries = 0;
    QStringList preferencesOpened;

    QCoro::Task<bool> state(QString bundleId) override
    {
        Q_UNUSED(bundleId);
        ++stateQueries;
        if (!enabled) {
            throw SafariExtensionError(QStringLiteral("Safari is not available on this system"));
        }
        co_return *enabled;
    }
    QCoro::Task<> showPreferences(QString bundleId) override
    {
        preferencesOpened.append(bundleId);
        co_return;
    }
};

} // namespace quillmar::platform
