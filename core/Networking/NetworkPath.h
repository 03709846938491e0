#pragma once

#include <optional>

#include <QString>

namespace quillmar {

// The largest answers requests accept, by what their answers hold. An answer larger than its request's
// limit is abandoned as it arrives (`WebRequestPerformer`); what arrived is never parsed. Every answer
// but a vault's download is parsed into Qt's tree, which takes several times its text (a list of
// small records some seven times, a list of zeros over twenty), so those limits stay a few megabytes;
// the tree itself is held to `QMJSONDecoder::TreeBudget`.
namespace AnswerSizeLimit {
// One record: a login, a key, a pairing, a status code. The largest real ones are a few kilobytes.
inline constexpr qint64 record = qint64(1) << 20;
// A list with an entry per item or per person: the ids of the items created, changed or deleted at
// once (deleting a vault of 100,000 items lists 100,000 ids, some 4 MB), the changes a vault's status
// reports (100,000 items imported elsewhere are some 9 MB), the people and groups one shares with.
inline constexpr qint64 list = qint64(12) << 20;
// Whole items, as a group's shared items reach a new member: some 5,000 of 3 KB.
inline constexpr qint64 items = qint64(16) << 20;
// A vault's download, the whole vault or the items asked for, read by `VaultDownloadReader` without a
// tree. An item is about 3 KB (its payload is UTF-16 JSON, sealed and then base64), so 100,000 items
// of a kilobyte each are some 310 MB: room for twice that.
inline constexpr qint64 vaultDownload = qint64(768) << 20;
} // namespace AnswerSizeLimit

// Where one endpoint lives. `rawValue` is the endpoint's own name (what the client logs and compares
// with its logging exclusions); `path` is appended to the base address; `basePath`, when present,
// replaces the configured service address for this endpoint. `answerSizeLimit` is the largest answer
// its request accepts (one of `AnswerSizeLimit`).
struct NetworkPath {
    QString rawValue;
    QString path;
    std::optional<QString> basePath;
    qint64 answerSizeLimit = AnswerSizeLimit::record;

    // An endpoint of the main service: "/api/" followed by its name.
    static NetworkPath api(const QString& rawValue);

    // A whole path used as it stands for both its name and its path, as self-sending requests build it.
    static NetworkPath literal(const QString& path);

    // The same endpoint with `limit` as the largest answer it accepts.
    NetworkPath withAnswerSizeLimit(qint64 limit) const
    {
        NetworkPath limited = *this;
        limited.answerSizeLimit = limit;
        return limited;
    }

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

} // namespace quillmar
