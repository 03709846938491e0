#include "platform/KeyedArchive/KeyedUnarchiver.h"

#include <cmath>

#include <plist/plist.h>

namespace quillmar::platform {

namespace unarchiving {

// The archiver's reference date: archived dates count seconds from it.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Far beyond any date a key record holds, and well inside what QDateTime can count in milliseconds.
constexpr double MaxDateSeconds = 1e11;

plist_t dictItem(plist_t dict, const char* key)
{
    return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}

std::optional<QString> stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return std::nullopt;
    }
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text || length > static_cast<uint64_t>(KeyedUnarchiver::MaxArchiveBytes)) {
        return std::nullopt;
    }
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

std::optional<QByteArray> dataOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA) {
        return std::nullopt;
    }
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    if (length > static_cast<uint64_t>(KeyedUnarchiver::MaxArchiveBytes)) {
        return std::nullopt;
    }
    return length == 0 ? QByteArray() : QByteArray(bytes, static_cast<qsizetype>(length));
}

} // namespace unarchiving

using namespace unarchiving;

struct KeyedUnarchiver::Plist {
    ~Plist() { plist_free(document); }

    // The object an archived reference names; none for nil (index 0), a bad index or no reference.
    plist_t referenced(plist_t node) const
    {
        if (!node || plist_get_node_type(node) != PLIST_UID) {
            return nullptr;
        }
        uint64_t index = 0;
        plist_get_uid_val(node, &index);
        if (index == 0 || index >= plist_array_get_size(objects)) {
            return nullptr;
        }
        return plist_array_get_item(objects, static_cast<uint32_t>(index));
    }

    // The class name of an object stored as a dictionary; empty when it names none.
    QString className(plist_t object) const
    {
        return stringOf(dictItem(referenced(dictItem(object, "$class")), "$classname")).value_or(QString());
    }

    plist_t document = nullptr;
    plist_t objects = nullptr;
    plist_t root = nullptr;
};

std::optional<KeyedUnarchiver> KeyedUnarchiver::open(const QByteArray& bytes)
{
    if (bytes.size() > MaxArchiveBytes || bytes.size() < 8
        || !plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size()))) {
        return std::nullopt;
    }
    auto plist = std::make_unique<Plist>();
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &plist->document);
    if (!plist->document || plist_get_node_type(plist->document) != PLIST_DICT) {
        return std::nullopt;
    }
    plist->objects = plist_dict_get_item(plist->document, "$objects");
    if (!plist->objects || plist_get_node_type(plist->objects) != PLIST_ARRAY) {
        return std::nullopt;
    }
    plist->root = plist->referenced(dictItem(plist_dict_get_item(plist->document, "$top"), "root"));
    if (!plist->root || plist_get_node_type(plist->root) != PLIST_DICT) {
        return std::nullopt;
    }
    plist_t classObject = plist->referenced(plist_dict_get_item(plist->root, "$class"));
    const std::optional<QString> className = stringOf(dictItem(classObject, "$classname"));
    if (!className) {
        return std::nullopt;
    }
    KeyedUnarchiver archive(std::move(plist));
    archive.m_className = *className;
    plist_t chain = dictItem(classObject, "$classes");
    if (chain && plist_get_node_type(chain) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(chain); ++i) {
            if (const std::optional<QString> name = stringOf(plist_array_get_item(chain, i))) {
                archive.m_classes.append(*name);
            }
        }
    }
    if (archive.m_classes.isEmpty()) {
        archive.m_classes.append(*className);
    }
    return archive;
}

KeyedUnarchiver::KeyedUnarchiver(std::unique_ptr<Plist> plist)
    : m_plist(std::move(plist))
{
}

KeyedUnarchiver::KeyedUnarchiver(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver& KeyedUnarchiver::operator=(KeyedUnarchiver&&) noexcept = default;
KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::containsValue(const char* key) const
{
    plist_t value = plist_dict_get_item(m_plist->root, key);
    if (!value) {
        return false;
    }
    return plist_get_node_type(value) != PLIST_UID || m_plist->referenced(value);
}

qint64 KeyedUnarchiver::decodeInteger(const char* key) const
{
    plist_t value = plist_dict_get_item(m_plist->root, key);
    if (!value || plist_get_node_type(value) != PLIST_UINT) {
        return 0;
    }
    uint64_t raw = 0;
    plist_get_uint_val(value, &raw);
    // The format stores signed integers; libplist hands them over as their bit pattern.
    return static_cast<qint64>(raw);
}

bool KeyedUnarchiver::decodeBool(const char* key) const
{
    plist_t value = plist_dict_get_item(m_plist->root, key);
    if (!value || plist_get_node_type(value) != PLIST_BOOLEAN) {
        return false;
    }
    uint8_t flag = 0;
    plist_get_bool_val(value, &flag);
    return flag != 0;
}

double KeyedUnarchiver::decodeDouble(const char* key) const
{
    plist_t value = plist_dict_get_item(m_plist->root, key);
    if (!value) {
        return 0;
    }
    if (plist_get_node_type(value) == PLIST_REAL) {
        double number = 0;
        plist_get_real_val(value, &number);
        return number;
    }
    // A whole number archived for a double reads as that number.
    if (plist_get_node_type(value) == PLIST_UINT) {
        uint64_t raw = 0;
        plist_get_uint_val(value, &raw);
        return static_cast<double>(static_cast<qint64>(raw));
    }
    return 0;
}

std::optional<QString> KeyedUnarchiver::decodeString(const char* key) const
{
    plist_t object = m_plist->referenced(plist_dict_get_item(m_plist->root, key));
    if (!object) {
        return std::nullopt;
    }
    if (plist_get_node_type(object) == PLIST_STRING) {
        return stringOf(object);
    }
    const QString className = m_plist->className(object);
    if (className != u"NSMutableString" && className != u"NSString") {
        return std::nullopt;
    }
    return stringOf(dictItem(object, "NS.string"));
}

std::optional<QByteArray> KeyedUnarchiver::decodeData(const char* key) const
{
    plist_t object = m_plist->referenced(plist_dict_get_item(m_plist->root, key));
    if (!object) {
        return std::nullopt;
    }
    if (plist_get_node_type(object) == PLIST_DATA) {
        return dataOf(object);
    }
    const QString className = m_plist->className(object);
    if (className != u"NSMutableData" && className != u"NSData") {
        return std::nullopt;
    }
    return dataOf(dictItem(object, "NS.data"));
}

std::optional<QDateTime> KeyedUnarchiver::decodeDate(const char* key) const
{
    plist_t object = m_plist->referenced(plist_dict_get_item(m_plist->root, key));
    if (m_plist->className(object) != u"NSDate") {
        return std::nullopt;
    }
    plist_t time = dictItem(object, "NS.time");
    if (!time || plist_get_node_type(time) != PLIST_REAL) {
        return std::nullopt;
    }
    double seconds = 0;
    plist_get_real_val(time, &seconds);
    if (!std::isfinite(seconds) || std::fabs(seconds) > MaxDateSeconds) {
        return std::nullopt;
    }
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000)));
}

std::optional<QUuid> KeyedUnarchiver::decodeUuid(const char* key) const
{
    plist_t object = m_plist->referenced(plist_dict_get_item(m_plist->root, key));
    if (m_plist->className(object) != u"NSUUID") {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = dataOf(dictItem(object, "NS.uuidbytes"));
    if (!bytes || bytes->size() != 16) {
        return std::nullopt;
    }
    return QUuid::fromRfc4122(*bytes);
}

} // namespace quillmar::platform
