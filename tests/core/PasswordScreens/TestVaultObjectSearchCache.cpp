#include <QTest>

#include "core/PasswordScreens/VaultObjectSearchCache.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;
using Objects = QList<std::shared_ptr<VaultObject>>;

namespace {

UserId searchHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> searchItem(const QString& url)
{
    auto object = VaultObject::make(searchHolder(), u"user"_qs, u"pw"_qs);
    object->setUsages({ VaultUsage(CredWeb(url, {})) });
    return object;
}

} // namespace

class TestVaultObjectSearchCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A list large enough to be read in parts on worker threads, with texts of every kind: made and
    // current, made before the item changed, and never made; Latin-1 or not; made item by item, or in the list's
    // buffer and searched there as the whole list, as a filter of it (every third item), or as a
    // list that replaced it (items gone and new ones between them), whose buffer takes the current
    // texts over from the one it replaced, or as the list with an item deleted or items added at one
    // place, which the buffer follows without making the other texts again. Whatever the kind, the bulk search finds
    // what asking item by item finds.
    void matchingFindsWhatEachItemMatches_data()
    {
        QTest::addColumn<QString>("made");
        for (const QString& made : { u"item by item"_qs, u"whole list"_qs, u"filter of the list"_qs,
                 u"list replaced"_qs, u"one deleted"_qs, u"added at the start"_qs, u"added in the middle"_qs }) {
            QTest::addRow("%s", qPrintable(made)) << made;
        }
    }

    void matchingFindsWhatEachItemMatches()
    {
        QFETCH(QString, made);
        constexpr int Count = 40000;
        Objects objects;
        objects.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            const QString host = i % 17 == 0 ? u"s\u00fcd"_qs : u"site"_qs;
            const QString domain = i % 13 == 0 ? u".\u043f\u0440\u0438\u043c\u0435\u0440"_qs : u".example"_qs;
            objects.append(searchItem(u"https://"_qs + host + QString::number(i) + domain));
        }
        VaultObjectSearchCache cache;
        // The last quarter never made; one item in seven of the rest changed after it was.
        if (made == u"item by item"_qs) {
            for (int i = 0; i < Count * 3 / 4; ++i) {
                cache.prepare(*objects[i]);
            }
        } else if (made == u"list replaced"_qs || made == u"one deleted"_qs || made.startsWith(u"added")) {
            cache.prepare(objects, Count);
        } else {
            cache.prepare(objects, Count * 3 / 4);
            QCOMPARE(cache.preparedCount(objects), Count * 3 / 4);
        }
        for (int i = 0; i < Count; i += 7) {
            objects[i]->setUsages(
                { VaultUsage(CredWeb(u"https://renamed"_qs + QString::number(i) + u".example"_qs, {})) });
        }
        Objects searched = objects;
        if (made == u"filter of the list"_qs) {
            searched.clear();
            for (int i = 0; i < Count; i += 3) {
                searched.append(objects[i]);
            }
        } else if (made == u"list replaced"_qs) {
            searched.clear();
            for (int i = 0; i < Count; ++i) {
                if (i % 11 == 0) {
                    searched.append(searchItem(u"https://site"_qs + QString::number(i) + u".new"_qs));
                }
                if (i % 5 != 0) {
                    searched.append(objects[i]);
                }
            }
            cache.prepare(searched, searched.size() * 3 / 4);
            QCOMPARE(cache.preparedCount(searched), searched.size() * 3 / 4);
        } else if (made == u"one deleted"_qs || made.startsWith(u"added")) {
            if (made == u"one deleted"_qs) {
                searched.removeAt(Count / 2);
            } else {
                const qsizetype at = made == u"added at the start"_qs ? 0 : Count / 2 + 1;
                searched.insert(at, searchItem(u"https://site-added.example"_qs));
                searched.insert(at + 1, searchItem(u"https://s\u00fcd-\u043f\u0440\u0438.example"_qs));
            }
            // As the idle warm-up asks for its first part: the buffer follows the whole list at once.
            cache.prepare(searched, 1);
            QCOMPARE(cache.preparedCount(searched), searched.size());
        }

        // Each needle searches the same texts: the list's are made once, which in a large list is most
        // of the work.
        const std::pair<QString, bool> needles[] = {
            { u"site1"_qs, true },
            // The changed items' new address; a changed item's old one.
            { u"renamed"_qs, true },
            { u"site10500."_qs, false },
            { u"https"_qs, true },
            // One letter, looked for as a letter.
            { u"7"_qs, true },
            // Latin-1 beyond ASCII, and beyond Latin-1.
            { u"s\u00fcd"_qs, true },
            { u"\u043f\u0440\u0438"_qs, true },
        };
        VaultObjectSearchCache oneByOne;
        for (const auto& [needle, anyFound] : needles) {
            const std::vector<qsizetype> found = cache.matching(searched, needle);
            std::vector<qsizetype> expected;
            for (qsizetype i = 0; i < searched.size(); ++i) {
                if (oneByOne.matches(*searched[i], needle)) {
                    expected.push_back(i);
                }
            }
            QVERIFY2(!expected.empty() == anyFound, qPrintable(needle));
            QVERIFY2(found == expected, qPrintable(needle));
            // The stale texts were made again: asking once more gives the same.
            QVERIFY2(cache.matching(searched, needle) == expected, qPrintable(needle));
        }
    }

    // An item's texts end where the next item's begin: a needle never matches across two items.
    void matchingKeepsItemsApart()
    {
        const Objects objects { searchItem(u"https://alpha.example"_qs), searchItem(u"https://bravo.example"_qs) };
        VaultObjectSearchCache cache;
        cache.prepare(objects, objects.size());
        QCOMPARE(cache.matching(objects, u"examplehttps"_qs), std::vector<qsizetype> {});
        QCOMPARE(cache.matching(objects, u"bravo.example"_qs), std::vector<qsizetype> { 1 });
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectSearchCache)
#include "TestVaultObjectSearchCache.moc"
