#pragma once

#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace quillmar {

// A UUID written as lower-case hyphenated text on the wire and in storage, compared by its 128-bit
// value. `description()` is the upper-case rendering used in log lines and string interpolation.
class LowercaseUUID {
public:
    // A fresh random (version 4) identifier.
    LowercaseUUID();
    explicit LowercaseUUID(const QUuid& uuid);

    // Accepts exactly the 36-character hyphenated form, digits in either letter case.
    static std::optional<LowercaseUUID> fromString(QStringView text);

    const QUuid& uuid() const { return m_uuid; }
    QString uuidString() const;
    QString description() const;
    QString shortId() const;

    QByteArray toBytes() const { return m_uuid.toRfc4122(); }

    friend bool operator==(const LowercaseUUID& a, const LowercaseUUID& b) { return a.m_uuid == b.m_uuid; }
    friend bool operator<(const LowercaseUUID& a, const LowercaseUUID& b) { return a.m_uuid < b.m_uuid; }

private:
    QUuid m_uuid;
};

inline size_t qHash(const LowercaseUUID& id, size_t seed = 0) noexcept
{
    return qHash(id.uuid(), seed);
}

} // namespace quillmar

template <> struct std::hash<quillmar::LowercaseUUID> {
    size_t operator()(const quillmar::LowercaseUUID& id) const noexcept { return qHash(id); }
};
