#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace quillmar::platform {

// Reads the root object of a keyed archive: a binary property list whose "$top" names the root
// ("root") by its index in "$objects", each object naming its class chain by "$class". Only the
// root's own values are read, each one step deep (the value and its class), never further: archives
// come from storage another program wrote. A value that is missing, nil ("$null") or of another kind
// than asked reads as absent, 0 or false; nothing here throws or ends the process.
class KeyedUnarchiver {
public:
    // The largest archive read; an archived key record is a few hundred bytes.
    static constexpr qsizetype MaxArchiveBytes = 64 * 1024;

    // None for bytes that are no binary property list (XML is refused), larger than the limit, or
    // whose root is missing, nil or no object with a class.
    static std::optional<KeyedUnarchiver> open(const QByteArray& bytes);

    KeyedUnarchiver(KeyedUnarchiver&&) noexcept;
    KeyedUnarchiver& operator=(KeyedUnarchiver&&) noexcept;
    ~KeyedUnarchiver();

    // The root's class name and its chain, most derived first ("$classname", "$classes").
    const QString& rootClassName() const { return m_className; }
    const QStringList& rootClasses() const { return m_classes; }

    // Whether the root holds a non-nil value under `key`.
    bool containsValue(const char* key) const;

    // Scalars stored in the root itself; 64-bit integers as two's complement.
    qint64 decodeInteger(const char* key) const;
    bool decodeBool(const char* key) const;
    double decodeDouble(const char* key) const;

    // Objects the root refers to, by class: text (NSString, NSMutableString), bytes (NSData,
    // NSMutableData), a date (NSDate) and a UUID (NSUUID).
    std::optional<QString> decodeString(const char* key) const;
    std::optional<QByteArray> decodeData(const char* key) const;
    std::optional<QDateTime> decodeDate(const char* key) const;
    std::optional<QUuid> decodeUuid(const char* key) const;

private:
    struct Plist;
    explicit KeyedUnarchiver(std::unique_ptr<Plist> plist);

    std::unique_ptr<Plist> m_plist;
    QString m_className;
    QStringList m_classes;
};

} // namespace quillmar::platform
