#include "core/Foundation/CustomErrorTitleConvertible.h"

#include "base/Error.h"

namespace quillmar {

namespace {

// What `read` makes of the held exception; empty for no error or one that is no std::exception.
template <typename Read> QString readException(const std::exception_ptr& error, Read read)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return read(e);
    } catch (...) {
        return {};
    }
}

} // namespace

QString errorTitle(const std::exception& error)
{
    const auto* ours = dynamic_cast<const Error*>(&error);
    return ours ? ours->errorTitle() : QString();
}

QString errorTitle(const std::exception_ptr& error)
{
    return readException(error, [](const std::exception& e) { return errorTitle(e); });
}

QString errorMessage(const std::exception_ptr& error)
{
    return readException(error, [](const std::exception& e) { return QString::fromUtf8(e.what()); });
}

} // namespace quillmar
