#include "app/Shell/QMUserData.h"

#include "platform/KeyedArchive/KeyedUnarchiver.h"

namespace quillmar {

std::optional<QMUserData> QMUserData::decode(const QByteArray& bytes)
{
    const std::optional<platform::KeyedUnarchiver> archive = platform::KeyedUnarchiver::open(bytes);
    if (!archive || archive->rootClassName() != u"Quillmar.QMUserData") {
        return std::nullopt;
    }
    std::optional<QByteArray> kekData = archive->decodeData("kekData");
    std::optional<QString> keyId = archive->decodeString("keyId");
    std::optional<QString> userId = archive->decodeString("userId");
    if (!kekData || !keyId || !userId) {
        return std::nullopt;
    }
    return QMUserData { std::move(*kekData), std::move(*keyId), std::move(*userId) };
}

QString QMUserData::description() const
{
    return userId + u": " + keyId + u": " + QString::number(kekData.size()) + u" bytes";
}

} // namespace quillmar
