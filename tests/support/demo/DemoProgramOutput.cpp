#include "tests/support/demo/DemoProgramOutput.h"

#include <sys/prctl.h>

#include <csignal>

#include <QDeadlineTimer>

namespace quillmar::test {

namespace demooutput {

constexpr int StartTimeoutMs = 60000;
constexpr int AccountCount = 4;

QString valueAfter(const QString& line, const QString& label)
{
    return line.trimmed().startsWith(label) ? line.trimmed().mid(label.size()).trimmed() : QString();
}

} // namespace demooutput

DemoProgramOutput::DemoProgramOutput(const QStringList& arguments)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that ends without unwinding (Qt Test leaves at an uncaught exception) must not leave the
    // service running: it would hold the test's output open and stall the runner until its time-out.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(QStringLiteral(QUILLMAR_DEMO_SERVICE), arguments);
    if (!m_process->waitForStarted()) {
        m_error = QStringLiteral("the program did not start: ") + m_process->errorString();
        return;
    }
    const QDeadlineTimer deadline(demooutput::StartTimeoutMs);
    while (m_accounts.size() < demooutput::AccountCount) {
        if (deadline.hasExpired() || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("no complete summary; printed so far:\n") + m_text;
            return;
        }
        m_text += QString::fromUtf8(m_process->readAllStandardOutput());
        parse();
    }
}

DemoProgramOutput::~DemoProgramOutput()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }
}

void DemoProgramOutput::parse()
{
    m_accounts.clear();
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    // Only whole lines: the last piece may still be arriving.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QStringLiteral("QUILLMAR_SERVER_BASE_URL="))) {
            m_baseUrl = line.section(QLatin1Char('='), 1);
        } else if (const QString email = demooutput::valueAfter(line, QStringLiteral("e-mail:")); !email.isEmpty()) {
            m_accounts.append({ email, QString(), QString() });
        } else if (const QString password = demooutput::valueAfter(line, QStringLiteral("password:"));
                   !password.isEmpty() && !m_accounts.isEmpty()) {
            m_accounts.last().password = password;
        } else if (const QString pin = demooutput::valueAfter(line, QStringLiteral("PIN:")); !pin.isEmpty()) {
            m_pin = pin;
        } else if (const QString code = demooutput::valueAfter(line, QStringLiteral("recovery code:"));
                   !code.isEmpty() && !m_accounts.isEmpty()) {
            m_accounts.last().recoveryCode = code;
        }
    }
    // An account counts once its password line is in.
    if (!m_accounts.isEmpty() && m_accounts.last().password.isEmpty()) {
        m_accounts.removeLast();
    }
}

} // namespace quillmar::test
