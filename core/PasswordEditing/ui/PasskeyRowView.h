#pragma once

#include <QWidget>

#include "core/Vault/CredPasskey.h"

namespace quillmar {

// The read-only row standing for an item's passkey in the item form: captioned "passkey", with its
// creation date ("Created Jan 5, 2024", or "Passkey is Created" when none is known) and the passkey
// mark. It copies nothing.
class PasskeyRowView : public QWidget {
    Q_OBJECT

public:
    explicit PasskeyRowView(const CredPasskey& passkey, QWidget* parent = nullptr);

    static QString createdText(const CredPasskey& passkey);
};

} // namespace quillmar
