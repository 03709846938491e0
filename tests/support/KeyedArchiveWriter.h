#pragma once

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace quillmar::test {

// Writes keyed archives in the shape the platform's archiver gives them, for the readers' tests: a
// binary property list with "$archiver", "$version", "$top" {"root"} and "$objects" starting with
// "$null"; nil as reference 0; equal texts and equal classes stored once; objects by class (plain
// text and bytes, NSMutableString, NSMutableData, NSDate, NSUUID); scalars inline in the root.
class KeyedArchiveWriter {
public:
    // The root's class chain, most derived first ({"QMKey", "NSObject"}).
    explicit KeyedArchiveWriter(QStringList rootClasses);
    KeyedArchiveWriter(KeyedArchiveWriter&&) noexcept;
    KeyedArchiveWriter& operator=(KeyedArchiveWriter&&) noexcept;
    ~KeyedArchiveWriter();

    KeyedArchiveWriter& setInteger(const QString& key, qint64 value);
    KeyedArchiveWriter& setBool(const QString& key, bool value);
    KeyedArchiveWriter& setDouble(const QString& key, double value);
    KeyedArchiveWriter& setString(const QString& key, const QString& value);
    KeyedArchiveWriter& setMutableString(const QString& key, const QString& value);
    KeyedArchiveWriter& setData(const QString& key, const QByteArray& value);
    KeyedArchiveWriter& setMutableData(const QString& key, const QByteArray& value);
    KeyedArchiveWriter& setDate(const QString& key, const QDateTime& value);
    KeyedArchiveWriter& setUuid(const QString& key, const QUuid& value);
    // Reference 0: what the archiver writes for a nil object.
    KeyedArchiveWriter& setNil(const QString& key);

    QByteArray toBinary() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quillmar::test
