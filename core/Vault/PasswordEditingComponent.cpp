#include "core/Vault/PasswordEditingComponent.h"

#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordEditingComponent PasswordEditingComponent::withDomains(const std::optional<QStringList>& domains)
{
    PasswordEditingComponent component;
    if (!domains) {
        component.web.append(CredWeb());
        return component;
    }
    for (const QString& domain : *domains) {
        component.web.append(CredWeb(URLUtil::prettyDomainName(domain), domain));
    }
    if (!component.web.isEmpty()) {
        component.title = component.web.first().url();
    }
    return component;
}

PasswordEditingComponent PasswordEditingComponent::fromVaultObject(const VaultObject& object)
{
    PasswordEditingComponent component;
    component.username = object.username();
    component.password = object.password();
    component.is2FAEnabled = object.is2FAEnabled();
    component.isChimeMFAEnabled = object.isChimeMFAEnabled();
    std::optional<QString> title;
    for (const VaultUsage& usage : object.usages()) {
        if (const CredWeb* web = usage.web()) {
            component.web.append(*web);
            if (!title) {
                title = web->url();
            }
        } else if (const CredAndroid* android = usage.android()) {
            component.android.append(*android);
            if (!title) {
                title = android->prettyName();
            }
        } else if (const CredOTPAuth* otp = usage.otpAuth()) {
            component.OTPUri = otp->uri();
        } else if (const CredPasskey* passkey = usage.passkey()) {
            component.passkey = *passkey;
        }
    }
    component.title = title.value_or(QString());
    component.note = object.note().value_or(QString());
    return component;
}

bool PasswordEditingComponent::validate() const
{
    return !title.isEmpty() || !username.isEmpty() || !password.isEmpty();
}

void PasswordEditingComponent::addCredWeb()
{
    web.append(CredWeb());
}

void PasswordEditingComponent::deleteCredWeb(qsizetype index)
{
    if (index >= 0 && index < web.size()) {
        web.removeAt(index);
    }
}

void PasswordEditingComponent::addAutofillData(const HTMLInputFieldType& type)
{
    const HTMLInputField field(type, type.label(), QString());
    if (web.isEmpty()) {
        AutofillData data;
        data.setUnclassifiedInputsData({ field });
        web.append(CredWeb(QString(), QString(), data));
        return;
    }
    CredWeb& first = web.first();
    AutofillData data = first.autofillData().value_or(AutofillData());
    QList<HTMLInputField> inputs = data.unclassifiedInputsData();
    inputs.append(field);
    data.setUnclassifiedInputsData(inputs);
    first.setAutofillData(data);
}

QList<VaultUsage> PasswordEditingComponent::toVaultUsages() const
{
    QList<CredWeb> webUsages = web;
    QList<CredAndroid> androidUsages = android;
    if (!title.isEmpty()) {
        if (!webUsages.isEmpty()) {
            webUsages.first().setUrl(title);
        } else if (!androidUsages.isEmpty()) {
            androidUsages.first().setPrettyName(title);
        }
    }
    QList<VaultUsage> usages;
    for (const CredWeb& usage : std::as_const(webUsages)) {
        usages.append(VaultUsage(usage));
    }
    for (const CredAndroid& usage : std::as_const(androidUsages)) {
        usages.append(VaultUsage(usage));
    }
    if (passkey) {
        usages.append(VaultUsage(*passkey));
    }
    return usages;
}

} // namespace quillmar
