#include "app/Shell/ui/WindowRegistry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "app/Shell/BoolBox.h"
#include "app/Shell/ShellKeys.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar {

namespace {

// Keeps a resizable window's minimum at its scene's size or at what its content needs, whichever is
// larger, as the content changes: a window narrower than its content cuts the content off (the main
// window's three columns need more than the scene's width while the sidebar shows). An explicit
// minimum stops Qt's own layouts from raising it, so it is worked out again on each layout request.
class MinimumSizeFloor : public QObject {
public:
    MinimumSizeFloor(QWidget& window, QSize floor)
        : QObject(&window)
        , m_floor(floor)
    {
        window.installEventFilter(this);
        apply(window);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            apply(*static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    void apply(QWidget& window) const
    {
        const QLayout* layout = window.layout();
        const QSize needed = layout ? m_floor.expandedTo(layout->totalMinimumSize()) : m_floor;
        // Only on a change: setting it asks for another layout pass.
        if (window.minimumSize() != needed) {
            window.setMinimumSize(needed);
        }
    }

    const QSize m_floor;
};

// A prompt that a browser's request opens comes in front of the browser, and gives the focus back when
// it goes: to the window that had it when the prompt came, the browser's or, when this application was
// in front, ours. Each showing remembers the window in front at that moment.
class FocusReturn : public QObject {
public:
    static constexpr QStringView Name = u"focusReturn";

    FocusReturn(QWidget& prompt, platform::WindowActivation& activation)
        : QObject(&prompt)
        , m_activation(activation)
    {
        setObjectName(Name.toString());
        prompt.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A prompt minimised or restored by the window manager neither comes nor goes.
        if (!event->spontaneous()) {
            if (event->type() == QEvent::Show) {
                remember();
            } else if (event->type() == QEvent::Hide) {
                giveBack();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Before the prompt is on screen, so before anything it does moves the focus.
    void remember()
    {
        m_ours = nullptr;
        m_other.reset();
        const std::optional<platform::WindowActivation::WindowId> active = m_activation.activeWindow();
        if (!active) {
            // The display server does not say: only a window of ours is known to have had the focus.
            m_ours = QGuiApplication::focusWindow();
            return;
        }
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Only windows already on the server: asking another for its id would make it one.
            if (window->handle() && window->winId() == *active) {
                m_ours = window;
                return;
            }
        }
        m_other = active;
    }

    void giveBack()
    {
        if (m_ours) {
            if (m_ours->isVisible()) {
                m_activation.bringToFront(*m_ours);
            }
        } else if (m_other) {
            m_activation.activate(*m_other);
        }
    }

    platform::WindowActivation& m_activation;
    QPointer<QWindow> m_ours;
    std::optional<platform::WindowActivation::WindowId> m_other;
};

} // namespace

std::optional<WindowRegistry::Scene> WindowRegistry::scene(QStringView identifier)
{
    const QSize minWindow { int(Sizing::minWindowWidth), int(Sizing::minWindowHeight) };
    const QSize idealWindow { int(Sizing::idealWindowWidth), int(Sizing::idealWindowHeight) };
    if (identifier == WindowIds::main) {
        return Scene { QObject::tr("Quillmar"), false, minWindow, false, idealWindow, true };
    }
    if (identifier == WindowIds::keyStats) {
        return Scene { QString(), true, QSize(800, 800), false, std::nullopt, true };
    }
    if (identifier == WindowIds::log) {
        return Scene { QObject::tr("Log"), false, QSize(640, 480), false, std::nullopt, false };
    }
    if (identifier == WindowIds::authUser) {
        return Scene { QObject::tr("Authenticate User"), true, QSize(640, 480), true, std::nullopt, true };
    }
    if (identifier == WindowIds::confirmPIN) {
        return Scene { QObject::tr("Confirm PIN"), true, QSize(320, 240), true, std::nullopt, true };
    }
    if (identifier == WindowIds::about) {
        return Scene { QObject::tr("About"), false, QSize(360, 140), true, std::nullopt, true };
    }
    if (identifier == WindowIds::settings) {
        return Scene { QObject::tr("Settings"), false, QSize(640, 480), false, std::nullopt, true };
    }
    return std::nullopt;
}

WindowRegistry::WindowRegistry(platform::WindowActivation& activation, NotificationCenter& center, QObject* parent)
    : QObject(parent)
    , m_activation(activation)
{
    // At application level, not on the main window's content: a browser request waiting for one of
    // these windows must not wait forever because the main window was closed.
    m_authenticationObservation = center.observe(ShellNotifications::openAuthenticationWindow.toString(), this,
        [this](const Notification& notification) { openForUser(WindowIds::authUser.toString(), notification); });
    m_confirmPinObservation = center.observe(ShellNotifications::openConfirmPINWindow.toString(), this,
        [this](const Notification& notification) { openForUser(WindowIds::confirmPIN.toString(), notification); });
    m_pinWaitEndedObservation = center.observe(ShellNotifications::confirmPINWaitEnded.toString(), this,
        [this](const Notification& notification) { pinWaitEnded(notification); });
}

WindowRegistry::~WindowRegistry()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        // The application is ending: a prompt that goes with it hands the focus to nobody.
        if (window) {
            delete window->findChild<QObject*>(FocusReturn::Name.toString(), Qt::FindDirectChildrenOnly);
        }
        delete window.data();
    }
}

void WindowRegistry::setContentBuilder(QStringView identifier, ContentBuilder builder)
{
    m_builders.insert(identifier.toString(), std::move(builder));
}

void WindowRegistry::openWindow(const QString& identifier)
{
    openWindow(identifier, QVariant());
}

QString WindowRegistry::slotKey(const QString& identifier, const QVariant& value)
{
    return value.isValid() ? identifier + QLatin1Char('/') + value.toString() : identifier;
}

QWidget* WindowRegistry::window(const QString& identifier, const QVariant& value) const
{
    return m_windows.value(slotKey(identifier, value)).data();
}

int WindowRegistry::openWindowCount(const QString& identifier) const
{
    int count = 0;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.value() && (it.key() == identifier || it.key().startsWith(identifier + QLatin1Char('/')))) {
            ++count;
        }
    }
    return count;
}

