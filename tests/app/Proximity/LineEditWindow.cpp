// A line edit in a window of its own: the other program that the typing test types into, on the
// test's own X server. Tells the test on its standard output, one line each:
//   window <id>        the window is on screen (once)
//   active, inactive   the window gained or lost the keyboard focus
//   text <hex>         the line edit's text (UTF-8, in hex) after each change and each command
//   done               a command has been carried out
// and takes commands on its standard input: "clear"; "set <hex>" to put a text in; "focus-to <n>
// <window>" to give the keyboard focus to that window, over a connection of its own, as soon as the
// line edit holds n characters; "exit-at <n>" to end the process then, without closing its connections
// first.

#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

// Xlib's macros clash with Qt's names: its header comes last.
#include <X11/Xlib.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.resize(320, 40);
    const auto sayText = [&edit] { say("text " + edit.text().toUtf8().toHex()); };
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, sayText);
    Display* display = XOpenDisplay(nullptr);
    qsizetype focusAt = -1;
    Window focusTo = 0;
    qsizetype exitAt = -1;
    // On the key that makes the text long enough, before the next event is read.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        if (focusAt >= 0 && text.size() >= focusAt) {
            XSetInputFocus(display, focusTo, RevertToParent, CurrentTime);
            XFlush(display);
            focusAt = -1;
        }
        if (exitAt >= 0 && text.size() >= exitAt) {
            ::_exit(0);
        }
    });
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &edit,
        [](QWindow* window) { say(window ? "active" : "inactive"); });
    edit.show();

    // Focus can be given to a window only once the server shows it.
    QTimer shown;
    shown.setInterval(10);
    QObject::connect(&shown, &QTimer::timeout, &edit, [&] {
        if (edit.windowHandle() && edit.windowHandle()->isExposed()) {
            shown.stop();
            say("window " + QByteArray::number(edit.winId()));
        }
    });
    shown.start();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &edit, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, qsizetype(count));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            if (command == "clear") {
                edit.clear();
            } else if (command.startsWith("set ")) {
                edit.setText(QString::fromUtf8(QByteArray::fromHex(command.mid(4))));
            } else if (command.startsWith("focus-to ")) {
                const QList<QByteArray> fields = command.split(' ');
                focusAt = fields.value(1).toLongLong();
                focusTo = Window(fields.value(2).toULong());
            } else if (command.startsWith("exit-at ")) {
                exitAt = command.mid(8).toLongLong();
            }
            sayText();
            say("done");
        }
    });
    const int status = app.exec();
    XCloseDisplay(display);
    return status;
}
