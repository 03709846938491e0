// A program that types into a window of its own through the application's X11 keyboard, for the typing
// test to end it mid-text as a crash would. Types its first argument, or a long text of Latin letters,
// and tells the test "typing" and its window on its standard output as it starts. With "--start" it only starts the
// keyboard, as the application's start does, and ends: another user's start on the display.

#include <cstdio>

#include <QCoreApplication>

#include "platform/Keyboard/linux/X11Keyboard.h"

// Xlib's macros clash with Qt's names: its header comes last.
#include <X11/Xlib.h>

using namespace quillmar;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == u"--start") {
        platform::X11Keyboard keyboard;
        return keyboard.isConnected() ? 0 : 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "typing-process: no display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 30, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event) == 0 && event.type != MapNotify;) { }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    platform::X11Keyboard keyboard;
    const QString text = app.arguments().value(1, QStringLiteral("abcdefghijklmnopqrs").repeated(2000));
    QList<platform::DesktopAutomation::Stroke> strokes;
    for (const QChar character : text) {
        strokes.append({ character.unicode(), 0, platform::KeySynthesizer::Modifier::none });
    }
    std::printf("typing %lu\n", window);
    std::fflush(stdout);
    auto typing = keyboard.type(strokes, [](const platform::DesktopAutomation::FocusOwner&) { return true; });
    typing.then(&app, [](platform::DesktopAutomation::TypingResult) { QCoreApplication::quit(); });
    return app.exec();
}
