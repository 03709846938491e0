#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// The item's free-text note, under "note" inside "data".
class MetaNote {
public:
    MetaNote() = default;
    explicit MetaNote(QJsonObject dictionary);
    static MetaNote withNote(const QString& note);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    QString note() const;
    void setNote(const QString& note);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
