#include "core/Networking/AnswerContent.h"

#include <algorithm>
#include <utility>

#include <zlib.h>

#include <QIODevice>

#include "core/Networking/AnswerBody.h"

namespace quillmar {

namespace {

// Inflated a piece at a time, so an answer is never given much more room than the limit allows.
constexpr qsizetype InflatePiece = 256 * 1024;

} // namespace

struct AnswerContent::Inflater {
    Inflater() { valid = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (valid) {
            inflateEnd(&stream);
        }
    }

    z_stream stream {};
    bool valid = false;
    bool ended = false;
};

AnswerContent::AnswerContent(QByteArrayView contentEncoding, qint64 announcedSize, qint64 sizeLimit)
    : m_sizeLimit(sizeLimit)
{
    const QByteArray coding = contentEncoding.toByteArray().trimmed().toLower();
    if (coding == "gzip" || coding == "x-gzip") {
        m_inflater = std::make_unique<Inflater>();
        if (!m_inflater->valid) {
            fail(Fault::undecodable);
            return;
        }
        // Inflated into room for as much as the limit lets through (one byte past it tells it was
        // passed), taken only as it is written.
        reserveAnswerBody(m_body, qsizetype(sizeLimit) + 1 + AnswerBodySlack);
    } else if (!coding.isEmpty() && coding != "identity") {
        // A coding we did not ask for, or several codings one after the other.
        fail(Fault::undecodable);
    } else if (announcedSize > 0 && announcedSize <= sizeLimit) {
        // A large download is then read into place, not copied as it grows.
        reserveAnswerBody(m_body, qsizetype(announcedSize) + AnswerBodySlack);
        m_warmer.emplace(m_body.data(), m_body.capacity());
    } else if (announcedSize < 0) {
        // An answer of unknown size is read into room for the largest the limit allows, of which only
        // the pages written are taken. Grown as it arrived instead, it was copied into a larger room
        // each time, and was held twice over at the limit.
        reserveAnswerBody(m_body, qsizetype(sizeLimit) + 1 + AnswerBodySlack);
    }
}

AnswerContent::~AnswerContent() = default;

bool AnswerContent::read(QIODevice& device)
{
    qsizetype budget = InflatedPerRead;
    while (m_fault == Fault::none) {
        if (!m_inflater) {
            if (device.bytesAvailable() <= 0) {
                break;
            }
            const char* room = m_body.constData();
            // Never past one byte over the limit, which tells that it was passed.
            appendAnswerBody(device, m_body, m_sizeLimit + 1 - m_body.size());
            if (m_warmer && m_body.constData() == room) {
                m_warmer->reached(m_body.size());
            } else if (m_warmer) {
                // More than announced: the body moved to a larger room, which is left to fault alone.
                m_warmer.reset();
            }
            if (m_body.size() > m_sizeLimit) {
                fail(Fault::tooLarge);
            }
            continue;
        }
        if (m_codedAt == m_coded.size()) {
            m_coded = device.read(InflatePiece);
            m_codedAt = 0;
            if (m_coded.isEmpty()) {
                break;
            }
        }
        budget -= inflatePending(budget);
        if (budget <= 0) {
            return m_fault == Fault::none && (m_codedAt < m_coded.size() || device.bytesAvailable() > 0);
        }
    }
    return false;
}

qsizetype AnswerContent::inflatePending(qsizetype budget)
{
    z_stream& stream = m_inflater->stream;
    const qsizetype before = m_body.size();
    while (m_codedAt < m_coded.size() && m_body.size() - before < budget) {
        if (m_inflater->ended) {
            // Bytes after the end of the stream are no part of the content.
            fail(Fault::undecodable);
            break;
        }
        stream.next_in = reinterpret_cast<Bytef*>(m_coded.data() + m_codedAt);
        stream.avail_in = uInt(m_coded.size() - m_codedAt);
        // Room for one piece, and never past one byte over the limit.
        const qsizetype size = m_body.size();
        const qsizetype room = qsizetype(std::min<qint64>(InflatePiece, m_sizeLimit + 1 - size));
        if (m_body.capacity() < size + room + AnswerBodySlack) {
            const qsizetype grown = std::min<qint64>(m_body.capacity() + m_body.capacity() / 2, m_sizeLimit + 1);
            reserveAnswerBody(m_body, std::max(size + room, grown) + AnswerBodySlack);
        }
        m_body.resize(size + room);
        stream.next_out = reinterpret_cast<Bytef*>(m_body.data() + size);
        stream.avail_out = uInt(room);
        const int result = ::inflate(&stream, Z_NO_FLUSH);
        m_body.resize(size + room - qsizetype(stream.avail_out));
        m_codedAt = m_coded.size() - qsizetype(stream.avail_in);
        if (result == Z_STREAM_END) {
            m_inflater->ended = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            fail(Fault::undecodable);
            break;
        }
        if (m_body.size() > m_sizeLimit) {
            fail(Fault::tooLarge);
            break;
        }
        if (result == Z_BUF_ERROR && stream.avail_out > 0) {
            // No progress with both input and room left: the stream is stuck.
            fail(Fault::undecodable);
            break;
        }
    }
    // A fault drops the body: what came of this call no longer counts.
    return std::max<qsizetype>(m_body.size() - before, 0);
}

void AnswerContent::finish()
{
    if (m_fault == Fault::none && m_inflater && (!m_inflater->ended || m_codedAt < m_coded.size())) {
        // The coded stream was cut short: what it gave so far is not the content.
        fail(Fault::undecodable);
    }
}

void AnswerContent::fail(Fault fault)
{
    m_warmer.reset();
    m_fault = fault;
    m_body = QByteArray();
    m_coded = QByteArray();
    m_codedAt = 0;
}

QByteArray AnswerContent::takeBody()
{
    m_warmer.reset();
    if (m_body.capacity() - m_body.size() < AnswerBodySlack) {
        m_body.reserve(m_body.size() + AnswerBodySlack);
    }
    return std::exchange(m_body, QByteArray());
}

} // namespace quillmar
