#include "app/LegacyBridge/LegacyRequestPairedQuillmarsDataHandler.h"

#include "app/LegacyBridge/LegacyLockAuthRequestHandler.h"

namespace quillmar {

LegacyRequestPairedQuillmarsDataHandler::LegacyRequestPairedQuillmarsDataHandler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings)
    : m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
{
}

QCoro::Task<LegacyMessages> LegacyRequestPairedQuillmarsDataHandler::handle(QByteArray)
{
    co_return LegacyLockAuthRequestHandler::pairedKeysAndOptions(*m_userStore, m_settings.get());
}

} // namespace quillmar
