#include "platform/WindowActivation/WindowActivationFactory.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include "platform/WindowActivation/linux/DesktopWindowActivation.h"

Q_LOGGING_CATEGORY(lcWindowActivation, "com.quillmar.quillmarGo.WindowActivation")

namespace quillmar::platform {

std::unique_ptr<WindowActivation> makeWindowActivation()
{
    qCInfo(lcWindowActivation, "Window activation: raise and activate on %s",
        qUtf8Printable(QGuiApplication::platformName()));
    return std::make_unique<DesktopWindowActivation>();
}

} // namespace quillmar::platform
