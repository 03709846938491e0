#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/RecordStorage.h"
#include "core/Passkeys/HTMLInputFieldType.h"

namespace quillmar {

// One input of a web form as a saved login remembers it: a dictionary record under the keys "id",
// "type", "label", "name", "value", "option" and "autocomplete" (all texts). Keys it does not name
// and values of another kind stay in the dictionary; such values read as absent.
class HTMLInputField {
public:
    HTMLInputField() = default;
    explicit HTMLInputField(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }
    // A field holding exactly "type", "label" and "value".
    HTMLInputField(const HTMLInputFieldType& type, const QString& label, const QString& value);

    // The form the browser bridge sends: "value" must be a string (else `DecodingError`); the other
    // keys are kept when they hold strings and left out otherwise; unknown keys are dropped.
    static HTMLInputField fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    QJsonObject rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<QString> id() const;
    void setId(const std::optional<QString>& id);
    std::optional<HTMLInputFieldType> type() const;
    void setType(const std::optional<HTMLInputFieldType>& type);
    std::optional<QString> label() const;
    void setLabel(const std::optional<QString>& label);
    std::optional<QString> name() const;
    void setName(const std::optional<QString>& name);
    // "" when missing; writing stores the text, an empty one too.
    QString value() const;
    void setValue(const QString& value);
    std::optional<QString> option() const;
    void setOption(const std::optional<QString>& option);
    std::optional<QString> autocomplete() const;
    void setAutocomplete(const std::optional<QString>& autocomplete);

    // The first non-empty of label, name and id; "". Writing sets both label and name.
    QString viewLabel() const;
    void setViewLabel(const QString& text);

    // No text under "label", "name" or "id", no readable "type" and an empty value. Presence counts,
    // not content: a stored empty label makes the field non-empty.
    bool isEmpty() const;

    // id, type, label, name, value, option and autocomplete all equal; absent equals absent only.
    friend bool operator==(const HTMLInputField& a, const HTMLInputField& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
