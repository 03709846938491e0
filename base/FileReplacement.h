#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace quillmar {

// Who may read a replaced file: its owner alone, or everyone (a file another program of the desktop
// reads, such as an autostart entry). Only the owner ever writes it.
enum class FileReaders { owner, everyone };

// Puts new content in the place of a file whole or not at all: the bytes go to a new file of our own
// beside it, created where nothing was (never through a link, never into a file another holds open),
// with its final permissions before its first byte (where the file system keeps permissions; where
// it does not, this is logged and the file written anyway), and every write and the flush to the disk are
// checked before that file is renamed over the old one. On any failure the old file (or its absence)
// is left exactly as it was and the new one is removed.
//
// Qt's QSaveFile is not used: opened buffered, its commit reports success when the last flush fails
// on a full disk, and then renames the short file over the old one.
class FileReplacement {
public:
    FileReplacement() = delete;

    // The failure's description, as the system words it ("No space left on device"), or nothing once
    // `path` holds `bytes`. A copy left half made by a process that ended mid-write is named `path`
    // followed by a dot and six characters.
    [[nodiscard]] static std::optional<QString> write(const QString& path, QByteArrayView bytes, FileReaders readers);
};

} // namespace quillmar
