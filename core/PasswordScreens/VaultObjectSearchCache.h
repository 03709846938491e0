#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

namespace quillmar {

class VaultObject;

// The texts the list search looks in, per item: the title and every web usage's "url" and
// "navigateUrl", lower-cased and composed (NFC), so a keystroke over thousands of items does not
// lower-case every text again. An item's entry is dropped when its login, usages or life end.
// Main thread only.
class VaultObjectSearchCache : public QObject {
    Q_OBJECT

public:
    explicit VaultObjectSearchCache(QObject* parent = nullptr);

    // The title first, then each web usage's "url" and "navigateUrl", in order.
    QStringList texts(const VaultObject& object);
    // Whether one of the item's texts holds `needle`, as `normalized` gives it.
    bool matches(const VaultObject& object, const QString& needle);

    // Search text as the cached texts are kept: lower-cased and composed; not trimmed.
    static QString normalized(const QString& text);

private:
    // The item's texts joined by U+0000, which no typed text holds: one search per item, over one
    // buffer, instead of one per text.
    const QString& joinedTexts(const VaultObject& object);
    void forget(const VaultObject* object);

    QHash<const VaultObject*, QString> m_texts;
};

} // namespace quillmar
