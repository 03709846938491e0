#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace quillmar::safari {

// Reads the files the extension ships with (texts, constants, timings, colours, the suffix list):
// from the built-in resource by default, from another folder when a test points it there.
class ExtensionResources {
public:
    static constexpr QStringView BuiltIn = u":/safari-extension";

    explicit ExtensionResources(QString folder = BuiltIn.toString());

    const QString& folder() const { return m_folder; }
    // The file's bytes, or nothing when it is missing or unreadable.
    std::optional<QByteArray> read(const QString& fileName) const;
    bool exists(const QString& fileName) const;

private:
    QString m_folder;
};

} // namespace quillmar::safari
