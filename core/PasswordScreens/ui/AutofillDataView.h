#pragma once

#include <QWidget>

#include "core/Passkeys/AutofillData.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"

namespace quillmar {

class Pasteboard;

// The stored web-form inputs of one usage of an item, read only, one row each: the initial username,
// the unclassified inputs, then the usernames. A password-type input is a hidden row whose reveal and
// copy pass `callback` (the detail's gate); a holder without the view right may do neither. Address
// inputs offer to open only what looks like a web address.
class AutofillDataView : public QWidget {
    Q_OBJECT

public:
    AutofillDataView(const AutofillData& autofillData, bool canViewSecrets, VaultObjectSecureFieldView::Gate callback,
        Pasteboard& pasteboard, VaultObjectURLView::Opener openURL = VaultObjectURLView::desktopOpener(),
        QWidget* parent = nullptr);

    int rowCount() const { return m_rowCount; }

private:
    int m_rowCount = 0;
};

} // namespace quillmar
