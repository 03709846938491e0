#include "core/Vault/VaultPayloadReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <simdjson.h>

#include <QJsonDocument>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>
#include <QVarLengthArray>

#include "core/Crypto/Bytes.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

namespace {

namespace ondemand = simdjson::ondemand;

// simdjson's first pass reads the text in blocks and copies the last, partial or not, onto its stack,
// where it stays after the read: the text is followed by this many blanks, more than a block, so that
// the block copied holds blanks only.
constexpr qsizetype TrailingBlanks = 256;
constexpr qsizetype ParserPadding = qsizetype(simdjson::SIMDJSON_PADDING);

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

// The encoding of JSON text from its byte-order mark or, without one, from where its first
// characters (always ASCII in JSON) have zero bytes.
QStringConverter::Encoding payloadEncoding(QByteArrayView bytes)
{
    if (const auto fromMark = QStringConverter::encodingForData(bytes)) {
        return *fromMark;
    }
    if (bytes.size() >= 4) {
        const bool z0 = bytes[0] == 0, z1 = bytes[1] == 0, z2 = bytes[2] == 0, z3 = bytes[3] == 0;
        if (z0 && z1 && z2 && !z3) {
            return QStringConverter::Utf32BE;
        }
        if (!z0 && z1 && z2 && z3) {
            return QStringConverter::Utf32LE;
        }
    }
    if (bytes.size() >= 2) {
        if (bytes[0] == 0 && bytes[1] != 0) {
            return QStringConverter::Utf16BE;
        }
        if (bytes[0] != 0 && bytes[1] == 0) {
            return QStringConverter::Utf16LE;
        }
    }
    return QStringConverter::Utf8;
}

// `bytes` read in place as UTF-16 text, when they are UTF-16 in this machine's byte order and
// suitably aligned; the stock decoder would copy them unchanged into a string first.
std::optional<QStringView> nativeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    constexpr QStringConverter::Encoding native
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    if (encoding != native || reinterpret_cast<quintptr>(bytes.constData()) % alignof(char16_t) != 0) {
        return std::nullopt;
    }
    return QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

void wipeString(QString& text)
{
    if (!text.isEmpty() && text.isDetached()) {
        Bytes::wipe(text.data(), text.size() * qsizetype(sizeof(QChar)));
    }
    text = QString();
}

// The text of a JSON string's characters between its quotes, read as Qt's reader reads it (lone
// surrogates and control characters kept, an unknown escape of an ASCII character read as that
// character), written straight into the one string returned; none for an escape Qt's reader
// rejects. simdjson checked the UTF-8 already.
std::optional<QString> jsonStringText(std::string_view raw)
{
    // No character takes fewer bytes in JSON than UTF-16 code units in the text.
    QString text(qsizetype(raw.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // A U+FEFF is a character of the text wherever it stands, also at the start of a run.
    QStringDecoder utf8(
        QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    size_t run = 0;
    size_t at = 0;
    bool readable = true;
    while (readable && at < raw.size()) {
        if (raw[at] != '\\') {
            ++at;
            continue;
        }
        out = utf8.appendToBuffer(out, QByteArrayView(raw.data() + run, qsizetype(at - run)));
        const char escaped = at + 1 < raw.size() ? raw[at + 1] : '\0';
        at += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            *out++ = QChar(QLatin1Char(escaped));
            break;
        case 'b':
            *out++ = u'\b';
            break;
        case 'f':
            *out++ = u'\f';
            break;
        case 'n':
            *out++ = u'\n';
            break;
        case 'r':
            *out++ = u'\r';
            break;
        case 't':
            *out++ = u'\t';
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 0; readable && i < 4; ++i) {
                const int digit = at < raw.size() ? json::hexDigit(raw[at++]) : -1;
                readable = digit >= 0;
                unit = char16_t(unit * 16 + std::max(digit, 0));
            }
            *out++ = QChar(unit);
            break;
        }
        default:
            // Qt's reader takes any other ASCII character after a backslash as itself.
            readable = uchar(escaped) < 0x80;
            *out++ = QChar(QLatin1Char(escaped));
        }
        run = at;
    }
    if (readable) {
        out = utf8.appendToBuffer(out, QByteArrayView(raw.data() + run, qsizetype(raw.size() - run)));
        text.truncate(out - text.constData());
        return text;
    }
    Bytes::wipe(text.data(), text.size() * qsizetype(sizeof(QChar)));
    return std::nullopt;
}

// The name a member's key text (from after its opening quote) spells, compared without simdjson's
// unescaping: that copies the text in blocks into the parser's own buffer, the text after the key
// along with it, and the parser frees that buffer without clearing it.
template <typename Login> Login* loginOf(const char* key, const char* textEnd, Login& username, Login& password)
{
    const char* end = key;
    bool escaped = false;
    while (end < textEnd && *end != '"') {
        escaped = escaped || *end == '\\';
        end += *end == '\\' ? 2 : 1;
    }
    if (end >= textEnd) {
        return nullptr;
    }
    const std::string_view raw(key, size_t(end - key));
    const auto is = [&raw, escaped](QStringView name) {
        if (!escaped) {
            return QLatin1StringView(raw.data(), qsizetype(raw.size())) == name;
        }
        const std::optional<QString> text = jsonStringText(raw);
        return text && *text == name;
    };
    return is(vaultKeys::Username) ? &username : (is(vaultKeys::Password) ? &password : nullptr);
}

} // namespace

DecryptedVaultRawObject OpenedPayload::whole() const
{
    DecryptedVaultRawObject payload = rest;
    if (username) {
        payload.setUsername(*username);
    }
    if (password) {
        payload.setPassword(*password);
    }
    return payload;
}

