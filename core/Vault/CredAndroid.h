#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/RecordStorage.h"
#include "core/Passkeys/AutofillData.h"

namespace quillmar {

// An Android usage of an item: the application's package name and display name, and
// the form fields recorded for filling it (kept as their stored dictionary).
class CredAndroid {
public:
    CredAndroid() = default;
    // Takes a stored usage dictionary unchanged; keys no property names are kept.
    explicit CredAndroid(QJsonObject dictionary);
    CredAndroid(
        const QString& packageName, const QString& prettyName, std::optional<AutofillData> autofillData = std::nullopt);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    QString packageName() const;
    void setPackageName(const QString& packageName);
    QString prettyName() const;
    void setPrettyName(const QString& prettyName);
    // The recorded form fields; none when the key holds no dictionary. Setting none removes the key.
    std::optional<AutofillData> autofillData() const;
    void setAutofillData(const std::optional<AutofillData>& autofillData);

    friend bool operator==(const CredAndroid& a, const CredAndroid& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
