#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "base/EnumTable.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// The program through which an item was used, part of a usage-history entry.
class UsageHistoryApplication {
public:
    enum class Kind { browser, app };

    UsageHistoryApplication() = default;
    explicit UsageHistoryApplication(QJsonObject dictionary);
    UsageHistoryApplication(Kind type, const QString& name, const std::optional<QString>& url);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    // `app` also for any text but "browser" and "app".
    Kind type() const;
    void setType(Kind type);
    // "Quillmar iOS" when the key holds no text: the name other clients read for this one.
    QString name() const;
    void setName(const QString& name);
    std::optional<QString> url() const;
    void setUrl(const std::optional<QString>& url);

private:
    RecordStorage m_storage;
};

} // namespace quillmar

template <>
inline constexpr auto quillmar::enumTable<quillmar::UsageHistoryApplication::Kind> = quillmar::makeEnumTable<
    quillmar::UsageHistoryApplication::Kind, QStringView>(u"Kind",
    { { quillmar::UsageHistoryApplication::Kind::browser, u"browser", u"browser" },
        { quillmar::UsageHistoryApplication::Kind::app, u"app", u"app" } });
