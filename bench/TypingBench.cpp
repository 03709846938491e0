// Typing into a window through XTest under an Xvfb of the bench's own, as the type-in-window handler
// types: the presses made under server grabs together with the focus checks before them, on the
// keyboard's typing thread, while this thread's event loop keeps turning. Prints each phase's figures next to its goal:
//   64 characters, U.S. layout (the key table)                      p99 <= 20 ms
//   64 characters, German layout (the layout's own keys)            p99 <= 20 ms
//   760 characters, Greek layout, every one on a spare keycode,
//   two sets of 19 letters taking turns (each set binds them anew):
//     the event loop's longest stall meanwhile, each of its turns
//     waiting for an answer of the server                           <= 100 ms
//   2,000 characters, Greek layout, every one on a spare keycode, the two sets taking turns:
//     the longest that another client (the event loop's turns on a connection of their own, as a
//     window drawing itself) waits for the server meanwhile            <= 100 ms
// Skipped without Xvfb or setxkbmap.
//
//   TypingBench [--quick]
//     --quick   fewer texts

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "app/Proximity/KeyboardEmulator.h"
#include "platform/Keyboard/linux/X11Keyboard.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/EventLoopStall.h"
#include "tests/support/PrivateXServer.h"

using namespace quillmar;

namespace {

QByteArray latencyLine(const QByteArray& phase, std::vector<qint64> latencies, int failures)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies.empty() ? -1 : latencies[std::min(latencies.size() - 1, size_t(share * latencies.size()))];
    };
    return phase + " count=" + QByteArray::number(qsizetype(latencies.size()))
        + " failures=" + QByteArray::number(failures) + " p50_us=" + QByteArray::number(at(0.50)) + " p99_us="
        + QByteArray::number(at(0.99)) + " max_us=" + QByteArray::number(latencies.empty() ? -1 : latencies.back());
}

class Bench {
public:
    explicit Bench(const QString& display)
        : m_displayName(display)
    {
        // A window of the bench's own with the focus: the typing's check finds this process there.
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 100, 30, 0, 0, 0);
        XSelectInput(m_display, m_window, StructureNotifyMask);
        XMapWindow(m_display, m_window);
        for (XEvent event; XNextEvent(m_display, &event) == 0 && event.type != MapNotify;) { }
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        m_keyboard = std::make_shared<platform::X11Keyboard>(display);
        m_emulator = std::make_shared<KeyboardEmulator>(m_keyboard, m_keyboard, m_keyboard, m_keyboard);
    }
    ~Bench()
    {
        m_emulator.reset();
        m_keyboard.reset();
        XCloseDisplay(m_display);
    }

    bool useLayout(const QString& layout)
    {
        if (QProcess::execute(QStringLiteral("setxkbmap"), { QStringLiteral("-display"), m_displayName, layout })
            != 0) {
            return false;
        }
        const bool us = layout == u"us";
        QElapsedTimer waited;
        waited.start();
        while (m_emulator->isUSKeyboard() != us && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return m_emulator->isUSKeyboard() == us;
    }

    // Each text typed whole, one after the other; the time each took, and the event loop's longest
    // stall over all of them.
    QByteArray figures(const QByteArray& phase, const QStringList& texts, int count, qint64* longestStall = nullptr)
    {
        const bool us = m_emulator->isUSKeyboard();
        const auto anyone = [](const platform::DesktopAutomation::FocusOwner&) { return true; };
        std::vector<qint64> latencies;
        int failures = 0;
        // Each turn also asks the server something, as drawing the window does.
        std::unique_ptr<test::EventLoopStall> stall;
        qint64 longest = 0;
        for (int i = 0; i < count; ++i) {
            const QString& text = texts[i % texts.size()];
            stall = std::make_unique<test::EventLoopStall>([this] { XSync(m_display, False); });
            QElapsedTimer typed;
            typed.start();
            auto typing = us ? m_emulator->type(text, anyone) : m_emulator->typeThroughLayout(text, anyone);
            const KeyboardEmulator::Outcome outcome = test::await(std::move(typing), 30000);
            const qint64 elapsed = typed.nsecsElapsed() / 1000;
            longest = std::max(longest, stall->longestMs());
            stall.reset();
            outcome == KeyboardEmulator::Outcome::typed ? latencies.push_back(elapsed) : void(++failures);
            // The server tells every client of each keymap change: read them.
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
            }
        }
        if (longestStall) {
            *longestStall = longest;
        }
        return latencyLine(phase, std::move(latencies), failures);
    }

private:
    QString m_displayName;
    Display* m_display = nullptr;
    Window m_window = 0;
    std::shared_ptr<platform::X11Keyboard> m_keyboard;
    std::shared_ptr<KeyboardEmulator> m_emulator;
};

void report(const QByteArray& line, const char* goal)
{
    std::printf("%s  (goal: %s)\n", line.constData(), goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    test::PrivateXServer server;
    if (const std::optional<QString> failure = server.start()) {
        std::printf("typing: skipped (%s)\n", qPrintable(*failure));
        return 0;
    }
    Bench bench(server.display());
    const QStringList sixtyFour { QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@") };
    for (const QString& layout : { QStringLiteral("us"), QStringLiteral("de") }) {
        if (!bench.useLayout(layout)) {
            std::printf("type 64 characters, %s: skipped (no setxkbmap)\n", qPrintable(layout));
            continue;
        }
        const QByteArray phase
            = "type 64 characters, " + layout.toLatin1() + (layout == u"us" ? " (key table)" : " (layout)");
        report(bench.figures(phase, sixtyFour, quick ? 20 : 200), "p99 <= 20000 us");
    }
    if (bench.useLayout(QStringLiteral("gr"))) {
        const QStringList texts { QStringLiteral("abcdefghijklmnopqrs").repeated(40),
            QStringLiteral("tuvwxyzABCDEFGHIJKL").repeated(40) };
        qint64 stall = 0;
        const QByteArray line = bench.figures(
            "type 760 characters, gr (19 spare keycodes, bound anew each text)", texts, quick ? 4 : 10, &stall);
        report(line, "the typing's own figure");
        report("event loop's longest stall meanwhile max_us=" + QByteArray::number(stall * 1000), "<= 100000 us");
        const QStringList longTexts { QStringLiteral("abcdefghijklmnopqrs").repeated(106).left(2000),
            QStringLiteral("tuvwxyzABCDEFGHIJKL").repeated(106).left(2000) };
        const QByteArray longLine = bench.figures(
            "type 2000 characters, gr (19 spare keycodes, bound anew each text)", longTexts, quick ? 2 : 6, &stall);
        report(longLine, "the typing's own figure");
        report("another client's longest wait for the server meanwhile max_us=" + QByteArray::number(stall * 1000),
            "<= 100000 us");
    }
    return 0;
}
