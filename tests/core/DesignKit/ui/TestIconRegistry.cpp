#include <QTest>

#include <functional>
#include <set>
#include <vector>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "base/LogStore.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

namespace {
// How many pixels of the picture are drawn at all, and whether all of them are in `colour`.
struct Coverage {
    int drawn = 0;
    bool allInColour = true;
};
Coverage coverageOf(const QPixmap& pixmap, const QColor& colour)
{
    Coverage coverage;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                ++coverage.drawn;
                // Antialiased edges lose a little precision to premultiplication.
                const auto near = [](int a, int b) { return qAbs(a - b) <= 8; };
                coverage.allInColour &= pixel.alpha() < 64
                    || (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green())
                        && near(pixel.blue(), colour.blue()));
            }
        }
    }
    return coverage;
}

// The symbol names the program's own code asks for, read from its sources with where each is asked
// for. A name counts when it is a literal of a symbol's shape (lower case, dotted) in a statement that
// hands it to a symbol (the registry, an icon, a symbol label or a field named for symbols), or when a
// function named for a symbol or an icon name returns it.
struct AskedSymbol {
    QString name;
    QString where;
};
std::vector<AskedSymbol> symbolsAskedForInSources()
{
    static const QRegularExpression literal(uR"re((?:QStringLiteral\(|\bu)"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"_qs);
    static const QRegularExpression symbolStatement(
        uR"re(IconRegistry::(?:symbol|any)\b|Icon::Source::system|AnimateIcon::Kind::system|\b(?:IconLabel|symbolLabel|symbolIcon|tabSymbol|toolbarIcon)\(|Picture::system\(|pairingscreen::symbol\(|\bsymbol\s*=[^=]|[sS]ymbolName\s*=[^=])re"_qs);
    static const QRegularExpression symbolFunction(
        uR"re(\b\w*(?:[sS]ymbol|ImageName|[iI]conName|iconOf)\w*\([^;{}]*\)\s*(?:const\s*)?\{)re"_qs);
    static const QRegularExpression comment(uR"re(^\s*//.*$)re"_qs, QRegularExpression::MultilineOption);
    std::vector<AskedSymbol> asked;
    const QString root = QStringLiteral(QUILLMAR_SOURCE_ROOT);
    for (const char* folder : { "app", "core", "safari-extension" }) {
        QDirIterator files(
            root + u'/' + QLatin1String(folder), { u"*.cpp"_qs, u"*.h"_qs }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(u"/IconRegistry.")) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll()).replace(comment, QString());
            const QString where = path.mid(root.size() + 1);
            const auto collect = [&](QStringView part) {
                auto found = literal.globalMatch(part);
                while (found.hasNext()) {
                    asked.push_back({ found.next().captured(1), where });
                }
            };
            for (const QString& statement : text.split(QRegularExpression(uR"re([;{}])re"_qs))) {
                if (symbolStatement.match(statement).hasMatch()) {
                    collect(statement);
                }
            }
            auto functions = symbolFunction.globalMatch(text);
            while (functions.hasNext()) {
                const qsizetype open = functions.next().capturedEnd() - 1;
                qsizetype end = open;
                for (int depth = 0; end < text.size(); ++end) {
                    depth += text[end] == u'{' ? 1 : text[end] == u'}' ? -1 : 0;
                    if (depth == 0) {
                        break;
                    }
                }
                for (const QString& statement : text.mid(open, end - open).split(u';')) {
                    if (statement.trimmed().startsWith(u"return") || statement.contains(u"return ")) {
                        collect(statement);
                    }
                }
            }
        }
    }
    return asked;
}
} // namespace

class TestIconRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every symbol the screens name, and a few product images: each must resolve to a drawn icon.
    void everyEntryResolves_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList named { "chevron.right", "xmark.circle", "star.fill", "lock.slash", "plus", "eye.slash",
            "iphone.radiowaves.left.and.right", "person.crop.circle", "exclamationmark.triangle", "faceid" };
        QStringList all = IconRegistry::symbolNames();
        for (const QString& name : named) {
            if (!all.contains(name)) {
                all.append(name);
            }
        }
        for (const QString& name : all) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyEntryResolves()
    {
        QFETCH(QString, name);
        QVERIFY(IconRegistry::hasSymbol(name));
        const QColor tint(0x12, 0xab, 0x34);
        const QPixmap pixmap = IconRegistry::symbol(name, QSize(24, 24), tint);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        const Coverage coverage = coverageOf(pixmap, tint);
        QVERIFY(coverage.drawn > 10);
        QVERIFY(coverage.allInColour);
    }

    // A lock's states must be told apart at a glance: disabled (also every key switched off),
    // connected and locked each draw a picture of their own.
    void theLockStatesDrawDifferentPictures()
    {
        const QStringList states { "lock.slash", "lock.open", "lock" };
        for (qsizetype i = 0; i < states.size(); ++i) {
            for (qsizetype j = i + 1; j < states.size(); ++j) {
                const QImage a = IconRegistry::symbol(states[i], QSize(24, 24), Qt::black).toImage();
                const QImage b = IconRegistry::symbol(states[j], QSize(24, 24), Qt::black).toImage();
                QVERIFY2(a != b, qPrintable(states[i] + u" and "_qs + states[j]));
            }
        }
    }

    // Every symbol the program's code asks for is in the application's own set: none falls back to the
    // placeholder glyph or depends on the desktop's icon theme.
    void everySymbolTheCodeAsksForIsInTheSet_data()
    {
        QTest::addColumn<QString>("name");
        const std::vector<AskedSymbol> asked = symbolsAskedForInSources();
        // The scan itself must see the code: the sidebar's and the lock rows' pictures at least.
        std::set<QString> names;
        for (const AskedSymbol& symbol : asked) {
            names.insert(symbol.name);
        }
        for (const char* known : { "repeat", "clock", "key", "lock", "lock.open.laptopcomputer", "gear", "eye" }) {
            QVERIFY2(names.count(QString::fromLatin1(known)), known);
        }
        std::set<QString> rows;
        for (const AskedSymbol& symbol : asked) {
            // The product's own pictures are asked for the same way; they are the images' matter.
            if (IconRegistry::hasImage(symbol.name)) {
                continue;
            }
            const QString row = symbol.name + u" in " + symbol.where;
            if (rows.insert(row).second) {
                QTest::newRow(qPrintable(row)) << symbol.name;
            }
        }
    }
    void everySymbolTheCodeAsksForIsInTheSet()
    {
        QFETCH(QString, name);
        QVERIFY(IconRegistry::hasSymbol(name));
        LogStore::shared().clear();
        const QPixmap pixmap = IconRegistry::symbol(name, QSize(24, 24), Qt::black);
        QVERIFY(pixmap.toImage() != IconRegistry::fallbackGlyph(QSize(24, 24), Qt::black).toImage());
        QVERIFY(test::logLines(u"Generic", LogLevel::Error).isEmpty());
    }

    // Symbols that stand side by side for different things must not draw the same picture.
    void symbolsToldApartLookDifferent_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("sidebar: keys and locks") << u"key"_qs << u"lock"_qs;
        QTest::newRow("disclosure: open and closed") << u"chevron.down"_qs << u"chevron.right"_qs;
        QTest::newRow("sidebar: frequently used and all") << u"repeat"_qs << u"list.bullet"_qs;
        QTest::newRow("sidebar: recently used and all") << u"clock"_qs << u"list.bullet"_qs;
        QTest::newRow("sidebar: frequently and recently used") << u"repeat"_qs << u"clock"_qs;
        QTest::newRow("sidebar: recently created and updated") << u"plus.circle"_qs << u"pencil"_qs;
        QTest::newRow("lock row: open and closed") << u"lock.open.laptopcomputer"_qs << u"lock.laptopcomputer"_qs;
        QTest::newRow("settings tabs") << u"gear"_qs << u"puzzlepiece.extension"_qs;
        QTest::newRow("secret shown and hidden") << u"eye"_qs << u"eye.slash"_qs;
        QTest::newRow("favourite and not") << u"star.fill"_qs << u"star"_qs;
        QTest::newRow("tile removed and added") << u"minus.circle.fill"_qs << u"plus.circle.fill"_qs;
        QTest::newRow("pages back and forward") << u"chevron.left"_qs << u"chevron.right"_qs;
        QTest::newRow("key switch on and off") << u"key.radiowaves.forward"_qs << u"key.radiowaves.forward.slash"_qs;
        QTest::newRow("battery: full and charging") << u"battery.100"_qs << u"battery.100.bolt"_qs;
        QTest::newRow("biometry: fingerprint and face") << u"touchid"_qs << u"faceid"_qs;
        QTest::newRow("biometry: fingerprint and eye") << u"touchid"_qs << u"opticid"_qs;
        QTest::newRow("biometry: face and eye") << u"faceid"_qs << u"opticid"_qs;
    }
    void symbolsToldApartLookDifferent()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        QVERIFY(IconRegistry::hasSymbol(one));
        QVERIFY(IconRegistry::hasSymbol(other));
        QVERIFY(IconRegistry::symbol(one, QSize(24, 24), Qt::black).toImage()
            != IconRegistry::symbol(other, QSize(24, 24), Qt::black).toImage());
    }

    // Symbols whose name says what they show: each is checked at points of its 22-unit drawing where
    // that shape has ink, or where it must not (the inside of an outline, the side an arrow does not
    // point to).
    void symbolsShowWhatTheirNameSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("inked");
        QTest::addColumn<QList<QPointF>>("empty");
        QTest::newRow("two arrows, the upper pointing left")
            << u"arrow.left.arrow.right"_qs
            << QList<QPointF> { { 11, 7.5 }, { 5.75, 5.75 }, { 11, 14.5 }, { 16.25, 12.75 } }
            << QList<QPointF> { { 16.25, 5.75 }, { 5.75, 12.75 } };
        QTest::newRow("a monitor on its stand, an arrow down on its screen")
            << u"desktopcomputer.and.arrow.down"_qs
            << QList<QPointF> { { 3.5, 9 }, { 18.5, 9 }, { 11, 16.5 }, { 11, 8 }, { 9.5, 10.5 } }
            << QList<QPointF> { { 6, 9 }, { 16, 9 } };
        QTest::newRow("two people in outline") << u"person.2"_qs << QList<QPointF> { { 8, 5.9 }, { 14.5, 3.7 } }
                                               << QList<QPointF> { { 8, 8.5 }, { 14.5, 6 }, { 8, 16 } };
        QTest::newRow("a filled person with a key")
            << u"person.badge.key.fill"_qs << QList<QPointF> { { 7.5, 7 }, { 7.5, 16 }, { 16.5, 16 } }
            << QList<QPointF> { { 16.5, 11.5 } };
        QTest::newRow("an outline puzzle piece")
            << u"puzzlepiece.extension"_qs << QList<QPointF> { { 3.2, 13 }, { 9.2, 3.5 }, { 18.5, 13 } }
            << QList<QPointF> { { 8, 13 }, { 12, 10 } };
        QTest::newRow("an arrow up out of an open box")
            << u"square.and.arrow.up"_qs << QList<QPointF> { { 11, 12 }, { 9.4, 4.1 }, { 11, 19 }, { 5.5, 14 } }
            << QList<QPointF> { { 8, 14 }, { 12.8, 8.5 } };
        QTest::newRow("a full battery with a bolt cut out of its charge")
            << u"battery.100.bolt"_qs << QList<QPointF> { { 1.5, 11 }, { 4.5, 11 }, { 16.5, 11 }, { 20.5, 11 } }
            << QList<QPointF> { { 10.5, 11 }, { 10.3, 9.5 } };
    }
    void symbolsShowWhatTheirNameSays()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, inked);
        QFETCH(QList<QPointF>, empty);
        const int side = 44;
        const QImage drawn
            = IconRegistry::symbol(name, QSize(side, side), Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
        const auto alphaAt
            = [&](QPointF unit) { return qAlpha(drawn.pixel(int(unit.x() * side / 22), int(unit.y() * side / 22))); };
        for (const QPointF& point : inked) {
            QVERIFY2(alphaAt(point) > 128, qPrintable(u"no ink at %1,%2"_qs.arg(point.x()).arg(point.y())));
        }
        for (const QPointF& point : empty) {
            QVERIFY2(alphaAt(point) < 32, qPrintable(u"ink at %1,%2"_qs.arg(point.x()).arg(point.y())));
        }
    }

    void productImages()
    {
        for (const char* name : { "qm.logo", "fob.fill", "fob.frozen.fill", "fob.radiowaves.fill",
                 "android.radiowaves.left.and.right.fill", "defaultBackground", "Chrome", "Firefox", "Safari" }) {
            QVERIFY2(IconRegistry::hasImage(QString::fromLatin1(name)), name);
            const QPixmap pixmap = IconRegistry::image(QString::fromLatin1(name), QSize(32, 32));
            QVERIFY2(coverageOf(pixmap, Qt::black).drawn > 50, name);
        }
        QCOMPARE(IconRegistry::imageNames().size(), 9);
        // An image keeps its own colours; `any` finds it by the same name.
        QCOMPARE(IconRegistry::any(QStringLiteral("qm.logo"), QSize(32, 32), Qt::red).toImage(),
            IconRegistry::image(QStringLiteral("qm.logo"), QSize(32, 32)).toImage());
    }

    // A picture is drawn from its source once per name, size, colour, pixel ratio and fit: asked again
    // it is the same pixmap, each of those apart is a drawing of its own, and what was kept has the
    // pixels a fresh drawing gives.
    void picturesAreDrawnOncePerKeyAndKept()
    {
        IconRegistry::forgetKept();
        const QString star = QStringLiteral("star.fill");
        const QString background = QStringLiteral("defaultBackground");
        const std::vector<std::pair<const char*, std::function<QPixmap()>>> asks {
            { "symbol", [&] { return IconRegistry::symbol(star, QSize(24, 24), Qt::red); } },
            { "symbol, other tint", [&] { return IconRegistry::symbol(star, QSize(24, 24), Qt::blue); } },
            { "symbol, other size", [&] { return IconRegistry::symbol(star, QSize(32, 32), Qt::red); } },
            { "symbol, other ratio", [&] { return IconRegistry::symbol(star, QSize(24, 24), Qt::red, 2.0); } },
            { "other symbol", [&] { return IconRegistry::symbol(u"plus"_qs, QSize(24, 24), Qt::red); } },
            { "image", [&] { return IconRegistry::image(u"fob.fill"_qs, QSize(24, 24)); } },
            { "background stretched",
                [&] { return IconRegistry::image(background, QSize(300, 200), 1.0, Qt::IgnoreAspectRatio); } },
            { "background fitted", [&] { return IconRegistry::image(background, QSize(300, 200)); } },
            { "background resized",
                [&] { return IconRegistry::image(background, QSize(301, 200), 1.0, Qt::IgnoreAspectRatio); } },
            { "unknown name", [&] { return IconRegistry::symbol(u"no.such.kept.symbol"_qs, QSize(24, 24), Qt::red); } },
        };
        std::vector<qint64> drawings;
        std::vector<QImage> pixels;
        for (const auto& [row, ask] : asks) {
            const QPixmap first = ask();
            QVERIFY2(ask().cacheKey() == first.cacheKey(), row);
            drawings.push_back(first.cacheKey());
            pixels.push_back(first.toImage());
        }
        QCOMPARE(std::set<qint64>(drawings.begin(), drawings.end()).size(), drawings.size());
        QVERIFY(coverageOf(QPixmap::fromImage(pixels[1]), Qt::blue).allInColour);
        QCOMPARE(pixels[3].size(), QSize(48, 48));

        IconRegistry::forgetKept();
        for (size_t i = 0; i < asks.size(); ++i) {
            const QPixmap fresh = asks[i].second();
            QVERIFY2(fresh.cacheKey() != drawings[i], asks[i].first);
            QVERIFY2(fresh.toImage() == pixels[i], asks[i].first);
        }
    }

    // A window resized through many sizes: the backgrounds kept stay within the allowance, the least
    // recently used going first, the one in use staying.
    void keptPicturesAreBounded()
    {
        IconRegistry::forgetKept();
        const auto background = [](int width) {
            return IconRegistry::image(u"defaultBackground"_qs, QSize(width, 1000), 1.0, Qt::IgnoreAspectRatio);
        };
        const qint64 oldest = background(1000).cacheKey();
        const qint64 inUse = background(999).cacheKey();
        const int sizes = int(IconRegistry::KeptBytes / (1000 * 1000 * 4)) + 2;
        for (int i = 1; i <= sizes; ++i) {
            background(1000 + i);
            QCOMPARE(background(999).cacheKey(), inUse);
        }
        QVERIFY(background(1000).cacheKey() != oldest);
    }

    void unknownNameDrawsFallbackAndLogsOnce()
    {
        LogStore::shared().clear();
        const QString name = QStringLiteral("no.such.symbol");
        const QPixmap first = IconRegistry::symbol(name, QSize(18, 18), Qt::white);
        const QPixmap second = IconRegistry::any(name, QSize(18, 18), Qt::white);
        QCOMPARE(first.toImage(), IconRegistry::fallbackGlyph(QSize(18, 18), Qt::white).toImage());
        QCOMPARE(second.toImage(), first.toImage());
        QVERIFY(coverageOf(first, Qt::white).drawn > 0);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("Unknown icon name: no.such.symbol") });
    }
};

QTEST_MAIN(TestIconRegistry)
#include "TestIconRegistry.moc"
