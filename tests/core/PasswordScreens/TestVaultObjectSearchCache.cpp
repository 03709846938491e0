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
    // A list large enough to be read in parts on worker threads, with entries of every kind: made
    // and current, made before the item changed, and never made. Whatever the kind, the bulk search
    // finds what asking item by item finds.
    void matchingFindsWhatEachItemMatches_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("anyFound");
        QTest::newRow("a part of the sites") << u"site1"_qs << true;
        QTest::newRow("the changed items' new address") << u"renamed"_qs << true;
        QTest::newRow("a changed item's old address") << u"site10500."_qs << false;
        QTest::newRow("nothing") << u"nowhere"_qs << false;
        QTest::newRow("every item") << u"https"_qs << true;
    }
    void matchingFindsWhatEachItemMatches()
    {
        QFETCH(QString, needle);
        QFETCH(bool, anyFound);
        constexpr int Count = 40000;
        Objects objects;
        objects.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            objects.append(searchItem(u"https://site"_qs + QString::number(i) + u".example"_qs));
        }
        VaultObjectSearchCache cache;
        // The last quarter never searched; one item in seven of the rest changed after it was.
        for (int i = 0; i < Count * 3 / 4; ++i) {
            cache.prepare(*objects[i]);
        }
        for (int i = 0; i < Count; i += 7) {
            objects[i]->setUsages(
                { VaultUsage(CredWeb(u"https://renamed"_qs + QString::number(i) + u".example"_qs, {})) });
        }

        const std::vector<qsizetype> found = cache.matching(objects, needle);

        VaultObjectSearchCache oneByOne;
        std::vector<qsizetype> expected;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            if (oneByOne.matches(*objects[i], needle)) {
                expected.push_back(i);
            }
        }
        QCOMPARE(!expected.empty(), anyFound);
        QCOMPARE(found, expected);
        // The stale entries were made again: asking once more gives the same.
        QCOMPARE(cache.matching(objects, needle), expected);
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectSearchCache)
#include "TestVaultObjectSearchCache.moc"
