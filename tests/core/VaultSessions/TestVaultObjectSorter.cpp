#include <algorithm>

#include <QTest>

#include <QJsonObject>

#include "core/Foundation/ListEdit.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectSorter.h"

using namespace quillmar;
using Sorter = VaultObjectSorter;
using Section = VaultObjectSorter::Section;

Q_DECLARE_METATYPE(Sorter::SortOption)
Q_DECLARE_METATYPE(Sorter::FilterOption)

namespace {

UserId holder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

// An item titled `title` through an Android usage's display name, so the username stays free.
std::shared_ptr<VaultObject> titled(const QString& title, const QString& username = u"user"_qs)
{
    auto object = VaultObject::make(holder(), username, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    return object;
}

std::shared_ptr<VaultObject> usedTimes(const QString& title, qint64 count)
{
    auto object = titled(title);
    const QJsonObject usedBy { { holder().uuidString(), count } };
    object->setMeta({ VaultMeta(MetaUsageCount(
        QJsonObject { { u"data"_qs, QJsonObject { { u"counter"_qs, count }, { u"usedBy"_qs, usedBy } } } })) });
    return object;
}

std::shared_ptr<VaultObject> created(const QString& title, const std::optional<QDateTime>& when)
{
    auto object = titled(title);
    if (when) {
        object->setMeta({ VaultMeta(VaultMeta::CreatedAt(*when)) });
    }
    return object;
}

QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

QStringList sectionTitles(const QList<Section>& sections)
{
    QStringList titles;
    for (const Section& section : sections) {
        titles.append(section.title);
    }
    return titles;
}

QStringList titlesIn(const Section& section)
{
    QStringList titles;
    for (const auto& object : section.objects) {
        titles.append(object->title() + u'/' + object->username());
    }
    return titles;
}

} // namespace

class TestVaultObjectSorter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleSectionKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("digit") << u"1password"_qs << u"#"_qs;
        QTest::newRow("one half") << u"½ cup"_qs << u"#"_qs;
        QTest::newRow("roman numeral") << u"Ⅻ club"_qs << u"#"_qs;
        QTest::newRow("emoji") << u"😀 smile"_qs << u"*"_qs;
        QTest::newRow("space") << u" padded"_qs << u"*"_qs;
        QTest::newRow("number sign") << u"#tag"_qs << u"*"_qs;
        QTest::newRow("empty") << QString() << u"*"_qs;
        QTest::newRow("lower letter") << u"apple"_qs << u"A"_qs;
        QTest::newRow("e acute composed") << u"éclair"_qs << u"É"_qs;
        QTest::newRow("e acute decomposed") << u"e\u0301clair"_qs << u"É"_qs;
        QTest::newRow("a with combining ring") << u"a\u030Angstrom"_qs << u"Å"_qs;
        QTest::newRow("single ASCII letter") << u"z"_qs << u"Z"_qs;
        QTest::newRow("sharp s") << u"ßtraße"_qs << u"SS"_qs;
        QTest::newRow("letter beyond the BMP") << u"𐐨x"_qs << u"𐐀"_qs;
        QTest::newRow("hangul syllable") << u"\uAC00\uB098"_qs << u"\uAC00"_qs;
        QTest::newRow("hangul syllable as jamo") << u"\u1100\u1161\u1102\u1161"_qs << u"\uAC00"_qs;
        QTest::newRow("hangul syllable with final as jamo") << u"\u1100\u1161\u11A8x"_qs << u"\uAC01"_qs;
        QTest::newRow("devanagari with vowel sign") << u"\u0915\u093F\u0924\u093E\u092C"_qs << u"\u0915\u093F"_qs;
    }
    void titleSectionKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(Sorter::titleSectionKey(title), key);
    }

    void titleSectionsRunNumberOtherLettersThenBeyondZ()
    {
        const Sorter::Items items { titled(u"Tango"_qs), titled(u"éclair"_qs), titled(u"Zebra"_qs), titled(u"ßa"_qs),
            titled(u"sugar"_qs), titled(u""_qs), titled(u"9lives"_qs), titled(u"apple"_qs), titled(u"e\u0301tude"_qs),
            titled(u"\u1100\u1161\u1102\u1161"_qs), titled(u"\uAC00\uB2E4"_qs) };
        const auto sections = Sorter::sectionsByTitle(items);
        QCOMPARE(sectionTitles(sections),
            (QStringList { u"#"_qs, u"*"_qs, u"A"_qs, u"S"_qs, u"SS"_qs, u"T"_qs, u"Z"_qs, u"É"_qs, u"\uAC00"_qs }));
        // Composed and decomposed first characters are one section.
        QCOMPARE(sections.at(sections.size() - 2).objects.size(), 2);
        QCOMPARE(sections.last().objects.size(), 2);
        qsizetype total = 0;
        for (const Section& section : sections) {
            QVERIFY(!section.objects.isEmpty());
            QCOMPARE(section.count, 0);
            total += section.objects.size();
        }
        QCOMPARE(total, items.size());
    }

    // The item order: titles folded over composed text, never the locale; equal titles by username;
    // ties keep their input order.
    void titleOrderWithinASection()
    {
        QLocale::setDefault(QLocale(QLocale::Swedish));
        const auto cafesDecomposed = titled(u"Cafe\u0301s"_qs);
        const auto caff = titled(u"Caff"_qs);
        const auto appleBob = titled(u"apple"_qs, u"bob"_qs);
        const auto appleAnn = titled(u"Apple"_qs, u"ann"_qs);
        const auto tieFirst = titled(u"apple"_qs, u"Carl"_qs);
        const auto tieSecond = titled(u"APPLE"_qs, u"carl"_qs);
        const auto avocado = titled(u"avocado"_qs, u"aaa"_qs);
        const auto sections
            = Sorter::sectionsByTitle({ cafesDecomposed, tieFirst, avocado, appleBob, caff, tieSecond, appleAnn });
        QLocale::setDefault(QLocale::c());
        QCOMPARE(sectionTitles(sections), (QStringList { u"A"_qs, u"C"_qs }));
        QCOMPARE(titlesIn(sections[0]),
            (QStringList { u"Apple/ann"_qs, u"apple/bob"_qs, u"apple/Carl"_qs, u"APPLE/carl"_qs, u"avocado/aaa"_qs }));
        QCOMPARE(sections[1].objects, (Sorter::Items { caff, cafesDecomposed }));
    }

    void cachedKeysFollowTheItemsChanges()
    {
        const auto zed = titled(u"zed"_qs, u"b"_qs);
        const auto yak = titled(u"yak"_qs, u"a"_qs);
        QCOMPARE(Sorter::sectionsByTitle({ zed, yak }).first().title, u"Y"_qs);
        zed->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, u"alpha"_qs)) });
        QCOMPARE(Sorter::sectionsByTitle({ zed, yak }).first().title, u"A"_qs);

        const auto one = titled(u"same"_qs, u"zz"_qs);
        const auto two = titled(u"same"_qs, u"mm"_qs);
        QCOMPARE(Sorter::sectionsByTitle({ one, two }).first().objects, (Sorter::Items { two, one }));
        one->setUsername(u"aa"_qs);
        QCOMPARE(Sorter::sectionsByTitle({ one, two }).first().objects, (Sorter::Items { one, two }));
    }

    // Sections carried over an edit at one place are those made anew from the edited list. Items are
    // "title/username"; "-x" deletes x, "+x" adds x where the store puts it (after items equal to it).
    void titleSectionsFollowAnEditAsIfMadeAnew_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("edits");
        const QStringList items { u"alpha/a"_qs, u"apple/a"_qs, u"bravo/a"_qs, u"mail/a"_qs, u"mail/a"_qs, u"mail/b"_qs,
            u"zulu/a"_qs, u"42/a"_qs, u"(x)/a"_qs };
        QTest::newRow("delete inside a section") << items << QStringList { u"-apple/a"_qs };
        QTest::newRow("delete a section's only item") << items << QStringList { u"-bravo/a"_qs };
        QTest::newRow("delete one of two equal items") << items << QStringList { u"-mail/a"_qs };
        QTest::newRow("add at a section's end") << items << QStringList { u"+avocado/a"_qs };
        QTest::newRow("add beside equal items") << items << QStringList { u"+mail/a"_qs };
        QTest::newRow("add into new sections")
            << items << QStringList { u"+Ωmega/a"_qs, u"+7/a"_qs, u"+éclair/a"_qs, u"+/a"_qs };
        QTest::newRow("rename: out of one section, into another")
            << items << QStringList { u"-alpha/a"_qs, u"+yak/a"_qs };
        QTest::newRow("to an empty list") << QStringList { u"one/a"_qs } << QStringList { u"-one/a"_qs };
        QTest::newRow("from an empty list") << QStringList {} << QStringList { u"+one/a"_qs };
    }
    void titleSectionsFollowAnEditAsIfMadeAnew()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, edits);
        const auto item = [](const QString& text) {
            const QStringList parts = text.split(u'/');
            return titled(parts[0], parts[1]);
        };
        const auto sameItem = [](const std::shared_ptr<VaultObject>& object, const QString& text) {
            return object->title() + u'/' + object->username() == text;
        };
        Sorter::Items before;
        for (const QString& text : std::as_const(items)) {
            before.append(item(text));
        }
        before = Sorter::sortedByTitle(before);
        Sorter::Items after = before;
        Sorter::Items gone;
        Sorter::Items came;
        for (const QString& edit : std::as_const(edits)) {
            const QString text = edit.mid(1);
            if (edit.startsWith(u'-')) {
                const auto at = std::find_if(
                    after.cbegin(), after.cend(), [&](const auto& object) { return sameItem(object, text); });
                QVERIFY(at != after.cend());
                gone.append(*at);
                after.removeAt(at - after.cbegin());
            } else {
                const auto object = item(text);
                came.append(object);
                after.insert(std::upper_bound(after.cbegin(), after.cend(), object,
                                 [](const auto& a, const auto& b) { return *a < *b; })
                        - after.cbegin(),
                    object);
            }
        }
        // The edit as one run at one place, as a list of a store changed between two reads is.
        const ListEdit edit = ListEdit::between(before, after);
        QList<Section> sections = Sorter::sectionsByTitle(before);
        QVERIFY(Sorter::followTitleSections(
            sections, before.sliced(edit.head, edit.gone), after, edit.head, edit.came, {}));
        const QList<Section> fresh = Sorter::sectionsByTitle(after);
        QCOMPARE(sectionTitles(sections), sectionTitles(fresh));
        for (qsizetype s = 0; s < fresh.size(); ++s) {
            QCOMPARE(sections[s].objects, fresh[s].objects);
        }
    }

    // An item changed in place that now belongs to another section cannot be carried over.
    void titleSectionsDoNotFollowAnItemThatLeftItsSection()
    {
        const auto ant = titled(u"ant"_qs);
        const auto bz = titled(u"bz"_qs);
        const auto cat = titled(u"cat"_qs);
        const Sorter::Items list { ant, bz, cat };
        QList<Section> sections = Sorter::sectionsByTitle(list);
        QVERIFY(Sorter::followTitleSections(sections, {}, list, 0, 0, { bz.get() }));
        // Still between its neighbours, but under "C" now.
        bz->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, u"ca"_qs)) });
        QVERIFY(Sorter::isInTitleOrder(list));
        QVERIFY(!Sorter::followTitleSections(sections, {}, list, 0, 0, { bz.get() }));
    }

    void frequencyClasses_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("section");
        QTest::addColumn<qint64>("rank");
        QTest::newRow("0") << qint64(0) << u"Never Used"_qs << qint64(4);
        QTest::newRow("1") << qint64(1) << u"Rarely"_qs << qint64(3);
        QTest::newRow("2") << qint64(2) << u"Rarely"_qs << qint64(3);
        QTest::newRow("3") << qint64(3) << u"Sometimes"_qs << qint64(2);
        QTest::newRow("5") << qint64(5) << u"Sometimes"_qs << qint64(2);
        QTest::newRow("6") << qint64(6) << u"Often"_qs << qint64(1);
        QTest::newRow("10") << qint64(10) << u"Often"_qs << qint64(1);
        QTest::newRow("11") << qint64(11) << u"Very Often"_qs << qint64(0);
        QTest::newRow("-1") << qint64(-1) << u"Rarely"_qs << qint64(3);
    }
    void frequencyClasses()
    {
        QFETCH(qint64, count);
        QFETCH(QString, section);
        QFETCH(qint64, rank);
        const auto sections = Sorter::sectionsByFrequency({ usedTimes(u"x"_qs, count) });
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().title, section);
        QCOMPARE(sections.first().count, rank);
    }

    void frequencySectionsAndTheirOrder()
    {
        const auto seven = usedTimes(u"seven"_qs, 7);
        const auto nine = usedTimes(u"nine"_qs, 9);
        const auto eightB = usedTimes(u"bravo"_qs, 8);
        const auto eightA = usedTimes(u"alpha"_qs, 8);
        const auto never = usedTimes(u"never"_qs, 0);
        const auto lots = usedTimes(u"lots"_qs, 40);
        const auto sections = Sorter::sectionsByFrequency({ never, seven, eightB, nine, lots, eightA });
        QCOMPARE(sectionTitles(sections), (QStringList { u"Very Often"_qs, u"Often"_qs, u"Never Used"_qs }));
        QCOMPARE(sections[1].objects, (Sorter::Items { nine, eightA, eightB, seven }));
    }

    void monthSections()
    {
        const auto march30 = created(u"b"_qs, utc(2024, 3, 30));
        const auto march2 = created(u"a"_qs, utc(2024, 3, 2));
        const auto sameInstantFirst = created(u"z"_qs, utc(2024, 1, 10));
        const auto sameInstantSecond = created(u"y"_qs, utc(2024, 1, 10));
        const auto lastYear = created(u"c"_qs, utc(2023, 3, 15));
        const auto undatedB = created(u"bb"_qs, std::nullopt);
        const auto undatedA = created(u"aa"_qs, std::nullopt);
        const auto sections = Sorter::sectionsByDate(
            { undatedB, lastYear, march2, sameInstantFirst, undatedA, march30, sameInstantSecond },
            Sorter::DateKey::createdAt, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
        QCOMPARE(sectionTitles(sections),
            (QStringList { u"March 2024"_qs, u"January 2024"_qs, u"March 2023"_qs, u"Unknown"_qs }));
        QCOMPARE(sections[0].objects, (Sorter::Items { march30, march2 }));
        QCOMPARE(sections[0].date, QDateTime(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(sections[1].objects, (Sorter::Items { sameInstantFirst, sameInstantSecond }));
        QCOMPARE(sections[3].objects, (Sorter::Items { undatedA, undatedB }));
        QCOMPARE(sections[3].date, std::nullopt);
    }

    // The month is the user's: its time zone decides which month an instant falls in, its locale
    // names the month.
    void monthTitlesInTheUsersLocaleAndZone_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("title");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("utc") << utc(2024, 3, 1, 2) << english << QByteArray("UTC") << u"March 2024"_qs;
        QTest::newRow("new york is still in february")
            << utc(2024, 3, 1, 2) << english << QByteArray("America/New_York") << u"February 2024"_qs;
        QTest::newRow("tokyo is already in april")
            << utc(2024, 3, 31, 20) << english << QByteArray("Asia/Tokyo") << u"April 2024"_qs;
        QTest::newRow("german") << utc(2024, 3, 15) << QLocale(QLocale::German, QLocale::Germany)
                                << QByteArray("Europe/Berlin") << u"März 2024"_qs;
    }
    void monthTitlesInTheUsersLocaleAndZone()
    {
        QFETCH(QDateTime, date);
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QString, title);
        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        const auto sections
            = Sorter::sectionsByDate({ created(u"x"_qs, date) }, Sorter::DateKey::createdAt, locale, timeZone);
        QCOMPARE(sectionTitles(sections), QStringList { title });
        QCOMPARE(sections.first().date->toTimeZone(timeZone).time(), QTime(0, 0));
    }

    void recentlyUsedPutsNeverUsedItemsLast()
    {
        const auto never = titled(u"never"_qs);
        const auto used = titled(u"used"_qs);
        used->updateUsage(UsageHistoryItem(holder(), UsageHistoryItem::Application(), utc(2024, 5, 4)));
        QVERIFY(used->lastUsedAt().has_value());
        const auto sections = Sorter::sections(
            { never, used }, Sorter::SortOption::recentlyUsed, QLocale(QLocale::English), QTimeZone::utc());
        QCOMPARE(sectionTitles(sections), (QStringList { u"May 2024"_qs, u"Unknown"_qs }));
        QCOMPARE(sections.last().objects, Sorter::Items { never });
    }

    void emptyInputGivesNoSections_data()
    {
        QTest::addColumn<Sorter::SortOption>("option");
        for (const auto option : allCases<Sorter::SortOption>()) {
            QTest::newRow(qPrintable(rawValue(option).toString())) << option;
        }
    }
    void emptyInputGivesNoSections()
    {
        QFETCH(Sorter::SortOption, option);
        QVERIFY(Sorter::sections({}, option).isEmpty());
    }

    void storedSortOption_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Sorter::SortOption>("option");
        QTest::newRow("title") << u"title"_qs << Sorter::SortOption::title;
        QTest::newRow("created") << u"created"_qs << Sorter::SortOption::created;
        QTest::newRow("updated") << u"updated"_qs << Sorter::SortOption::updated;
        QTest::newRow("frequentlyUsed") << u"frequentlyUsed"_qs << Sorter::SortOption::frequentlyUsed;
        QTest::newRow("recentlyUsed") << u"recentlyUsed"_qs << Sorter::SortOption::recentlyUsed;
        QTest::newRow("label") << u"Title"_qs << Sorter::SortOption::title;
        QTest::newRow("capitals") << u"TITLE"_qs << Sorter::SortOption::title;
        QTest::newRow("other label") << u"Date Created"_qs << Sorter::SortOption::title;
        QTest::newRow("other capitals") << u"CREATED"_qs << Sorter::SortOption::title;
        QTest::newRow("nothing") << QString() << Sorter::SortOption::title;
    }
    void storedSortOption()
    {
        QFETCH(QString, stored);
        QFETCH(Sorter::SortOption, option);
        QCOMPARE(Sorter::storedSortOption(stored), option);
    }

    void storedFilterOption_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Sorter::FilterOption>("option");
        QTest::newRow("all") << u"all"_qs << Sorter::FilterOption::all;
        QTest::newRow("favorites") << u"favorites"_qs << Sorter::FilterOption::favorites;
        QTest::newRow("shared") << u"shared"_qs << Sorter::FilterOption::shared;
        QTest::newRow("label") << u"Favorites"_qs << Sorter::FilterOption::all;
        QTest::newRow("capitals") << u"SHARED"_qs << Sorter::FilterOption::all;
        QTest::newRow("nothing") << QString() << Sorter::FilterOption::all;
    }
    void storedFilterOption()
    {
        QFETCH(QString, stored);
        QFETCH(Sorter::FilterOption, option);
        QCOMPARE(Sorter::storedFilterOption(stored), option);
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectSorter)
#include "TestVaultObjectSorter.moc"
