#pragma once

#include <QObject>
#include <QPointer>

namespace quillmar {

class AppContext;
class Clock;
class NotificationCenter;
class TwoFactorChecker;

// Answers a screen's two-factor checker: while the checker asks for the PIN, the PIN screen is shown
// for `anchor`, the content the PIN guards: in the main application as a popover (320 to 430 px wide)
// above the leading point of that content, whatever control started the check; as a sheet in the
// hosts that fill credentials or answer passkey requests. A confirmed PIN runs the checker's waiting action
// once; closing the PIN screen leaves it waiting and ends the checker's request.
class TwoFactorAlert : public QObject {
    Q_OBJECT

public:
    TwoFactorAlert(QWidget* anchor, TwoFactorChecker& checker, const AppContext& context, NotificationCenter& center,
        Clock& clock);

    // The popover or sheet on screen, if any.
    QWidget* presentation() const { return m_presentation; }

private:
    void checkingChanged(bool checking);

    QPointer<QWidget> m_anchor;
    QPointer<TwoFactorChecker> m_checker;
    bool m_inMainApplication;
    NotificationCenter& m_center;
    Clock& m_clock;
    QPointer<QWidget> m_presentation;
};

} // namespace quillmar
