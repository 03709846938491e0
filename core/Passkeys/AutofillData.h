#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>

#include "core/Foundation/RecordStorage.h"
#include "core/Passkeys/HTMLInputField.h"

namespace quillmar {

// The form inputs a saved login remembers for one site, as the browser client classified them: the
// initial username input, the other inputs, and every username input. A dictionary record stored
// under a usage's "autofillData"; keys it does not name stay in the dictionary.
class AutofillData {
public:
    AutofillData() = default;
    explicit AutofillData(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }

    QJsonObject rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<HTMLInputField> initialUsername() const;
    void setInitialUsername(const std::optional<HTMLInputField>& field);
    // The readable entries (dictionaries) in stored order; empty when the value is no list.
    QList<HTMLInputField> unclassifiedInputsData() const;
    void setUnclassifiedInputsData(const QList<HTMLInputField>& fields);
    QList<HTMLInputField> allUsernames() const;
    void setAllUsernames(const QList<HTMLInputField>& fields);

    // Merges fields the browser submitted, in order. A field whose id matches the initial
    // username's replaces it; otherwise it replaces the first unclassified input with equal text
    // under "id", "name" or "label" (tried in that order); otherwise it is dropped. Nothing is
    // ever added to the lists, and `allUsernames` is not touched.
    void updateInputFields(const QList<HTMLInputField>& fields);

    // Same initial username (or none on both sides) and equal lists, position by position.
    static bool storageEquals(const AutofillData& a, const AutofillData& b);
    friend bool operator==(const AutofillData& a, const AutofillData& b) { return storageEquals(a, b); }

private:
    void updateInputField(const HTMLInputField& field);

    RecordStorage m_storage;
};

} // namespace quillmar
