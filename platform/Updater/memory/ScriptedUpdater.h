#pragma once

#include "platform/Updater/Updater.h"

namespace quillmar::platform {

// An updater whose flag tests set (from any thread) and whose calls they count.
class ScriptedUpdater : public Updater {
    Q_OBJECT

public:
    using Updater::Updater;

    void start() override { ++startCalls; }
    bool canCheckForUpdates() const override { return m_canCheck.loadRelaxed() != 0; }
    void checkForUpdates() override
    {
        if (canCheckForUpdates()) {
            ++checkCalls;
        }
    }

    // Scripting: changes the flag and announces it on the calling thread, as an update service does.
    void setCanCheckForUpdates(bool canCheck)
    {
        m_canCheck.storeRelaxed(canCheck ? 1 : 0);
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }

    int startCalls = 0;
    int checkCalls = 0;

private:
    QAtomicInt m_canCheck = 0;
};

} // namespace quillmar::platform
