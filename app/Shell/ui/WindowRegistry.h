#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/NotificationCenter.h"

class QWidget;

namespace quillmar {

namespace platform {
class WindowActivation;
}

// Every window of the application, by identifier: single windows ("main", "log", "about", settings)
// exist at most once; window groups ("keyStats" per serial number, "authUser" and "confirmPIN" per
// user id) keep one window per value. Opening a window that is open brings it to the front instead.
// Sizes and colour scheme come from the scene table; contents from the builders the application
// installs. It also answers the browser's "openAuthenticationWindow" and "openConfirmPINWindow" for
// as long as the application runs, whether or not the main window is open, and closes a PIN window
// once no browser request waits on it any more. A password window stays: a password typed late
// still unlocks the account. Both prompts give the focus back when they go, to the window that had it
// when they came (the browser's, or one of ours).
class WindowRegistry : public QObject, public WindowOpener {
    Q_OBJECT

public:
    struct Scene {
        QString title;
        bool perValue = false;
        QSize minimumSize;
        // Fixed scenes are exactly `minimumSize`.
        bool fixedSize = false;
        // The first size of a resizable window; none: its minimum.
        std::optional<QSize> idealSize;
        // Every window is dark except those that follow the system's appearance.
        bool dark = true;
    };
    // Builds a scene's content for the value it is opened with (invalid for single windows). A
    // builder that returns a top-level window (the main window) is used as the window itself.
    using ContentBuilder = std::function<QWidget*(const QVariant& value)>;

    static std::optional<Scene> scene(QStringView identifier);

    WindowRegistry(platform::WindowActivation& activation, NotificationCenter& center, QObject* parent = nullptr);
    ~WindowRegistry() override;

    void setContentBuilder(QStringView identifier, ContentBuilder builder);

    void openWindow(const QString& identifier) override;
    // Opens (or brings to the front) the window of `identifier` for `value`; null for an unknown scene.
    QWidget* openWindow(const QString& identifier, const QVariant& value);
    QWidget* window(const QString& identifier, const QVariant& value = {}) const;
    int openWindowCount(const QString& identifier) const;

    // What the PIN window's confirmation does: "pinConfirmed" with the answer as its object and the
    // user it answers for under "userId".
    static void postPinConfirmed(NotificationCenter& center, const UserId& userId, bool confirmed);

Q_SIGNALS:
    void windowOpened(const QString& identifier, QWidget* window);

private:
    void openForUser(const QString& identifier, const Notification& notification);
    void pinWaitEnded(const Notification& notification);
    QWidget* build(const QString& identifier, const Scene& scene, const QVariant& value);
    void bringToFront(QWidget* window);
    static QString slotKey(const QString& identifier, const QVariant& value);

    platform::WindowActivation& m_activation;
    QHash<QString, ContentBuilder> m_builders;
    QHash<QString, QPointer<QWidget>> m_windows;
    ObservationToken m_authenticationObservation;
    ObservationToken m_confirmPinObservation;
    ObservationToken m_pinWaitEndedObservation;
    // Per user id: the browser requests waiting on that user's PIN window.
    QHash<QString, int> m_pinWaits;
};

} // namespace quillmar
