#include "platform/LoginItem/LoginItemFactory.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "platform/LoginItem/linux/XdgAutostartLoginItem.h"

Q_LOGGING_CATEGORY(lcLoginItem, "com.quillmar.quillmarGo.LoginItem")

namespace quillmar::platform {

std::unique_ptr<LoginItem> makeLoginItem()
{
    auto item = std::make_unique<XdgAutostartLoginItem>(
        XdgAutostartLoginItem::defaultFolder(), QCoreApplication::applicationFilePath());
    qCInfo(lcLoginItem, "Login item: the XDG autostart entry %s", qUtf8Printable(item->entryPath()));
    return item;
}

} // namespace quillmar::platform
