#include "platform/WindowActivation/linux/DesktopWindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"

namespace quillmar::platform {

DesktopWindowActivation::DesktopWindowActivation() = default;

DesktopWindowActivation::~DesktopWindowActivation() = default;

void DesktopWindowActivation::bringToFront(QWindow& window)
{
    window.raise();
    window.requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        window.alert(0);
    }
}

std::optional<WindowActivation::WindowId> DesktopWindowActivation::activeWindow()
{
    X11KeyboardConnection* x = x11();
    const std::optional<X11KeyboardConnection::Window> active = x ? x->activeTopLevel() : std::nullopt;
    return active ? std::optional<WindowId>(WindowId(*active)) : std::nullopt;
}

bool DesktopWindowActivation::activate(WindowId window)
{
    X11KeyboardConnection* x = x11();
    if (!x) {
        return false;
    }
    x->activate(X11KeyboardConnection::Window(window));
    return true;
}

X11KeyboardConnection* DesktopWindowActivation::x11()
{
    if (!m_x11Tried) {
        m_x11Tried = true;
        // The windows are those of Qt's own display; Qt connects to the environment's one.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            auto connection = std::make_unique<X11KeyboardConnection>();
            if (connection->open(QByteArray())) {
                m_x11 = std::move(connection);
            }
        }
    }
    return m_x11.get();
}

} // namespace quillmar::platform
