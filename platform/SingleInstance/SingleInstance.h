#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace quillmar::platform {

// One running instance of the application per desktop session: the first start claims the
// application's name, a later start hands its request (a short command text) to the first and gets
// the first's answer back. Main thread only.
class SingleInstance {
public:
    // Answers a later start's request; runs in the first instance's event loop.
    using Handler = std::function<QString(const QString& request)>;

    virtual ~SingleInstance() = default;

    // True when this process is now the instance; false when another one already holds the name. A
    // session without the means to tell (no session bus) makes every start the instance.
    virtual bool claim() = 0;
    // Requests that arrive before a handler is set are answered with empty text.
    virtual void setHandler(Handler handler) = 0;
    // As a later start: the first instance's answer to `request`; nothing when it cannot be reached.
    virtual std::optional<QString> forward(const QString& request) = 0;
};

} // namespace quillmar::platform
