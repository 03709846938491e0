#pragma once

#include "platform/LoginItem/LoginItem.h"

namespace quillmar::platform {

// The XDG autostart entry "Quillmar.desktop" in the user's autostart folder (under
// $XDG_CONFIG_HOME), which every freedesktop session reads at login. An entry the user hid
// ("Hidden=true") counts as not registered.
class XdgAutostartLoginItem : public LoginItem {
public:
    static constexpr QStringView EntryName = u"Quillmar.desktop";

    // `autostartFolder`: where the entry lives; `executable`: the program the entry starts.
    XdgAutostartLoginItem(QString autostartFolder, QString executable);

    // The user's autostart folder.
    static QString defaultFolder();

    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;
    // The desktops have no common panel of autostart entries to open: this only logs.
    void openSystemSettings() override;

    QString entryPath() const;
    // The entry's text for `executable`; the path is quoted as the desktop-entry format asks.
    static QByteArray entryText(const QString& executable);

private:
    QString m_folder;
    QString m_executable;
};

} // namespace quillmar::platform
