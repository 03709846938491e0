#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

SettingsStore::SettingsStore(QString suiteName, QObject* parent)
    : QObject(parent)
    , m_suiteName(std::move(suiteName))
{
}

} // namespace quillmar::platform
