#include <QTest>

#include <cmath>

#include "core/Crypto/Password.h"
#include "core/Crypto/PasswordGeneratorError.h"
#include "core/Crypto/PasswordWordList.h"
#include "tests/support/SeededRandom.h"

using namespace quillmar;

using CharSet = Password::CharSet;
using Separator = Password::Separator;
Q_DECLARE_METATYPE(QList<quillmar::Password::CharSet>)
Q_DECLARE_METATYPE(quillmar::Password::Strength)

namespace {

const QStringList words { QStringLiteral("apple"), QStringLiteral("river"), QStringLiteral("stone"),
    QStringLiteral("Mixed"), QStringLiteral("cloud") };

} // namespace

class TestPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomPasswordsDrawOnlyFromTheChosenSets_data()
    {
        QTest::addColumn<QList<CharSet>>("sets");
        QTest::addColumn<QString>("allowed");
        const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        const QString upper = lower.toUpper();
        const QString digits = QStringLiteral("0123456789");
        const QString symbols = QStringLiteral("$+<=>^`|~");
        QTest::newRow("letters") << QList { CharSet::letters } << lower + upper;
        QTest::newRow("letters and symbols") << QList { CharSet::letters, CharSet::symbols } << lower + upper + symbols;
        QTest::newRow("generator's full choice")
            << QList { CharSet::letters, CharSet::decimalDigits, CharSet::symbols } << lower + upper + digits + symbols;
        QTest::newRow("alphanumerics") << QList { CharSet::alphanumerics } << lower + upper + digits;
        QTest::newRow("digits") << QList { CharSet::decimalDigits } << digits;
        QTest::newRow("lower case") << QList { CharSet::lowercaseLetters } << lower;
        QTest::newRow("upper case, repeated")
            << QList { CharSet::uppercaseLetters, CharSet::uppercaseLetters } << upper;
    }
    void randomPasswordsDrawOnlyFromTheChosenSets()
    {
        QFETCH(QList<CharSet>, sets);
        QFETCH(QString, allowed);
        test::SeededRandom random;
        QSet<QChar> seen;
        for (int round = 0; round < 20; ++round) {
            const QString value = Password::generateRandom(64, sets, random).value();
            QCOMPARE(value.size(), 64);
            for (const QChar c : value) {
                QVERIFY2(allowed.contains(c), qPrintable(QString(c)));
                seen.insert(c);
            }
        }
        // Every allowed character turns up: the draw covers the whole union.
        QCOMPARE(seen.size(), allowed.size());
    }

    void randomPasswordEdgeCases()
    {
        test::SeededRandom random;
        QCOMPARE(Password::generateRandom(0, { CharSet::letters }, random).value(), QString());
        QCOMPARE(Password::generateRandom(-3, { CharSet::letters }, random).value(), QString());
        QCOMPARE(Password::generateRandom(15, { CharSet::letters }).value().size(), 15);
        // No set could never finish; it is refused instead.
        QVERIFY_THROWS_EXCEPTION(PasswordGeneratorError, Password::generateRandom(8, {}, random));
        QCOMPARE(Password::generateRandom(0, {}, random).value(), QString());

        // Nothing forces each chosen set in: some proposals of letters and digits hold no digit.
        bool sawNoDigit = false;
        for (int round = 0; round < 200 && !sawNoDigit; ++round) {
            const QString value
                = Password::generateRandom(8, { CharSet::letters, CharSet::decimalDigits }, random).value();
            sawNoDigit = std::none_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
        }
        QVERIFY(sawNoDigit);
    }

    void memorablePasswordsJoinWords_data()
    {
        QTest::addColumn<Separator>("separator");
        QTest::addColumn<QString>("gapCharacters");
        QTest::newRow("hyphen") << Separator::hyphen << QStringLiteral("-");
        QTest::newRow("slash") << Separator::slash << QStringLiteral("/");
        QTest::newRow("period") << Separator::period << QStringLiteral(".");
        QTest::newRow("number") << Separator::number << QStringLiteral("0123456789");
        QTest::newRow("symbol") << Separator::symbol << QStringLiteral("!@#$%^&*()-_=+[]{}|;:,<.>/?");
    }
    void memorablePasswordsJoinWords()
    {
        QFETCH(Separator, separator);
        QFETCH(QString, gapCharacters);
        test::SeededRandom random;
        for (int round = 0; round < 20; ++round) {
            const QString value = Password::generateMemorable(4, false, separator, random, words).value();
            // Four words from the list, as the list spells them, with exactly one gap character
            // between each two and none at either end.
            QString rest = value;
            for (int word = 0; word < 4; ++word) {
                const auto match = std::find_if(
                    words.begin(), words.end(), [&rest](const QString& w) { return rest.startsWith(w); });
                QVERIFY2(match != words.end(), qPrintable(value));
                rest = rest.mid(match->size());
                if (word < 3) {
                    QVERIFY2(gapCharacters.contains(rest.at(0)), qPrintable(value));
                    rest = rest.mid(1);
                }
            }
            QVERIFY2(rest.isEmpty(), qPrintable(value));
        }
    }

    void memorableCapitalisationAndCounts()
    {
        test::SeededRandom random;
        const QString value = Password::generateMemorable(10, true, Separator::number, random, words).value();
        static const QRegularExpression shape(QStringLiteral("^([A-Z][a-z]+[0-9]){9}[A-Z][a-z]+$"));
        QVERIFY2(shape.match(value).hasMatch(), qPrintable(value));
        QCOMPARE(Password::generateMemorable(0, true, Separator::symbol, random, words).value(), QString());
        QCOMPARE(Password::generateMemorable(-1, false, Separator::hyphen, random, words).value(), QString());
        QVERIFY_THROWS_EXCEPTION(
            PasswordGeneratorError, Password::generateMemorable(3, false, Separator::hyphen, random, {}));
    }

    void bundledWordList()
    {
        const QStringList& list = PasswordWordList::shared();
        QVERIFY(list.size() > 5000);
        static const QRegularExpression word(QStringLiteral("^[a-z]{4,8}$"));
        for (const QString& w : list) {
            QVERIFY2(word.match(w).hasMatch(), qPrintable(w));
        }
        const QString value = Password::generateMemorable(3, false, Separator::hyphen).value();
        QCOMPARE(value.count(u'-'), 2);
        QCOMPARE(PasswordWordList::parse(QStringLiteral("# source\nalpha\n\nbeta\n")),
            QStringList({ QStringLiteral("alpha"), QStringLiteral("beta") }));
    }

    void strengthLevels_data()
    {
        QTest::addColumn<double>("bits");
        QTest::addColumn<Password::Strength>("strength");
        QTest::newRow("nothing") << 0.0 << Password::Strength::terrible;
        QTest::newRow("999 guesses") << std::log2(999.0) << Password::Strength::terrible;
        QTest::newRow("exactly 1000 guesses") << std::log2(1000.0) << Password::Strength::weak;
        QTest::newRow("just under 10^6") << 19.93 << Password::Strength::weak;
        QTest::newRow("10^6") << std::log2(1e6) << Password::Strength::fair;
        QTest::newRow("10^8") << std::log2(1e8) << Password::Strength::good;
        QTest::newRow("just under 10^10") << 33.2 << Password::Strength::good;
        QTest::newRow("10^10") << std::log2(1e10) << Password::Strength::strong;
    }
    void strengthLevels()
    {
        QFETCH(double, bits);
        QFETCH(Password::Strength, strength);
        QCOMPARE(Password::strength(bits), strength);
    }

    void zxcvbnEstimates()
    {
        const Password empty;
        QCOMPARE(empty.entropy(), 0.0);
        QCOMPARE(empty.strength(), Password::Strength::terrible);
        QCOMPARE(Password::color(empty.strength()), Password::red());
        QVERIFY(Password(QStringLiteral("password")).strength() <= Password::Strength::weak);
        QCOMPARE(Password(QStringLiteral("v7#Kq9!zR2@wLm4$")).strength(), Password::Strength::strong);
        QCOMPARE(enumText(Password::Strength::terrible), QStringLiteral("Very Weak"));
        QCOMPARE(Password::color(Password::Strength::fair), Password::orange());
        QCOMPARE(Password::color(Password::Strength::good), Password::green());
    }

    void rawValues()
    {
        QCOMPARE(enumFromRawValue<Separator>(5), std::nullopt);
        QCOMPARE(enumFromRawValue<Separator>(3), std::optional(Separator::number));
        QCOMPARE(enumFromRawValue<Password::Strength>(-1), std::nullopt);
        QCOMPARE(enumFromRawValue<Password::Strength>(4), std::optional(Password::Strength::strong));
        QCOMPARE(enumText(Separator::symbol), QStringLiteral("Symbol"));
        QCOMPARE(allCases<Separator>().size(), std::size_t(5));
    }

    void colouredRendering()
    {
        using Kind = Password::CharacterKind;
        const Password password(QStringLiteral("a1!é٣ "));
        const QList<Password::ColoredRun> expected { { QStringLiteral("a"), Kind::Letter },
            { QStringLiteral("1"), Kind::Number }, { QStringLiteral("!"), Kind::Other },
            { QStringLiteral("é"), Kind::Letter }, { QStringLiteral("٣"), Kind::Number },
            { QStringLiteral(" "), Kind::Other } };
        QCOMPARE(password.attributedString(), expected);

        const QString html = Password(QStringLiteral("a<1")).attributedHtml();
        QVERIFY(html.startsWith(u'a'));
        QVERIFY(html.contains(QStringLiteral("&lt;")));
        QVERIFY(html.contains(Password::blue().name()));
        QVERIFY(html.contains(Password::symbolRed().name()));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "TestPassword.moc"
