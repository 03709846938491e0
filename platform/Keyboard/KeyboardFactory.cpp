#include "platform/Keyboard/KeyboardFactory.h"

#include <QLoggingCategory>

#include "platform/Keyboard/linux/X11Keyboard.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"

Q_LOGGING_CATEGORY(lcKeyboardFactory, "com.quillmar.quillmarGo.Keyboard")

namespace quillmar::platform {

namespace {

template <typename Backend> KeyboardFacilities facilitiesOf(const std::shared_ptr<Backend>& backend)
{
    return { backend, backend, backend, backend, backend };
}

} // namespace

KeyboardFacilities makeKeyboard()
{
    auto x11 = std::make_shared<X11Keyboard>();
    if (x11->isConnected()) {
        qCInfo(lcKeyboardFactory, "Keyboard: the X11 session's");
        return facilitiesOf(x11);
    }
    qCInfo(lcKeyboardFactory, "Keyboard: none reachable; requests to type are refused");
    auto none = std::make_shared<MemoryKeyboard>();
    none->granted = false;
    none->available = false;
    return facilitiesOf(none);
}

} // namespace quillmar::platform
