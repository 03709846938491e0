#include "core/Vault/VaultItemPasswordHistory.h"

#include "core/Vault/VaultObject.h"

namespace quillmar {

VaultItemPasswordHistory::VaultItemPasswordHistory(const VaultObject& item)
    : m_item(item)
{
}

std::optional<PasswordHistoryItem> VaultItemPasswordHistory::replacedCredential(const QDateTime& now) const
{
    // An item without a password has none to lose.
    if (m_item.password().isEmpty()) {
        return std::nullopt;
    }
    const auto history = firstMeta<VaultMeta::PasswordHistory>(m_item.meta());
    const QList<PasswordHistoryItem> recorded = history ? history->sortedHistory() : QList<PasswordHistoryItem>();
    if (!recorded.isEmpty() && recorded.first().username() == m_item.username()
        && recorded.first().password() == m_item.password()) {
        return std::nullopt;
    }
    std::optional<UserId> setBy;
    std::optional<QDateTime> setAt;
    if (recorded.isEmpty()) {
        // No change was ever recorded: it is the credential the item was made with, by its owner.
        setAt = m_item.createdAt() ? m_item.createdAt() : m_item.updatedAt();
        if (const auto madeBy = m_item.owner()) {
            setBy = madeBy->userId();
        }
    } else {
        // Set after the newest recorded change, by a writer that kept no history (an import, an older
        // client), so at the latest when the item last changed; who set it is not known.
        setAt = m_item.updatedAt() ? m_item.updatedAt() : m_item.createdAt();
        const std::optional<QDateTime> newest = recorded.first().updatedAt();
        if (newest && (!setAt || *setAt <= *newest)) {
            setAt = newest->addMSecs(1);
        }
    }
    // Before the credential replacing it, whatever another computer's clock wrote, so the history
    // shows the new one first and keeps this one right behind it.
    if (setAt && *setAt >= now) {
        setAt = now.addMSecs(-1);
    }
    return PasswordHistoryItem(m_item.username(), m_item.password(), setBy, setAt);
}

std::optional<VaultMeta> VaultItemPasswordHistory::withEntries(
    const QList<PasswordHistoryItem>& entries, const QDateTime& now) const
{
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    auto history = firstMeta<VaultMeta::PasswordHistory>(m_item.meta());
    qsizetype appended = 0;
    if (!history) {
        history = VaultMeta::PasswordHistory(entries.first());
        appended = 1;
    }
    for (qsizetype i = appended; i < entries.size(); ++i) {
        history->append(entries.at(i), now);
    }
    return VaultMeta(*history);
}

} // namespace quillmar
