#include "safari-extension/Models/QMLicenseAgreement.h"

#include "platform/Settings/SettingsStore.h"

namespace quillmar::safari {

static const platform::SettingKey<bool> licenseAgreementKey { u"licenseAgreement", false };
static const platform::SettingKey<bool> licenseAckKey { u"licenseAck", false };

bool QMLicenseAgreement::isAccepted()
{
    if (m_licenseAgreement) {
        return true;
    }
    if (!m_groupDefaults) {
        return false;
    }
    const bool accepted = m_groupDefaults->value(licenseAgreementKey);
    if (accepted) {
        m_licenseAgreement = true;
        m_groupDefaults->setValue(licenseAckKey, true);
    }
    return accepted;
}

} // namespace quillmar::safari
