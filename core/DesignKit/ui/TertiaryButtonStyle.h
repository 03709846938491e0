#pragma once

#include <QObject>

#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

// Keeps a push button in the text-only look, greyed while its window is not the active one: it
// restyles the button each time the window gains or loses activation. Owned by the button.
class TertiaryButtonStyle : public QObject {
    Q_OBJECT

public:
    static void apply(QPushButton* button, ButtonRole role = ButtonRole::none);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TertiaryButtonStyle(QPushButton* button, ButtonRole role);
    void restyle();

    QPushButton* m_button;
    ButtonRole m_role;
};

} // namespace quillmar
