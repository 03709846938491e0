#pragma once

#include <QWidget>

class QLabel;

namespace quillmar {

// A form field's inline error (the registration form, the e-mail screen): a warning sign and the text
// in red, in the footnote style, invisible but keeping its room while the text is empty.
class ErrorLabel : public QWidget {
    Q_OBJECT

public:
    explicit ErrorLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    bool showsText() const;

private:
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace quillmar
