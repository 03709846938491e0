#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>

namespace quillmar {

// An incremental digest of one message: feed it pieces, the last with `isLast` set, and that last
// update returns the digest. Earlier updates return nothing (callers never use intermediate state).
// An instance is used by one thread at a time; after the last piece it starts a new message.
class Updatable {
public:
    using Output = std::function<void(const QByteArray&)>;

    virtual ~Updatable() = default;

    virtual QByteArray update(QByteArrayView bytes, bool isLast = false) = 0;

    // The same, handing the result to `output` when it is not empty.
    void update(QByteArrayView bytes, bool isLast, const Output& output)
    {
        const QByteArray result = update(bytes, isLast);
        if (!result.isEmpty()) {
            output(result);
        }
    }

    QByteArray finish(QByteArrayView bytes = {}) { return update(bytes, true); }
    void finish(QByteArrayView bytes, const Output& output) { update(bytes, true, output); }
    void finish(const Output& output) { update({}, true, output); }

    // The digest of one whole message.
    QByteArray calculate(QByteArrayView message) { return update(message, true); }
    QByteArray operator()(QByteArrayView message) { return calculate(message); }
};

} // namespace quillmar
