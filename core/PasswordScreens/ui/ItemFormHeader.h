#pragma once

#include <QWidget>

class QPushButton;

namespace quillmar {

class ToolbarLoadingButton;

// The bar over an item form: its Cancel button, the screen's title in the middle and its Save
// button.
class ItemFormHeader : public QWidget {
    Q_OBJECT

public:
    ItemFormHeader(QPushButton* cancel, const QString& title, ToolbarLoadingButton* save, QWidget* parent = nullptr);
};

} // namespace quillmar
