#include "core/Vault/VaultItemForm.h"

#include "core/Foundation/URLUtil.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/VaultItemEventLogger.h"
#include "core/Vault/VaultItemPasswordHistory.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

std::shared_ptr<VaultObject> VaultItemForm::make(
    const VaultUser& owner, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger)
{
    auto item = VaultObject::make(owner.userId(), component.username, component.password);
    item->setUsages(component.toVaultUsages());
    item->setUsers({ owner });
    QList<VaultMeta> meta { VaultMeta(VaultMeta::CreatedAt::now()) };
    if (!component.note.isEmpty()) {
        meta.append(VaultMeta(VaultMeta::Note::withNote(component.note)));
    }
    // A new item asked for protection has it from its first save on.
    if (component.is2FAEnabled) {
        meta.append(VaultMeta(VaultMeta::TwoFactor(true)));
    }
    if (component.isChimeMFAEnabled) {
        meta.append(VaultMeta(VaultMeta::ChimeTwoFactor(true)));
    }
    item->setMeta(meta);
    updateOTPAuth(*item, owner.userId(), component, eventLogger);
    return item;
}

void VaultItemForm::update(VaultObject& item, const UserId& editor, const PasswordEditingComponent& component,
    VaultItemEventLogger& eventLogger)
{
    // The history takes each credential as it is set, so the one being replaced may be missing from
    // it (set when the item was made, by an import, by a client that kept no history): it goes in
    // first, or the edit would lose it for good.
    if (component.username != item.username() || component.password != item.password()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<PasswordHistoryItem> entries;
        const VaultItemPasswordHistory history(item);
        if (auto replaced = history.replacedCredential(now)) {
            entries.append(std::move(*replaced));
        }
        entries.append(PasswordHistoryItem(component.username, component.password, item.userId(), now));
        if (const std::optional<VaultMeta> updated = history.withEntries(entries, now)) {
            item.upsertMeta(*updated);
        }
    }
    item.setUsername(component.username);
    item.setPassword(component.password);

    // The form carries web, Android and the first passkey usage; usages of kinds it cannot show
    // (unknown kinds, further passkeys) are kept after them.
    QList<VaultUsage> usages = component.toVaultUsages();
    bool firstPasskey = true;
    for (const VaultUsage& usage : item.usages()) {
        if (usage.type() == VaultUsage::UsageType::unknown) {
            usages.append(usage);
        } else if (usage.type() == VaultUsage::UsageType::credPasskey) {
            if (!firstPasskey) {
                usages.append(usage);
            }
            firstPasskey = false;
        }
    }
    item.setUsages(usages);

    auto twoFactor = firstMeta<VaultMeta::TwoFactor>(item.meta());
    if (twoFactor) {
        twoFactor->set(component.is2FAEnabled);
        item.upsertMeta(VaultMeta(*twoFactor));
    } else if (component.is2FAEnabled) {
        item.upsertMeta(VaultMeta(VaultMeta::TwoFactor(true)));
    }
    auto chime = firstMeta<VaultMeta::ChimeTwoFactor>(item.meta());
    if (chime) {
        chime->set(component.isChimeMFAEnabled);
        item.upsertMeta(VaultMeta(*chime));
    } else if (component.isChimeMFAEnabled) {
        item.upsertMeta(VaultMeta(VaultMeta::ChimeTwoFactor(true)));
    }
    item.setNote(component.note);
    updateOTPAuth(item, editor, component, eventLogger);
    item.updateTimestamp();
}

void VaultItemForm::updateOTPAuth(VaultObject& item, const UserId& editor, const PasswordEditingComponent& component,
    VaultItemEventLogger& eventLogger)
{
    if (component.OTPUri.isEmpty()) {
        QList<VaultUsage> usages = item.usages();
        usages.removeIf([](const VaultUsage& usage) { return usage.type() == VaultUsage::UsageType::credOTPAuth; });
        if (usages.size() != item.usages().size()) {
            item.setUsages(usages);
        }
        return;
    }
    CredOTPAuth record;
    try {
        record = CredOTPAuth::parseURI(component.OTPUri);
    } catch (const std::exception&) {
        return;
    }
    eventLogger.otpAuthCreated(editor, component.web.isEmpty() ? component.title : component.web.first().navigateUrl());
    QList<VaultUsage> usages = item.usages();
    if (const auto existing = item.OTPAuth()) {
        CredOTPAuth updated = *existing;
        updated.setURI(component.OTPUri);
        record = updated;
    }
    replaceOrAppend(usages, VaultUsage(record));
    item.setUsages(usages);
}

bool VaultItemForm::isDuplicated(const VaultObject& item, const PasswordEditingComponent& component)
{
    if (component.username != item.username()) {
        return false;
    }
    for (const CredWeb& mine : item.allCredWebs()) {
        for (const CredWeb& theirs : component.web) {
            for (const QString& a : { mine.url(), mine.navigateUrl() }) {
                for (const QString& b : { theirs.url(), theirs.navigateUrl() }) {
                    if (URLUtil::isSameHost(a, b)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

} // namespace quillmar
