#pragma once

#include <deque>
#include <map>

#include <QMap>
#include <QMutex>

#include "platform/Keychain/Keychain.h"

namespace quillmar::platform {

// A keychain that keeps its items in memory, for tests. Failures can be scripted per operation, and
// every call is counted, so a test can prove that a failed read was never followed by a write.
class MemoryKeychain : public Keychain {
public:
    enum class Call { Data, Set, Remove, Clear, AllKeys };

    explicit MemoryKeychain(QString service = QStringLiteral("com.quillmar.QuillmarGoTests"),
        std::optional<QString> accessGroup = std::nullopt);

    std::optional<QByteArray> data(const QString& key) const override;
    void set(const QByteArray& data, const QString& key) override;
    void remove(const QString& key) override;
    QStringList allKeys() const override;

    // The next `call` fails with `status` (a one-shot failure; several queue up in order).
    void failNext(Call call, int status = -1, const QString& message = QStringLiteral("Scripted failure"));
    // Every `call` fails with `status` until clearFailures().
    void failAlways(Call call, int status = -1, const QString& message = QStringLiteral("Scripted failure"));
    void clearFailures();

    // How often `call` was made, failed calls included.
    int callCount(Call call) const;
    // The items as they are stored, bypassing scripting and counting.
    QMap<QString, QByteArray> items() const;
    // Stores raw bytes without counting a call, to set up a test.
    void putRaw(const QString& key, const QByteArray& data);

protected:
    void removeAll() override;

private:
    struct Failure {
        int status;
        QString message;
    };

    // Counts the call and throws when a failure is scripted for it. Called with the mutex held.
    void enter(Call call, const QString& key) const;

    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_items;
    mutable std::map<Call, std::deque<Failure>> m_nextFailures;
    std::map<Call, Failure> m_permanentFailures;
    mutable std::map<Call, int> m_calls;
};

} // namespace quillmar::platform