QWidget* WindowRegistry::openWindow(const QString& identifier, const QVariant& value)
{
    const std::optional<Scene> rule = scene(identifier);
    if (!rule) {
        return nullptr;
    }
    // A single window ignores any value; a group needs one.
    const QVariant key = rule->perValue ? value : QVariant();
    if (rule->perValue && !key.isValid()) {
        return nullptr;
    }
    const QString slot = slotKey(identifier, key);
    QPointer<QWidget> window = m_windows.value(slot);
    if (!window) {
        window = build(identifier, *rule, key);
        m_windows.insert(slot, window);
        if (identifier == WindowIds::authUser || identifier == WindowIds::confirmPIN) {
            new FocusReturn(*window, m_activation);
        }
        window->show();
        Q_EMIT windowOpened(identifier, window);
    } else {
        window->show();
    }
    bringToFront(window);
    return window;
}

QWidget* WindowRegistry::build(const QString& identifier, const Scene& scene, const QVariant& value)
{
    const ContentBuilder builder = m_builders.value(identifier);
    QWidget* content = builder ? builder(value) : nullptr;
    QWidget* window = nullptr;
    if (content && content->isWindow()) {
        window = content;
    } else {
        window = new QWidget();
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (content) {
            layout->addWidget(content);
        }
    }
    window->setObjectName(slotKey(identifier, value));
    AccessibleInterfaces::adoptWindow(*window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!scene.title.isEmpty()) {
        window->setWindowTitle(scene.title);
    }
    if (scene.dark) {
        window->setPalette(darkPalette());
        window->setAutoFillBackground(true);
    }
    if (scene.fixedSize) {
        window->setFixedSize(scene.minimumSize);
    } else {
        new MinimumSizeFloor(*window, scene.minimumSize);
        window->resize(scene.idealSize.value_or(scene.minimumSize));
    }
    return window;
}

void WindowRegistry::bringToFront(QWidget* window)
{
    window->raise();
    if (QWindow* handle = window->windowHandle()) {
        m_activation.bringToFront(*handle);
    }
}

void WindowRegistry::openForUser(const QString& identifier, const Notification& notification)
{
    const auto* user = qobject_cast<const User*>(notification.object.data());
    if (!user) {
        return;
    }
    const QString userId = user->id().uuidString();
    if (identifier == WindowIds::confirmPIN) {
        ++m_pinWaits[userId];
    }
    openWindow(identifier, QVariant(userId));
}

void WindowRegistry::pinWaitEnded(const Notification& notification)
{
    const QString userId
        = notification.userInfo.value(ShellNotifications::confirmPINWaitEndedUserId.toString()).toString();
    const auto waits = m_pinWaits.find(userId);
    if (waits == m_pinWaits.end()) {
        return;
    }
    if (--*waits > 0) {
        return;
    }
    m_pinWaits.erase(waits);
    if (QWidget* pinWindow = window(WindowIds::confirmPIN.toString(), QVariant(userId))) {
        pinWindow->close();
    }
}

void WindowRegistry::postPinConfirmed(NotificationCenter& center, const UserId& userId, bool confirmed)
{
    center.postOwned(ShellNotifications::pinConfirmed.toString(), std::make_unique<BoolBox>(confirmed),
        { { ShellNotifications::pinConfirmedUserId.toString(), userId.uuidString() } });
}

} // namespace quillmar
