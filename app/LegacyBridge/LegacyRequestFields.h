#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quillmar {

// Strict reading of a plain-protocol frame, as a decoder of its record would: a missing required key
// or a value of another JSON type throws `DecodingError` (answered as an invalid request).
class LegacyRequestFields {
public:
    LegacyRequestFields() = delete;

    // The frame's "data" object.
    static QJsonObject dataObject(const QByteArray& frame);
    static QJsonObject objectField(const QJsonObject& object, const QString& key);
    static bool boolField(const QJsonObject& object, const QString& key);
    static int intField(const QJsonObject& object, const QString& key);
};

} // namespace quillmar
