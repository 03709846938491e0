#pragma once

#include <exception>
#include <optional>
#include <variant>

#include <QImage>
#include <QObject>

namespace quillmar {

// One load of a host's icon through the icon service, which every request for that host made
// meanwhile waits for: it ends once, with the image or the error, and tells its waiters.
class FaviconLoadingTask : public QObject {
    Q_OBJECT

public:
    using Result = std::variant<QImage, std::exception_ptr>;

    void finish(Result result)
    {
        m_result = std::move(result);
        Q_EMIT finished();
    }
    const std::optional<Result>& result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    std::optional<Result> m_result;
};

} // namespace quillmar
