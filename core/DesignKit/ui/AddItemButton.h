#pragma once

#include <functional>

#include <QWidget>

class QPushButton;

namespace quillmar {

// A centred button in the secondary look: a "plus" symbol and the title, running the action on
// each click.
class AddItemButton : public QWidget {
    Q_OBJECT

public:
    AddItemButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
    ~AddItemButton() override;

    QPushButton* button() const { return m_button; }

private:
    void paintSymbol();

    QPushButton* m_button;
};

} // namespace quillmar
