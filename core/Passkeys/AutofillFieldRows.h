#pragma once

#include <optional>

#include <QString>

#include "core/DesignKit/TextContentType.h"
#include "core/Passkeys/HTMLInputField.h"

namespace quillmar {

// Which row each stored web-form input of an item gets on the detail screen, and what its editing
// row offers. Pure: the views only draw what this gives.
class AutofillFieldRows {
public:
    enum class Kind { secure, url, plain };

    struct Row {
        Kind kind = Kind::plain;
        QString title;
        QString value;
        // url rows: whether the value looks like a web address (only then is opening offered).
        bool isURL = false;
        // secure rows: whether the hidden value may be revealed or copied at all. A holder without
        // the view right on the item may do neither, as for the item's own password.
        bool canViewSecret = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    struct EditRow {
        bool isSecure = false;
        std::optional<TextContentType> contentType;
        QString placeholder;
        friend bool operator==(const EditRow&, const EditRow&) = default;
    };

    AutofillFieldRows() = delete;

    // Nothing for an empty input.
    static std::optional<Row> row(const HTMLInputField& input, bool canViewSecrets);
    // Nothing for an empty input.
    static std::optional<EditRow> editRow(const HTMLInputField& input);
};

} // namespace quillmar
