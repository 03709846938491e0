#pragma once

#include <memory>

#include <QJsonArray>
#include <QList>
#include <QString>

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

    // All the message shows of one key.
    struct Entry {
        quint16 uid = 0;
        QString name;
        bool inRange = false;
        bool frozen = false;
        int battery = 0;
        QString ownerEmail;
        QString ownerId;
        QString ownerName;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static std::shared_ptr<LegacyWebSocketResponse> make(const UserStore& userStore);
    // The message of exactly these entries.
    static std::shared_ptr<LegacyWebSocketResponse> make(const QList<Entry>& entries);
    // The entries make(userStore) lists: the keys, else the accounts' serial numbers.
    static QList<Entry> entries(const UserStore& userStore);
    // One entry per key whose owner is signed in, in list order.
    static QJsonArray keyData(const QList<std::shared_ptr<Key>>& keys, const UserStore& userStore);
};

} // namespace quillmar
