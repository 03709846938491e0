#pragma once

#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"

namespace quillmar {

// A plain labelled value of an item, copied by a click.
class VaultObjectItemView : public VaultObjectItemViewContainer {
    Q_OBJECT

public:
    VaultObjectItemView(const QString& title, const QString& value, Pasteboard& pasteboard, QWidget* parent = nullptr);
};

} // namespace quillmar
