#pragma once

#include <QWidget>

class QFrame;

namespace quillmar {

// The framed card at the top of an item's detail (and of its editing form): the header on the screen
// background above the card, the content inside a rounded, outlined card, and the footer below it.
// Takes the three widgets; header and footer may be null.
class PasswordDetailBorderedSection : public QWidget {
    Q_OBJECT

public:
    PasswordDetailBorderedSection(QWidget* content, QWidget* header, QWidget* footer, QWidget* parent = nullptr);

    QFrame* card() const { return m_card; }

private:
    QFrame* m_card;
};

} // namespace quillmar
