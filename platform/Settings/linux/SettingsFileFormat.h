#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantMap>

namespace quillmar::platform {

// The bytes of a suite file, apart from the file and its watcher: one JSON object from names to
// values. `FileSettingsStore` reads and writes its file through these, and the fuzzer feeds them bytes.
class SettingsFileFormat {
public:
    // The names and values the bytes hold, as a store keeps them; blank bytes are an
    // empty suite, and anything but a JSON object is no suite at all (nothing).
    static std::optional<QVariantMap> read(QByteArrayView bytes);

    // The bytes of a suite holding `contents`.
    static QByteArray write(const QVariantMap& contents);

    // A store looks a name up by its normalised form (no empty, leading, trailing or doubled slash),
    // so a name another writer stored in any other form can never be read, written or watched; a
    // write keeps it in the file.
    static bool isReadableKey(const QString& key);

    // What a store lists and reads from the names and values of a file: the readable names.
    static QVariantMap readableContents(const QVariantMap& contents);
};

} // namespace quillmar::platform
