#pragma once

#include <memory>

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quillmar::test {

// A running quillmar-demo-service and what it printed, for the tests of the program: started with
// `arguments`, read until its summary is complete, stopped when this object goes.
class DemoProgramOutput {
public:
    struct Account {
        QString email;
        QString password;
        // Printed for the accounts with a vault.
        QString recoveryCode;
    };

    // Empty `error()` when the program started and printed its summary within the time-out.
    explicit DemoProgramOutput(const QStringList& arguments);
    ~DemoProgramOutput();

    const QString& error() const { return m_error; }
    const QString& text() const { return m_text; }
    QString baseUrl() const { return m_baseUrl; }
    // In printed order: fresh, vaulted, sharing, confirmed at the third sign-in.
    const QList<Account>& accounts() const { return m_accounts; }
    QString pin() const { return m_pin; }
    // The vaulted account's.
    QString recoveryCode() const { return m_accounts.size() > 1 ? m_accounts.at(1).recoveryCode : QString(); }

private:
    void parse();

    std::unique_ptr<QProcess> m_process;
    QString m_error;
    QString m_text;
    QString m_baseUrl;
    QList<Account> m_accounts;
    QString m_pin;
};

} // namespace quillmar::test
