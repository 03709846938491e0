#include "app/Shell/CheckForUpdatesViewModel.h"

#include "platform/Updater/Updater.h"

namespace quillmar {

CheckForUpdatesViewModel::CheckForUpdatesViewModel(platform::Updater& updater, QObject* parent)
    : QObject(parent)
    , m_updater(updater)
{
    // Connected with this object as the receiver: a change announced on the update service's thread
    // is queued to ours, so the menu only ever reads the value on the main thread.
    connect(&updater, &platform::Updater::canCheckForUpdatesChanged, this, &CheckForUpdatesViewModel::receive);
    receive(updater.canCheckForUpdates());
}

void CheckForUpdatesViewModel::checkForUpdates()
{
    m_updater.checkForUpdates();
}

void CheckForUpdatesViewModel::receive(bool canCheck)
{
    if (m_canCheck == canCheck) {
        return;
    }
    m_canCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

} // namespace quillmar
