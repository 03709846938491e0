#pragma once

#include <memory>

#include <QHash>
#include <QPointer>

#include "platform/SingleInstance/SingleInstance.h"

namespace quillmar::platform {

// Instances of one simulated session: each `MemorySingleInstance` made on the same session competes for
// the same name.
class MemoryInstanceSession {
public:
    class MemorySingleInstance* holder = nullptr;
};

class MemorySingleInstance : public SingleInstance {
public:
    explicit MemorySingleInstance(std::shared_ptr<MemoryInstanceSession> session)
        : m_session(std::move(session))
    {
    }
    ~MemorySingleInstance() override
    {
        if (m_session->holder == this) {
            m_session->holder = nullptr;
        }
    }

    bool claim() override
    {
        if (m_session->holder && m_session->holder != this) {
            return false;
        }
        m_session->holder = this;
        return true;
    }
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    std::optional<QString> forward(const QString& request) override
    {
        MemorySingleInstance* first = m_session->holder;
        if (!first || first == this) {
            return std::nullopt;
        }
        return first->m_handler ? first->m_handler(request) : QString();
    }

private:
    std::shared_ptr<MemoryInstanceSession> m_session;
    Handler m_handler;
};

} // namespace quillmar::platform
