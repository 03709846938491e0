#pragma once

#include "core/DesignKit/ui/QMTextField.h"

namespace quillmar {

// The one field in which an e-mail address is typed (signing in, sharing by address): borderless
// inside its container, with the e-mail input hints and no predictions, so both screens take an
// address alike.
class EmailField : public QMTextField {
    Q_OBJECT

public:
    explicit EmailField(QWidget* parent = nullptr);
};

} // namespace quillmar
