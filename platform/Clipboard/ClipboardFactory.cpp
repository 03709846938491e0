#include "platform/Clipboard/ClipboardFactory.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include "platform/Clipboard/linux/SystemClipboard.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"

// The platform layer sits below QMLogger, so it logs through a Qt category under the same subsystem.
Q_LOGGING_CATEGORY(lcClipboard, "com.quillmar.quillmarGo.Clipboard")

namespace quillmar::platform {

std::unique_ptr<Clipboard> makeClipboard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCInfo(lcClipboard, "Clipboard: the desktop clipboard");
        return std::make_unique<SystemClipboard>();
    }
    qCInfo(lcClipboard, "Clipboard: no GUI application runs; keeping copied text in this process");
    return std::make_unique<MemoryClipboard>();
}

} // namespace quillmar::platform
