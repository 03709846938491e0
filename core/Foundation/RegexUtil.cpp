#include "core/Foundation/RegexUtil.h"

#include <QRegularExpression>

namespace quillmar {

namespace {

bool matches(QStringView text, const QRegularExpression& expression)
{
    return expression.isValid() && expression.match(text).hasMatch();
}

} // namespace

// In the second class of the address pattern ".-_" is a range: it takes in "/", ":", "?", "@" and the
// upper-case letters, so paths and ports after the dot count as part of the address.
bool RegexUtil::isURL(QStringView text)
{
    thread_local const QRegularExpression expression(
        QStringLiteral(R"(((https|http)://)?[a-z0-9-_]{2,}\.[a-z0-9.-_]{2,})"),
        QRegularExpression::CaseInsensitiveOption);
    return matches(text, expression);
}

bool RegexUtil::isEmail(QStringView email)
{
    thread_local const QRegularExpression expression(
        QStringLiteral(R"(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)"), QRegularExpression::CaseInsensitiveOption);
    return matches(email, expression);
}

// Anchored at the very end: "$" alone would also let a trailing line break through.
bool RegexUtil::isIPAddress(QStringView text)
{
    thread_local const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})")),
        QRegularExpression::CaseInsensitiveOption);
    return matches(text, expression);
}

} // namespace quillmar
