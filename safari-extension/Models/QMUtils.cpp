#include "safari-extension/Models/QMUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>

#include "base/QMLogger.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabManager.h"

namespace quillmar::safari {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QMUtils::JSONFile AllFiles[] = { QMUtils::JSONFile::Strings, QMUtils::JSONFile::Constants,
    QMUtils::JSONFile::Timings, QMUtils::JSONFile::Colors };

QString compactText(const QJsonValue& value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return JSONValue::prettyText(value).value_or(QStringLiteral("unknown"));
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(const QJsonValue& value)
{
    return compactText(value);
}
QString describe(const QStringList& value)
{
    return u'[' + value.join(u", ") + u']';
}
template <typename Map> QString describeSorted(const Map& table)
{
    QStringList entries;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        entries.append(it.key() + u": " + describe(it.value()));
    }
    entries.sort();
    return u'[' + entries.join(u", ") + u']';
}

QString describe(const QHash<QString, bool>& value)
{
    return describeSorted(value);
}
QString describe(const std::shared_ptr<JSONWrapper>& value)
{
    return value ? compactText(value->data) : QStringLiteral("unknown");
}
QString describe(const std::function<void()>&)
{
    return QStringLiteral("(Function)");
}

// One line of the state listing: what it names, and the value, which may hold page addresses or
// submitted form data.
struct DumpLine {
    QString label;
    QString value;
};

template <typename Map> void dumpTable(QList<DumpLine>& lines, const Map& table)
{
    QStringList keys = table.keys();
    keys.sort();
    for (const QString& key : keys) {
        lines.append({ QStringLiteral("41234123: key: tabId: ") + key + u" value: ", describe(table.value(key)) });
    }
}

} // namespace

QString describeTable(const QHash<QString, bool>& table)
{
    return describeSorted(table);
}

QString describeTable(const QHash<QString, QStringList>& table)
{
    return describeSorted(table);
}

QString QMUtils::rawValue(JSONFile file)
{
    switch (file) {
    case JSONFile::Strings:
        return QStringLiteral("strings");
    case JSONFile::Constants:
        return QStringLiteral("constants");
    case JSONFile::Timings:
        return QStringLiteral("timings");
    case JSONFile::Colors:
        return QStringLiteral("colors");
    }
    return {};
}

std::optional<QMUtils::JSONFile> QMUtils::fromRawValue(const QString& raw)
{
    for (JSONFile file : AllFiles) {
        if (rawValue(file) == raw) {
            return file;
        }
    }
    return std::nullopt;
}

QMUtils::QMUtils(ExtensionResources resources)
    : m_resources(std::move(resources))
{
}

QJsonValue QMUtils::resourceJSON(JSONFile file)
{
    if (!m_cache) {
        m_cache.emplace();
        for (JSONFile each : AllFiles) {
            loadResourceJSON(each);
        }
    }
    return m_cache->value(file, QJsonObject());
}

