#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// The programs that may talk to the vault: the browsers Debian ships (the programs themselves, not
// their launcher scripts) and the lines of an administrator's list file. A path component "*" stands
// for any one directory (a snap or flatpak revision). Every file is looked up anew at each check, so
// an updated browser is matched by its new file. Only files that root owns, in directories that root
// owns, none writable by group or others (a sticky world-writable directory excepted), are trusted:
// anyone else able to replace a listed file could put any program behind a trusted name.
class ExecutableTrust {
public:
    struct Options {
        QStringList builtInPaths = debianBrowsers();
        QString listFile = QStringLiteral("/etc/quillmar/allowed-browsers");
        // Besides root, the owner every file and directory may have: root too, another user in tests.
        quint32 ownerUid = 0;
        // Programs trusted without the ownership rule (the demo's own test client).
        QStringList demoPaths;
    };

    explicit ExecutableTrust(Options options);

    // The trusted file that `running` is (same device and inode), or none.
    std::optional<ExecutableIdentity> match(const ExecutableIdentity& running) const;

    // Every trusted file as it is now, with "*" expanded.
    QList<ExecutableIdentity> trustedExecutables() const;

    // True when `path`, after links, and every directory above it meet the ownership rule.
    bool isSafelyOwned(const QString& path) const;

    static QStringList debianBrowsers();

private:
    QStringList listedPaths() const;
    static QStringList expand(const QString& pattern);
    static std::optional<ExecutableIdentity> identify(const QString& path);

    Options m_options;
};

} // namespace quillmar::platform
