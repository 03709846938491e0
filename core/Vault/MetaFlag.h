#pragma once

#include <QJsonObject>
#include <QStringView>

#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// A meta entry whose content is one flag inside "data": archived ("archived"), two-factor and Chime
// two-factor ("enabled"). `Kind::Key` names the flag's key; `Kind` also tells the kinds apart.
template <typename Kind> class MetaFlag {
public:
    MetaFlag() = default;
    explicit MetaFlag(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }
    explicit MetaFlag(bool value) { set(value); }

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    bool value() const { return inner().flag(Kind::Key); }
    // Other keys inside "data" stay.
    void set(bool value)
    {
        RecordStorage data = inner();
        data.set(Kind::Key, value);
        m_storage.set(u"data", data);
    }

private:
    RecordStorage inner() const
    {
        RecordStorage fallback;
        fallback.set(Kind::Key, false);
        return m_storage.value<RecordStorage>(u"data").value_or(fallback);
    }

    RecordStorage m_storage;
};

} // namespace quillmar
