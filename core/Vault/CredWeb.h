#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/RecordStorage.h"
#include "core/Passkeys/AutofillData.h"

namespace quillmar {

// A web usage of an item: the address the credential belongs to, the address to open for it, and
// the form fields recorded for filling the site (kept as their stored dictionary).
class CredWeb {
public:
    CredWeb() = default;
    // Takes a stored usage dictionary unchanged; keys no property names are kept.
    explicit CredWeb(QJsonObject dictionary);
    CredWeb(const QString& url, const QString& navigateUrl, std::optional<AutofillData> autofillData = std::nullopt);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    QString url() const;
    void setUrl(const QString& url);
    QString navigateUrl() const;
    void setNavigateUrl(const QString& navigateUrl);
    // The recorded form fields; none when the key holds no dictionary. Setting none removes the key.
    std::optional<AutofillData> autofillData() const;
    void setAutofillData(const std::optional<AutofillData>& autofillData);

    // Whether `url` has the same host as this usage's address, or else as its address to open.
    bool hasSameHost(const QString& url) const;

    friend bool operator==(const CredWeb& a, const CredWeb& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
