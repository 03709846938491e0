#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

namespace quillmar {

// Base of every error the product throws. Each error enumeration derives from it, adds its `Code`
// and passes its exact user-facing text; screens show `userMessage()`, the browser bridge maps it
// to its error envelope.
class Error : public std::exception {
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    // The text shown to the user.
    QString userMessage() const { return m_message; }

    // The banner title; empty when the error has no title of its own.
    virtual QString errorTitle() const { return {}; }

    // True for an error whose text may quote what it was given (a value that did not read, the keys
    // leading to it): a log line shows it as private whatever its format says.
    virtual bool mayQuoteInput() const { return false; }

    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error of the kind `CodeEnum` enumerates: its code plus its text.
template <typename CodeEnum> class CodedError : public Error {
public:
    using Code = CodeEnum;

    CodedError(Code code, QString message)
        : Error(std::move(message))
        , m_code(code)
    {
    }

    Code code() const { return m_code; }

private:
    Code m_code;
};

// Describes any exception for a log line or an error text.
inline QString describeException(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace quillmar
