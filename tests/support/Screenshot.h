#pragma once

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace quillmar::test {

// Saves a picture of `window` as `name` in the folder QUILLMAR_SCREENSHOT_DIR names, for a look at the
// screen; nothing without it. On a real display the whole screen is taken, so the windows lying over
// `window` (sheets, questions) show with it.
inline void saveScreenshot(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    const QPixmap screen = QGuiApplication::platformName() == u"offscreen" ? QPixmap() : window.screen()->grabWindow(0);
    (screen.isNull() ? window.grab() : screen).save(folder + u'/' + name);
}

} // namespace quillmar::test
