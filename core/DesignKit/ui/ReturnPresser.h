#pragma once

#include <QObject>

class QPushButton;

namespace quillmar {

// Lets a push button answer Return as well as Space while it has the focus. Outside a dialog a push
// button answers Space only, and inside one only an auto-default button takes Return, which is then
// drawn as the window's default button whenever it has the focus. Owned by the button.
class ReturnPresser : public QObject {
    Q_OBJECT

public:
    static void install(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReturnPresser(QPushButton* button);

    QPushButton* m_button;
};

} // namespace quillmar
