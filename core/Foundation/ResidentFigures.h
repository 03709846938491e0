#pragma once

#include <QFile>
#include <QtGlobal>

namespace quillmar {

// This process's memory as the kernel reports it in /proc/self/status, for the measured runs: the
// resident set now ("VmRSS") and its peak so far ("VmHWM"), in kilobytes; -1 for a figure that could
// not be read.
struct ResidentFigures {
    qint64 residentKilobytes = -1;
    qint64 peakKilobytes = -1;

    static ResidentFigures now()
    {
        ResidentFigures figures;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return figures;
        }
        const auto kilobytes
            = [](const QByteArray& line) { return line.mid(6).trimmed().split(' ').value(0).toLongLong(); };
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                figures.residentKilobytes = kilobytes(line);
            } else if (line.startsWith("VmHWM:")) {
                figures.peakKilobytes = kilobytes(line);
            }
        }
        return figures;
    }

    // The peak starts over from the present resident size.
    static void resetPeak()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly)) {
            refs.write("5");
        }
    }
};

} // namespace quillmar
