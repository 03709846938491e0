#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace quillmar {

class VaultObject;

// What the item detail pane shows of one item, section by section, as plain values: the pane only
// draws what this gives, so which rows appear and with which texts is decided (and tested) here.
class PasswordDetailRows {
public:
    enum class CardRowKind { username, password, passkey, oneTimeCode, sharedBy, permission };

    struct CardRow {
        CardRowKind kind = CardRowKind::username;
        // "Shared by" and "Permission" only; the other rows title themselves.
        QString title;
        QString detail;
        friend bool operator==(const CardRow&, const CardRow&) = default;
    };

    struct WebsiteRow {
        QString title;
        QString value;
        // Only a row whose value looks like a web address offers to open it.
        bool isURL = false;
        friend bool operator==(const WebsiteRow&, const WebsiteRow&) = default;
    };

    struct Content {
        QList<CardRow> cardRows;
        // Whether the password row (and password-type autofill values) may be revealed or copied.
        bool canViewPassword = false;
        QStringList footers;
        QList<WebsiteRow> websiteRows;
        std::optional<QString> note;
        QStringList dateLines;
    };

    PasswordDetailRows() = delete;

    static Content content(const VaultObject& object);
};

} // namespace quillmar
