#pragma once

#include <memory>

#include <QJsonArray>
#include <QList>

namespace quillmar {

class Key;
class LegacyWebSocketResponse;
class UserStore;

// "update-paired-quillmars-data": the keys paired with the accounts signed in here, each with its
// short id, name, presence, frozen flag, battery and owner; accounts without keys stand in by their
// serial number when no key is listed at all.
class LegacyUpdatePairedQuillmarsResponse {
public:
    LegacyUpdatePairedQuillmarsResponse() = delete;

    static std::shared_ptr<LegacyWebSocketResponse> make(const UserStore& userStore);
    // One entry per key whose owner is signed in, in list order.
    static QJsonArray keyData(const QList<std::shared_ptr<Key>>& keys, const UserStore& userStore);
};

} // namespace quillmar
