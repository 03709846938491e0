#include "app/Shell/LaunchOptions.h"

namespace quillmar {

LaunchOptions LaunchOptions::parse(const QStringList& arguments)
{
    LaunchOptions options;
    options.demo = arguments.contains(QStringLiteral("--demo"));
    options.quitAfterFirstPaint = arguments.contains(QStringLiteral("--quit-after-first-paint"));
    return options;
}

} // namespace quillmar
