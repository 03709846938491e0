#pragma once

#include "platform/CredentialIdentities/CredentialIdentities.h"

namespace quillmar::platform {

// An AutoFill store kept in this process: it records every call in order and holds the identities a
// real store would hold. Enabled unless a test switches it off.
class MemoryCredentialIdentities final : public CredentialIdentities {
public:
    struct Call {
        enum class Kind { isEnabled, replace, save, remove };

        Kind kind;
        QList<CredentialIdentity> identities;

        friend bool operator==(const Call&, const Call&) = default;
    };

    bool isEnabled() override
    {
        m_calls.append({ Call::Kind::isEnabled, {} });
        return m_enabled;
    }
    void replace(const QList<CredentialIdentity>& identities) override
    {
        m_calls.append({ Call::Kind::replace, identities });
        m_stored.clear();
        add(identities);
    }
    void save(const QList<CredentialIdentity>& identities) override
    {
        m_calls.append({ Call::Kind::save, identities });
        add(identities);
    }
    void remove(const QList<CredentialIdentity>& identities) override
    {
        m_calls.append({ Call::Kind::remove, identities });
        for (const CredentialIdentity& identity : identities) {
            m_stored.removeAll(identity);
        }
    }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    const QList<Call>& calls() const { return m_calls; }
    // The calls that wrote or removed identities, without the questions before them.
    QList<Call> writes() const
    {
        QList<Call> writes;
        for (const Call& call : m_calls) {
            if (call.kind != Call::Kind::isEnabled) {
                writes.append(call);
            }
        }
        return writes;
    }
    void clearCalls() { m_calls.clear(); }
    // What the store holds now, in the order it was first given.
    const QList<CredentialIdentity>& stored() const { return m_stored; }

private:
    void add(const QList<CredentialIdentity>& identities)
    {
        for (const CredentialIdentity& identity : identities) {
            if (!m_stored.contains(identity)) {
                m_stored.append(identity);
            }
        }
    }

    bool m_enabled = true;
    QList<Call> m_calls;
    QList<CredentialIdentity> m_stored;
};

} // namespace quillmar::platform
