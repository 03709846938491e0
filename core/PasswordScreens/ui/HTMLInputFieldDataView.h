#pragma once

#include <QWidget>

#include "core/Passkeys/HTMLInputField.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"

namespace quillmar {

class Pasteboard;

// One stored web-form input, read only: a hidden row for a password input, whose reveal and copy pass
// `callback`; an address row for an address input, offering to open only what looks like a web
// address; a plain row for any other. An input with nothing in it shows nothing.
class HTMLInputFieldDataView : public QWidget {
    Q_OBJECT

public:
    HTMLInputFieldDataView(const HTMLInputField& input, bool canViewSecrets, VaultObjectSecureFieldView::Gate callback,
        Pasteboard& pasteboard, VaultObjectURLView::Opener openURL = VaultObjectURLView::desktopOpener(),
        QWidget* parent = nullptr);

    const HTMLInputField& input() const { return m_input; }
    // The row shown, or none for an empty input.
    QWidget* row() const { return m_row; }

private:
    HTMLInputField m_input;
    QWidget* m_row = nullptr;
};

} // namespace quillmar
