#pragma once

namespace quillmar::platform {
class SettingsStore;
}

namespace quillmar::safari {

// Whether the user accepted the end-user agreement, which the application stores in the group suite.
// Once accepted the answer is kept for the process, and the extension acknowledges it there once;
// without the suite it counts as not accepted.
class QMLicenseAgreement {
public:
    explicit QMLicenseAgreement(platform::SettingsStore* groupDefaults = nullptr)
        : m_groupDefaults(groupDefaults)
    {
    }

    void setGroupDefaults(platform::SettingsStore* groupDefaults) { m_groupDefaults = groupDefaults; }
    bool isAccepted();

private:
    platform::SettingsStore* m_groupDefaults;
    bool m_licenseAgreement = false;
};

} // namespace quillmar::safari
