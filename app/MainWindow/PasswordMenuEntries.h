#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace quillmar {

class VaultObject;

// The password commands of the Edit menu, in menu order: titles, shortcuts, enabling and what each
// posts, from whether any account exists and which item has the focus. Pure, so the menu and its
// tests read the same answer.
class PasswordMenuEntries {
public:
    struct Entry {
        // The notification the entry posts.
        QString name;
        QString title;
        QKeySequence shortcut;
        bool enabled = false;
        // Entries of one section share a number; the menu puts separators between sections.
        int section = 0;
        // A second chord for the same command, not shown in the menu.
        QKeySequence alternateShortcut = {};
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    PasswordMenuEntries() = delete;

    static QList<Entry> entries(bool hasAnyUser, const VaultObject* focused);
};

} // namespace quillmar