struct VaultPayloadReader::Parser {
    ondemand::parser parser;
};

VaultPayloadReader::VaultPayloadReader()
    : m_parser(std::make_unique<Parser>())
{
}

VaultPayloadReader::~VaultPayloadReader()
{
    if (!m_buffer.isEmpty()) {
        Bytes::wipe(m_buffer.data(), m_buffer.size());
    }
}

char* VaultPayloadReader::textRoom(qsizetype size)
{
    const qsizetype needed = size + TrailingBlanks + ParserPadding;
    if (m_buffer.size() < needed) {
        if (!m_buffer.isEmpty()) {
            Bytes::wipe(m_buffer.data(), m_buffer.size());
        }
        m_buffer = QByteArray(std::max(needed, 2 * m_buffer.size()), Qt::Uninitialized);
    }
    return m_buffer.data();
}

bool VaultPayloadReader::takeText(QByteArrayView plaintext)
{
    const QStringConverter::Encoding encoding = payloadEncoding(plaintext);
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    if (encoding == QStringConverter::Utf8) {
        // Other clients' payloads are UTF-8 already.
        char* text = textRoom(plaintext.size());
        if (!plaintext.isEmpty()) {
            std::memcpy(text, plaintext.data(), size_t(plaintext.size()));
        }
        m_textSize = plaintext.size();
    } else if (const std::optional<QStringView> units = nativeUtf16(plaintext, encoding)) {
        // This client's own form: the bytes are already the UTF-16 text. An odd last byte is no
        // character and drops out.
        char* text = textRoom(toUtf8.requiredSpace(units->size()));
        m_textSize = toUtf8.appendToBuffer(text, *units) - text;
    } else {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decoder.decode(plaintext);
        const bool readable = !decoder.hasError();
        if (readable) {
            char* text = textRoom(toUtf8.requiredSpace(decoded.size()));
            m_textSize = toUtf8.appendToBuffer(text, decoded) - text;
        }
        wipeString(decoded);
        if (!readable) {
            return false;
        }
    }
    char* text = m_buffer.data();
    // The text's own byte-order mark, which both readers pass over, read as the blanks it stands for.
    if (QByteArrayView(text, m_textSize).startsWith(Utf8Mark)) {
        std::memset(text, ' ', size_t(Utf8Mark.size()));
    }
    std::memset(text + m_textSize, ' ', size_t(TrailingBlanks + ParserPadding));
    return true;
}

bool VaultPayloadReader::takeLogin(OpenedPayload& payload)
{
    // A value's token: where it starts and ends in the text, and whether it is a string.
    struct Token {
        qsizetype begin = 0;
        qsizetype end = 0;
        bool isString = false;
    };
    char* const text = m_buffer.data();
    ondemand::document document;
    if (m_parser->parser.iterate(text, size_t(m_textSize + TrailingBlanks), size_t(m_buffer.size())).get(document)) {
        return false;
    }
    ondemand::object object;
    if (document.get_object().get(object)) {
        return false;
    }
    // Every string the two keys hold is blanked; the last of each key is its value, as with Qt.
    QVarLengthArray<Token, 4> strings;
    std::optional<Token> username;
    std::optional<Token> password;
    for (auto field : object) {
        ondemand::field member;
        if (std::move(field).get(member)) {
            return false;
        }
        std::optional<Token>* const login = loginOf(member.key().raw(), text + m_textSize, username, password);
        if (!login) {
            continue;
        }
        std::string_view raw = member.value().raw_json_token();
        // The token runs on to the next structural character: blanks after the value are cut off.
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r')) {
            raw.remove_suffix(1);
        }
        const Token token { raw.data() - text, raw.data() + raw.size() - text,
            raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' };
        *login = token;
        if (token.isString) {
            strings.append(token);
        }
    }
    const auto read = [text](const std::optional<Token>& token, std::optional<QString>& into) {
        if (!token || !token->isString) {
            return true;
        }
        into = jsonStringText(std::string_view(text + token->begin + 1, size_t(token->end - token->begin - 2)));
        return into.has_value();
    };
    if (!read(username, payload.username) || !read(password, payload.password)) {
        // Qt's reader rejects the text too.
        if (payload.username) {
            wipeString(*payload.username);
        }
        payload.username.reset();
        return false;
    }
    for (const Token& token : strings) {
        std::memset(text + token.begin + 1, ' ', size_t(token.end - token.begin - 1));
        text[token.begin + 1] = '"';
    }
    return true;
}

std::optional<OpenedPayload> VaultPayloadReader::read(QByteArrayView plaintext)
{
    if (!takeText(plaintext)) {
        return std::nullopt;
    }
    OpenedPayload payload;
    // A text simdjson cannot read is judged by Qt's reader alone, as it stands.
    takeLogin(payload);
    // Qt's JSON reader takes UTF-8 only, and copies what it keeps, so it reads the buffer in place.
    QByteArray utf8 = QByteArray::fromRawData(m_buffer.constData(), m_textSize);
    // U+FEFF is EF BB BF in UTF-8. Nearly every payload has no EF byte at all, and one memchr over it
    // is far cheaper than looking for the three-byte mark.
    if (std::memchr(utf8.constData(), 0xEF, size_t(utf8.size()))) {
        utf8 = json::escapingByteOrderMarks(utf8);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (utf8.constData() != m_buffer.constData()) {
        Bytes::wipe(utf8.data(), utf8.size());
    }
    Bytes::wipe(m_buffer.data(), m_textSize);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        for (std::optional<QString>* login : { &payload.username, &payload.password }) {
            if (*login) {
                wipeString(**login);
            }
        }
        return std::nullopt;
    }
    payload.rest = DecryptedVaultRawObject(document.object());
    return payload;
}

} // namespace quillmar
