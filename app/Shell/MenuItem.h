#pragma once

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// The application's own menu items, in menu order; the text is the item's title.
enum class MenuItem {
    cleanupPreviousVersion,
    accounts,
    addPassword,
    addKey,
    manageAccounts,
    importPasswords,
    exportPasswords,
    allPasswords,
    favorites,
    sharedPasswords,
    checkForUpdates,
    lockQuillmar,
    help,
    about,
};

template <>
inline constexpr auto enumTable<MenuItem> = makeEnumTable<MenuItem, int>(u"MenuItem",
    {
        { MenuItem::cleanupPreviousVersion, 0, u"Cleanup Previous Version of Quillmar..." },
        { MenuItem::accounts, 1, u"Accounts" },
        { MenuItem::addPassword, 2, u"Add Password..." },
        { MenuItem::addKey, 3, u"Add Key..." },
        { MenuItem::manageAccounts, 4, u"Manage Accounts..." },
        { MenuItem::importPasswords, 5, u"Import..." },
        { MenuItem::exportPasswords, 6, u"Export..." },
        { MenuItem::allPasswords, 7, u"All Passwords" },
        { MenuItem::favorites, 8, u"Favorites" },
        { MenuItem::sharedPasswords, 9, u"Shared Passwords" },
        { MenuItem::checkForUpdates, 10, u"Check for Updates\u2026" },
        { MenuItem::lockQuillmar, 11, u"Lock Quillmar" },
        { MenuItem::help, 12, u"Help..." },
        { MenuItem::about, 13, u"About Quillmar" },
    });

} // namespace quillmar
