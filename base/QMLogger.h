#pragma once

#include <initializer_list>
#include <type_traits>

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

namespace quillmar {

enum class LogLevel { Debug, Info, Default, Error, Fault };

// One argument of a log message. Scalars are recorded in clear unless marked private; strings and
// objects only when the format marks them "%{public}", otherwise they are stored as "<private>". An
// error that may quote its input (`Error::mayQuoteInput`, a decoding error) is always stored as
// "<private>".
class LogArgument {
public:
    enum class Kind { Scalar, Text, PrivateText };

    LogArgument(const QString& text)
        : m_text(text)
        , m_kind(Kind::Text)
    {
    }
    LogArgument(const char* text)
        : m_text(QString::fromUtf8(text))
        , m_kind(Kind::Text)
    {
    }
    LogArgument(QStringView text)
        : m_text(text.toString())
        , m_kind(Kind::Text)
    {
    }
    LogArgument(const std::exception& error);
    LogArgument(bool value)
        : m_text(value ? QStringLiteral("true") : QStringLiteral("false"))
        , m_kind(Kind::Scalar)
    {
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) LogArgument(T value)
        : m_text(QString::number(value))
        , m_kind(Kind::Scalar)
    {
    }

    const QString& text() const { return m_text; }
    Kind kind() const { return m_kind; }

private:
    QString m_text;
    Kind m_kind;
};

// The fixed set of loggers every component writes its diagnostics through. All share the subsystem
// "com.quillmar.quillmarGo"; the category tells which component wrote a message. Messages go to Qt's
// logging (and from there to the journal or the terminal) and to the process's `LogStore`, always
// with private arguments redacted.
class QMLogger {
public:
    static const QString Subsystem;

    static const QMLogger& generic();
    static const QMLogger& network();
    static const QMLogger& vault();
    static const QMLogger& autofill();
    static const QMLogger& keyAuth();
    static const QMLogger& keyPair();
    static const QMLogger& websocket();
    static const QMLogger& importer();
    static const QMLogger& pairingPeripheral();
    static const QMLogger& pairingCentral();
    static const QMLogger& keyScanning();
    static const QMLogger& fobCentral();
    static const QMLogger& migration();
    static const QMLogger& tethering();
    static const QMLogger& pictoload();

    // Every logger, in the order above.
    static QList<const QMLogger*> all();

    const QString& category() const { return m_category; }

    // Whether a rule (QT_LOGGING_RULES, the log settings) asked for this logger's debug output. Unlike
    // the logger's own lines, which always reach the log store, a line on a hot path (a page's poll, a
    // credential's usages) is built only when this is true: a user who asked for no diagnostics does
    // not pay for composing them.
    bool debugWanted() const { return m_wantedCategory.isDebugEnabled(); }

    // `format` uses printf-style specifiers ("%s", "%@", "%d", "%{public}s", "%{private}@").
    void log(LogLevel level, QStringView format, std::initializer_list<LogArgument> arguments = {}) const;
    void debug(QStringView format, std::initializer_list<LogArgument> arguments = {}) const
    {
        log(LogLevel::Debug, format, arguments);
    }
    void info(QStringView format, std::initializer_list<LogArgument> arguments = {}) const
    {
        log(LogLevel::Info, format, arguments);
    }
    void notice(QStringView format, std::initializer_list<LogArgument> arguments = {}) const
    {
        log(LogLevel::Default, format, arguments);
    }
    void error(QStringView format, std::initializer_list<LogArgument> arguments = {}) const
    {
        log(LogLevel::Error, format, arguments);
    }
    void fault(QStringView format, std::initializer_list<LogArgument> arguments = {}) const
    {
        log(LogLevel::Fault, format, arguments);
    }

    // The message as it is stored: specifiers replaced, private arguments redacted.
    static QString render(QStringView format, std::initializer_list<LogArgument> arguments);

    static constexpr QStringView Redacted = u"<private>";

private:
    explicit QMLogger(QString category);

    QString m_category;
    QByteArray m_qtCategoryName;
    QLoggingCategory m_qtCategory;
    QLoggingCategory m_wantedCategory;
};

} // namespace quillmar
