#include "platform/WindowActivation/WindowActivationFactory.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include "platform/WindowActivation/linux/DesktopWindowActivation.h"

Q_LOGGING_CATEGORY(lcWindowActivation, "com.quillmar.quillmarGo.WindowActivation")

namespace quillmar::platform {

std::unique_ptr<WindowActivation> makeWindowActivation()
{
    const QString platform = QGuiApplication::platformName();
    qCInfo(lcWindowActivation, "Window activation: raise and activate on %s; other programs' windows %s",
        qUtf8Printable(platform),
        platform == QLatin1String("xcb") ? "through the X server" : "out of reach (no X11 session)");
    return std::make_unique<DesktopWindowActivation>();
}

} // namespace quillmar::platform
