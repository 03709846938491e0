#include "core/Foundation/CustomErrorTitleConvertible.h"

#include "core/Foundation/Error.h"

namespace quillmar {

QString errorTitle(const std::exception& error)
{
    const auto* ours = dynamic_cast<const Error*>(&error);
    return ours ? ours->errorTitle() : QString();
}

QString errorTitle(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorTitle(e);
    } catch (...) {
        return {};
    }
}

QString errorMessage(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace quillmar
