#pragma once

#include <QJsonObject>
#include <QStringList>

namespace quillmar::test {

// The keys of a JSON object in sorted order, so that a test names exactly the keys a body must carry.
inline QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace quillmar::test
