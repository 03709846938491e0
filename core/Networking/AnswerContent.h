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

    // Takes everything `device` holds now; nothing once a fault was found.
    void read(QIODevice& device);
    // After the last byte arrived: a coded content must have ended exactly there.
    void finish();

    Fault fault() const { return m_fault; }
    // The decoded content, with `AnswerBodySlack` bytes of room after it; empty after a fault.
    QByteArray takeBody();

private:
    struct Inflater;

    void inflate(QByteArrayView coded);
    void fail(Fault fault);

    qint64 m_sizeLimit;
    Fault m_fault = Fault::none;
    QByteArray m_body;
    // For a large answer of an announced size, read into its room as it arrives. Declared after the
    // body, so it stops before the body goes.
    std::optional<PageWarmer> m_warmer;
    // Set for a gzip-coded content; null for one sent as it is.
    std::unique_ptr<Inflater> m_inflater;
};

} // namespace quillmar
