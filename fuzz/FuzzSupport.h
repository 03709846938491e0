#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// What every fuzz target shares: an application object for the Qt classes that want one, quiet
// logging (a reader that logs each rejected input would spend its time writing), and a check that
// stops the run so that libFuzzer keeps the input that broke a promise.
namespace quillmar::fuzz {

inline void setUp()
{
    // Local time is the fob clock's zone; a fixed zone keeps a failing input failing on every machine.
    qputenv("TZ", "UTC");
    qputenv("QT_LOGGING_RULES", "*=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
}

// Stops the run when a promise of the reader does not hold for this input.
inline void require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace quillmar::fuzz