void QMUtils::loadResourceJSON(JSONFile file)
{
    const QString name = rawValue(file) + QStringLiteral(".json");
    if (!m_resources.exists(name)) {
        QMLogger::autofill().error(u"couldn't find %{public}@", { name });
        return;
    }
    const std::optional<QByteArray> bytes = m_resources.read(name);
    if (!bytes) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    m_cache->insert(file, document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

// Whether two addresses are the same but for letter case. Case folding keeps a text's length, so
// addresses of different lengths, most of those compared, differ without a look at their letters.
static bool isSameAddress(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool QMUtils::filterUsages(QJsonValue& usages, const QString& url)
{
    // Every credential of a lookup passes here: the line is built only when its output is wanted.
    if (QMLogger::autofill().debugWanted()) {
        QMLogger::autofill().debug(u"Filtering usages2: %{private}@", { compactText(usages) });
    }
    if (!m_usageKinds) {
        const QStringList kinds = resourceJSON(JSONFile::Strings)[u"usages"][u"keys"].toObject().keys();
        m_usageKinds = QSet<QString>(kinds.cbegin(), kinds.cend());
    }
    const QJsonArray all = usages.toArray();
    QVarLengthArray<bool, 16> keep(all.size(), false);
    bool matched = false;
    bool dropped = false;
    qsizetype i = 0;
    for (const QJsonValue& usage : all) {
        const QJsonObject fields = usage.toObject();
        const QString type = JSONValue::textValue(fields.value("type"_L1));
        // Addresses differ in letter case only in their host, which is case-blind.
        if (type == "credWeb"_L1 && isSameAddress(JSONValue::textValue(fields.value("url"_L1)), url)) {
            keep[i] = true;
            matched = true;
        } else {
            keep[i] = m_usageKinds->contains(type);
            dropped = dropped || !keep[i];
        }
        ++i;
    }
    // A list that loses nothing stays as it came.
    if (!usages.isArray() || dropped) {
        QJsonArray kept;
        for (i = 0; i < all.size(); ++i) {
            if (keep[i]) {
                kept.append(all[i]);
            }
        }
        usages = kept;
    }
    return matched;
}

QString lastPathComponent(const QString& path)
{
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QJsonObject buildCredWebObject(CredWebObjectKind kind, const QJsonValue& data)
{
    const auto copied = [&data](const char* name) {
        const QJsonValue value = JSONValue::member(data, QString::fromLatin1(name));
        return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    };
    if (kind == CredWebObjectKind::save) {
        QJsonObject record { { "type", "credWeb" } };
        for (const char* name : { "credId", "url", "navigateUrl", "usernames", "password", "autofillData",
                 "matchUsernames", "forceAssociateUrl" }) {
            record.insert(QString::fromLatin1(name), copied(name));
        }
        return record;
    }
    return {
        { "credId", copied("credId") },
        { "userId", copied("userId") },
        { "timestamp", copied("timestamp") },
        { "application",
            QJsonObject { { "type", "browser" }, { "name", "Safari" }, { "url", copied("urlWithPath") } } },
    };
}

QStringList forEachJSONEntry(const QJsonValue& value)
{
    QList<std::pair<QString, QString>> entries;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            entries.append({ QString::number(i), JSONValue::prettyText(array[i]).value_or(QStringLiteral("unknown")) });
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            entries.append({ it.key(), JSONValue::prettyText(it.value()).value_or(QStringLiteral("unknown")) });
        }
    }
    QStringList lines;
    for (const auto& [key, text] : std::as_const(entries)) {
        lines.append(u'"' + key + u"\": " + text);
        // The member's name shows; its value, what a page or the user gave, stays private.
        QMLogger::autofill().debug(u"\"%{public}@\": %{private}@", { key, text });
    }
    return lines;
}

QStringList dumpExtensionState(const QMBackground& background, const QMTabManager& tabManager)
{
    QList<DumpLine> lines;
    dumpTable(lines, background.urlsConnected);
    {
        QStringList keys = background.processPageAfterSubmitLock.keys();
        keys.sort();
        for (const QString& key : keys) {
            lines.append({ QStringLiteral("41234123: key: tabId: ") + key + u" value: ",
                describe(background.processPageAfterSubmitLock.value(key)) });
        }
    }
    dumpTable(lines, background.processRememberPasswordLock);
    dumpTable(lines, background.rememberPasswordData);
    dumpTable(lines, background.nextPageDataCache);
    dumpTable(lines, background.startProcessPageAfterSubmitQueue);
    dumpTable(lines, background.usernameSubmittedOnPreviousPage);
    dumpTable(lines, background.credSubmittedOnPreviousPage);
    dumpTable(lines, background.resetCredSubmittedOnPreviousPage);
    const QMBackground::ConnectedStart& pending = background.cqStart;
    lines.append({ QStringLiteral("41234123:  data: "), compactText(pending.data) });
    lines.append({ QStringLiteral("41234123:  tabIDs: "), describe(pending.tabIDs) });
    dumpTable(lines, background.emulateLock);
    dumpTable(lines, background.requiresInteractionForAutoSubmit);

    QStringList pendingDeletion;
    for (auto it = tabManager.pendingDeletion().cbegin(); it != tabManager.pendingDeletion().cend(); ++it) {
        pendingDeletion.append(it.key() + u": " + QString::number(it.value()));
    }
    pendingDeletion.sort();
    QStringList checkIns;
    for (auto it = tabManager.tabIdCache().cbegin(); it != tabManager.tabIdCache().cend(); ++it) {
        checkIns.append(it.key() + u": " + it.value().toString(Qt::ISODateWithMs));
    }
    checkIns.sort();
    lines.append({ QStringLiteral("41234123: tabs: "), describe(tabManager.tabs()) });
    lines.append({ QStringLiteral("41234123: runningTabCount: "), QString::number(tabManager.tabs().size()) });
    lines.append({ QStringLiteral("41234123: activePage: "), tabManager.activePage().value_or(QStringLiteral("nil")) });
    lines.append({ QStringLiteral("41234123: pendingDeletion: "), describe(pendingDeletion) });
    lines.append({ QStringLiteral("41234123: tabIdCache: "), describe(checkIns) });
    // The values hold page addresses and submitted form data: private. What each line names shows.
    QStringList texts;
    for (const DumpLine& line : std::as_const(lines)) {
        QMLogger::autofill().debug(u"%{public}@%{private}@", { line.label, line.value });
        texts.append(line.label + line.value);
    }
    return texts;
}

} // namespace quillmar::safari
