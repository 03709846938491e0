#include "tests/support/KeyedArchiveWriter.h"

#include <plist/plist.h>

#include <QHash>

namespace quillmar::test {

struct KeyedArchiveWriter::State {
    State()
        : objects(plist_new_array())
        , root(plist_new_dict())
    {
        plist_array_append_item(objects, plist_new_string("$null"));
        // The root comes right after "$null", as the archiver writes it.
        plist_array_append_item(objects, root);
    }
    ~State() { plist_free(objects); }

    uint64_t append(plist_t object)
    {
        plist_array_append_item(objects, object);
        return plist_array_get_size(objects) - 1;
    }

    uint64_t classRef(const QStringList& chain)
    {
        const QString name = chain.join(u'/');
        if (const auto found = classes.constFind(name); found != classes.cend()) {
            return *found;
        }
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(chain.first().toUtf8().constData()));
        plist_t list = plist_new_array();
        for (const QString& className : chain) {
            plist_array_append_item(list, plist_new_string(className.toUtf8().constData()));
        }
        plist_dict_set_item(description, "$classes", list);
        const uint64_t ref = append(description);
        classes.insert(name, ref);
        return ref;
    }

    // An object of the class `chain`, with its own values.
    uint64_t classed(const QStringList& chain, plist_t values)
    {
        const uint64_t ref = append(values);
        plist_dict_set_item(values, "$class", plist_new_uid(classRef(chain)));
        return ref;
    }

    void set(const QString& key, plist_t value) { plist_dict_set_item(root, key.toUtf8().constData(), value); }

    plist_t objects;
    plist_t root;
    QHash<QString, uint64_t> strings;
    QHash<QString, uint64_t> classes;
};

KeyedArchiveWriter::KeyedArchiveWriter(QStringList rootClasses)
    : m_state(std::make_unique<State>())
{
    // The root's class is written last, as the archiver does once the root's values are in.
    m_state->strings.insert(QStringLiteral("$null"), 0);
    plist_dict_set_item(m_state->root, "$class", plist_new_uid(m_state->classRef(rootClasses)));
}

KeyedArchiveWriter::KeyedArchiveWriter(KeyedArchiveWriter&&) noexcept = default;
KeyedArchiveWriter& KeyedArchiveWriter::operator=(KeyedArchiveWriter&&) noexcept = default;
KeyedArchiveWriter::~KeyedArchiveWriter() = default;

KeyedArchiveWriter& KeyedArchiveWriter::setInteger(const QString& key, qint64 value)
{
    m_state->set(key, plist_new_uint(static_cast<uint64_t>(value)));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setBool(const QString& key, bool value)
{
    m_state->set(key, plist_new_bool(value ? 1 : 0));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setDouble(const QString& key, double value)
{
    m_state->set(key, plist_new_real(value));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setString(const QString& key, const QString& value)
{
    auto found = m_state->strings.constFind(value);
    uint64_t ref = 0;
    if (found != m_state->strings.cend() && value != u"$null") {
        ref = *found;
    } else {
        ref = m_state->append(plist_new_string(value.toUtf8().constData()));
        m_state->strings.insert(value, ref);
    }
    m_state->set(key, plist_new_uid(ref));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setMutableString(const QString& key, const QString& value)
{
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "NS.string", plist_new_string(value.toUtf8().constData()));
    m_state->set(key,
        plist_new_uid(m_state->classed(
            { QStringLiteral("NSMutableString"), QStringLiteral("NSString"), QStringLiteral("NSObject") }, object)));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setData(const QString& key, const QByteArray& value)
{
    m_state->set(key, plist_new_uid(m_state->append(plist_new_data(value.constData(), value.size()))));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setMutableData(const QString& key, const QByteArray& value)
{
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "NS.data", plist_new_data(value.constData(), value.size()));
    m_state->set(key,
        plist_new_uid(m_state->classed(
            { QStringLiteral("NSMutableData"), QStringLiteral("NSData"), QStringLiteral("NSObject") }, object)));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setDate(const QString& key, const QDateTime& value)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "NS.time", plist_new_real(reference.msecsTo(value) / 1000.0));
    m_state->set(
        key, plist_new_uid(m_state->classed({ QStringLiteral("NSDate"), QStringLiteral("NSObject") }, object)));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setUuid(const QString& key, const QUuid& value)
{
    const QByteArray bytes = value.toRfc4122();
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "NS.uuidbytes", plist_new_data(bytes.constData(), bytes.size()));
    m_state->set(
        key, plist_new_uid(m_state->classed({ QStringLiteral("NSUUID"), QStringLiteral("NSObject") }, object)));
    return *this;
}

KeyedArchiveWriter& KeyedArchiveWriter::setNil(const QString& key)
{
    m_state->set(key, plist_new_uid(0));
    return *this;
}

QByteArray KeyedArchiveWriter::toBinary() const
{
    plist_t document = plist_new_dict();
    plist_dict_set_item(document, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(document, "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(document, "$top", top);
    plist_dict_set_item(document, "$objects", plist_copy(m_state->objects));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(document, &bytes, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    plist_free(document);
    return result;
}

} // namespace quillmar::test
