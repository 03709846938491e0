#include "core/VaultWeb/VaultDownloadSharedBytes.h"

#include <algorithm>
#include <cstring>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AnswerBody.h"
#include "core/VaultWeb/VaultDownloadPlacement.h"

namespace quillmar::vaultdownload {

SharedBytes::SharedBytes(std::string_view text, const Placement& placement)
    : m_text(text)
    , m_placement(placement)
{
    const auto textSize = qsizetype(text.size());
    reserveAnswerBody(m_buffer, textSize + 1);
    m_buffer.resize(textSize + 1);
    // Taken while the buffer is this object's alone: later calls to data() would copy it.
    m_base = m_buffer.data();
    m_header = m_buffer.data_ptr().d_ptr();
    m_warmer.emplace(m_base, m_buffer.size());
}

SharedBytes::~SharedBytes()
{
    m_warmer->stopAndGiveBackPast(m_used);
}

std::optional<QByteArray> SharedBytes::holdBase64(std::string_view written)
{
    // Four characters make three bytes at most, and one more byte ends them.
    const auto most = qsizetype(written.size() / 4 * 3 + 3);
    QByteArray apart;
    char* at = nullptr;
    if (m_header && m_used + most + 1 <= m_buffer.size()) {
        at = m_base + m_used;
    } else {
        apart.resize(most + 1);
        at = apart.data();
    }
    const std::optional<qsizetype> size = decodeBase64(written, at);
    if (!size) {
        return std::nullopt;
    }
    // Byte arrays end in a zero byte, which callers may count on.
    at[*size] = '\0';
    if (!apart.isNull()) {
        apart.resize(*size);
        return apart;
    }
    m_used += *size + 1;
    m_warmer->reached(m_used, expectedEnd(written));
    m_header->ref();
    return QByteArray(QByteArray::DataPointer(m_header, at, *size));
}

qsizetype SharedBytes::expectedEnd(std::string_view source) const
{
    const std::optional<std::size_t> read = m_placement.offsetOf(source.data() + source.size());
    if (!read || *read == 0 || *read > m_text.size()) {
        return m_buffer.size(); // unescaped elsewhere: no telling
    }
    const double readShare = double(*read) / double(m_text.size());
    return std::min(m_buffer.size(), qsizetype(double(m_used) / readShare));
}

std::optional<qsizetype> SharedBytes::decodeBase64(std::string_view written, char* out)
{
    static constexpr qsizetype Piece = 64 * 1024;
    static_assert(Piece % 4 == 0, "pieces of whole groups");
    const bool escaped = written.find('\\') != std::string_view::npos;
    qsizetype size = 0;
    std::size_t position = 0;
    do {
        QByteArrayView piece;
        if (escaped) {
            m_unescaped.clear();
            if (!unescapeBase64(written, position, m_unescaped, Piece)) {
                return std::nullopt;
            }
            piece = m_unescaped;
        } else {
            const std::string_view part = written.substr(position, std::size_t(Piece));
            piece = QByteArrayView(part.data(), qsizetype(part.size()));
            position += part.size();
        }
        if (position < written.size() && piece.contains('=')) {
            return std::nullopt;
        }
        const std::optional<QByteArray> bytes = json::decodeStrictBase64(piece);
        if (!bytes) {
            return std::nullopt;
        }
        std::memcpy(out + size, bytes->constData(), std::size_t(bytes->size()));
        size += bytes->size();
    } while (position < written.size());
    return size;
}

bool SharedBytes::unescapeBase64(std::string_view written, std::size_t& position, QByteArray& into, qsizetype most)
{
    while (into.size() < most && position < written.size()) {
        const char c = written[position];
        if (c != '\\') {
            into.append(c);
            ++position;
            continue;
        }
        if (position + 1 >= written.size()) {
            return false;
        }
        const char escaped = written[position + 1];
        if (escaped == '/' || escaped == '\\' || escaped == '"') {
            into.append(escaped);
            position += 2;
            continue;
        }
        if (escaped != 'u' || position + 6 > written.size()) {
            return false;
        }
        int code = 0;
        for (std::size_t digit = position + 2; digit < position + 6; ++digit) {
            const int value = json::hexDigit(written[digit]);
            if (value < 0) {
                return false;
            }
            code = code * 16 + value;
        }
        if (code >= 0x80) {
            return false;
        }
        into.append(char(code));
        position += 6;
    }
    return true;
}

} // namespace quillmar::vaultdownload
