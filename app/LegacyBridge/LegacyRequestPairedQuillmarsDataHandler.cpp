#include "app/LegacyBridge/LegacyRequestPairedQuillmarsDataHandler.h"

#include "app/LegacyBridge/LegacyPairedKeysAndOptions.h"

namespace quillmar {

LegacyRequestPairedQuillmarsDataHandler::LegacyRequestPairedQuillmarsDataHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<AppSettings> settings, std::shared_ptr<LegacyPairedKeysAndOptions> pairedData)
    : m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_pairedData(std::move(pairedData))
{
}

QCoro::Task<LegacyMessages> LegacyRequestPairedQuillmarsDataHandler::handle(QByteArray)
{
    co_return m_pairedData->messages(*m_userStore, m_settings.get());
}

} // namespace quillmar
