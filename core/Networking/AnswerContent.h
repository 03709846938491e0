#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>

#include "core/Foundation/PageWarmer.h"

class QIODevice;

namespace quillmar {

// An answer's content as it arrives, decoded from the coding it was sent in and held to a size limit.
// The transport asks for gzip or nothing, and decodes gzip itself: every fault of the coding (a body
// that is not gzip, a wrong check value, a stream cut short or followed by more bytes, a coding not
// asked for) is caught here, and a body that inflates past the limit (a gzip bomb) is abandoned there.
class AnswerContent {
public:
    enum class Fault { none, tooLarge, undecodable };

    // `contentEncoding` is the answer's Content-Encoding header (empty when it has none);
    // `announcedSize` its Content-Length, -1 when it has none. The content is read into one room made
    // at the start, as large as announced, else as the limit allows (of which only the pages written
    // are taken): it is never copied into a larger room as it grows, which held it twice over.
    AnswerContent(QByteArrayView contentEncoding, qint64 announcedSize, qint64 sizeLimit);
    ~AnswerContent();
    AnswerContent(const AnswerContent&) = delete;
    AnswerContent& operator=(const AnswerContent&) = delete;

    // The most content one `read` inflates: a little coded text may stand for the whole limit (a gzip
    // bomb), and the reader's thread, the window's, is to take its other events meanwhile.
    static constexpr qsizetype InflatedPerRead = qsizetype(16) << 20;

    // Takes what `device` holds now; nothing once a fault was found. True when it stopped at
    // `InflatedPerRead` with coded bytes taken but not yet inflated: the caller reads again, after
    // its other events, until it is false.
    bool read(QIODevice& device);
    // After the last byte arrived and was read: a coded content must have ended exactly there.
    void finish();

    Fault fault() const { return m_fault; }
    // The decoded content, with `AnswerBodySlack` bytes of room after it; empty after a fault.
    QByteArray takeBody();

private:
    struct Inflater;

    // Inflates the coded bytes taken and not yet inflated, until `budget` bytes of content came of
    // them; returns how many came.
    qsizetype inflatePending(qsizetype budget);
    void fail(Fault fault);

    qint64 m_sizeLimit;
    Fault m_fault = Fault::none;
    QByteArray m_body;
    // For a large answer of an announced size, read into its room as it arrives. Declared after the
    // body, so it stops before the body goes.
    std::optional<PageWarmer> m_warmer;
    // Set for a gzip-coded content; null for one sent as it is.
    std::unique_ptr<Inflater> m_inflater;
    // Coded bytes taken from the device, inflated up to `m_codedAt`.
    QByteArray m_coded;
    qsizetype m_codedAt = 0;
};

} // namespace quillmar
