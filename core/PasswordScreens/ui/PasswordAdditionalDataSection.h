#pragma once

#include <QString>
#include <QWidget>

namespace quillmar {

// An unframed section below an item's detail card (websites, note, autofill data, dates): the
// optional header as its first row, the content, then the optional footer, inset by the fields'
// padding. Takes the widgets; header and footer may be null.
class PasswordAdditionalDataSection : public QWidget {
    Q_OBJECT

public:
    PasswordAdditionalDataSection(
        QWidget* content, QWidget* header = nullptr, QWidget* footer = nullptr, QWidget* parent = nullptr);
    // A header that is the title, shown as it stands.
    PasswordAdditionalDataSection(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

} // namespace quillmar
