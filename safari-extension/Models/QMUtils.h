#pragma once

#include <optional>

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>

#include "safari-extension/Models/ExtensionResources.h"

namespace quillmar::safari {

class QMBackground;
class QMTabManager;

// The shipped JSON files, read once (all four on the first use) and served from memory.
class QMUtils {
public:
    enum class JSONFile { Strings, Constants, Timings, Colors };
    static QString rawValue(JSONFile file);
    static std::optional<JSONFile> fromRawValue(const QString& rawValue);

    explicit QMUtils(ExtensionResources resources = ExtensionResources());

    // The file's value; an empty object when it is missing or no JSON.
    QJsonValue resourceJSON(JSONFile file);

    // Keeps the usages that fit the page `url` (a web usage of that address, whatever its letter case,
    // or a kind the texts file lists); true when a web usage of that address was among them.
    bool filterUsages(QJsonValue& usages, const QString& url);

private:
    void loadResourceJSON(JSONFile file);

    ExtensionResources m_resources;
    std::optional<QHash<JSONFile, QJsonValue>> m_cache;
    // The usage kinds the texts file names, read on the first filtering.
    std::optional<QSet<QString>> m_usageKinds;
};

// A counter several callbacks share.
struct IntObj {
    qint64 value = 0;
};

// The last non-empty piece of a path; the empty text when there is none.
QString lastPathComponent(const QString& path);

enum class CredWebObjectKind { save, used };
// The save request or the usage report the remember-password flow sends, from a tab's credential data;
// members the data lacks are null.
QJsonObject buildCredWebObject(CredWebObjectKind kind, const QJsonValue& data);

// A table's text for a diagnostic line, its entries sorted by key.
QString describeTable(const QHash<QString, bool>& table);
QString describeTable(const QHash<QString, QStringList>& table);

// One debug line per member of a JSON value; the lines are also returned.
QStringList forEachJSONEntry(const QJsonValue& value);
// The background's and the tab manager's state, one "41234123: " line each; the lines are also logged.
QStringList dumpExtensionState(const QMBackground& background, const QMTabManager& tabManager);

} // namespace quillmar::safari
