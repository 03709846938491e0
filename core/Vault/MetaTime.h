#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>

#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// A meta entry whose content is one time inside "data": created ("createdAt") and updated
// ("updatedAt").
template <typename Kind> class MetaTime {
public:
    MetaTime() = default;
    explicit MetaTime(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }
    explicit MetaTime(const QDateTime& time) { set(time); }
    static MetaTime now() { return MetaTime(QDateTime::currentDateTimeUtc()); }

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<QDateTime> value() const { return inner().template value<QDateTime>(Kind::Key); }
    // None removes the key inside "data" and leaves "data" in place.
    void set(const std::optional<QDateTime>& time)
    {
        RecordStorage data = inner();
        data.set(Kind::Key, time);
        m_storage.set(u"data", data);
    }

private:
    RecordStorage inner() const { return m_storage.value<RecordStorage>(u"data").value_or(RecordStorage()); }

    RecordStorage m_storage;
};

} // namespace quillmar
