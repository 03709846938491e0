#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class QMLogger;

// Lets `task` run on with nobody awaiting it. An exception that escapes it would otherwise vanish
// without a trace; here it is written to `logger` at error level as "<what> failed: <error>".
// `logger` is one of QMLogger's fixed loggers, which live as long as the program.
void runDetached(QCoro::Task<> task, const QMLogger& logger, QString what);

} // namespace quillmar
