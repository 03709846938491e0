#include <QTest>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Sizing.h"

using namespace quillmar;

class TestDesignTokens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontStyles_data()
    {
        QTest::addColumn<FontStyle>("style");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<int>("weight");
        const auto row = [](const char* name, FontStyle style, qreal size, QFont::Weight weight) {
            QTest::newRow(name) << style << size << static_cast<int>(weight);
        };
        row("large title is bold 26", FontStyle::largeTitle, 26, QFont::Bold);
        row("title is bold 22", FontStyle::title, 22, QFont::Bold);
        row("headline is title 3 bold", FontStyle::headline, 15, QFont::Bold);
        row("subheadline regular", FontStyle::subheadline, 11, QFont::Normal);
        row("body regular", FontStyle::body, 13, QFont::Normal);
        row("bold is body bold", FontStyle::bold, 13, QFont::Bold);
        row("semibold is body semibold", FontStyle::semibold, 13, QFont::DemiBold);
        row("callout regular", FontStyle::callout, 12, QFont::Normal);
        row("footnote regular", FontStyle::footnote, 10, QFont::Normal);
    }
    void fontStyles()
    {
        QFETCH(FontStyle, style);
        QFETCH(qreal, pointSize);
        QFETCH(int, weight);
        QFont application(QStringLiteral("DejaVu Sans"));
        application.setPointSizeF(13);
        const QFont font = fontFor(style, application);
        QCOMPARE(font.pointSizeF(), pointSize);
        QCOMPARE(static_cast<int>(font.weight()), weight);
        QCOMPARE(font.family(), application.family());

        // A larger application font scales every style with it.
        application.setPointSizeF(26);
        QCOMPARE(fontFor(style, application).pointSizeF(), pointSize * 2);
    }

    void namedColoursHaveTheirNames()
    {
        QCOMPARE(allCases<ColorName>().size(), std::size_t(30));
        QCOMPARE(rawValue(ColorName::accentColor).toString(), QStringLiteral("AccentColor"));
        QCOMPARE(rawValue(ColorName::qmPurpleDark).toString(), QStringLiteral("QmPurpleDark"));
        QCOMPARE(
            rawValue(ColorName::buttonDestructivePressed).toString(), QStringLiteral("button/destructive/pressed"));
        QCOMPARE(enumFromRawValue<ColorName>(QStringView(u"mattBlackContainerColor")),
            std::optional(ColorName::mattBlackContainerColor));
        for (const ColorName name : allCases<ColorName>()) {
            QVERIFY2(colorOf(name).isValid(), qPrintable(rawValue(name).toString()));
        }
    }

    void listSeparatorIsOpaqueGreyPointThree()
    {
        const QColor separator = colorOf(ColorName::listSeparator);
        QCOMPARE(separator.spec(), QColor::Rgb);
        QVERIFY(qAbs(separator.redF() - 0.3f) < 1e-4f);
        QVERIFY(qAbs(separator.greenF() - 0.3f) < 1e-4f);
        QVERIFY(qAbs(separator.blueF() - 0.3f) < 1e-4f);
        QCOMPARE(separator.alphaF(), 1.0f);
        QCOMPARE(colorOf(ColorName::listSeparator), separator);
    }

    void tintKeepsColourAndScalesOpacity()
    {
        const QColor half = colorOf(Tint { ColorName::secondary, 0.5 });
        QCOMPARE(half.rgb(), colorOf(ColorName::secondary).rgb());
        QCOMPARE(half.alpha(), 128);
    }

    void darkPaletteDrawsFromTheTable()
    {
        const QPalette palette = darkPalette();
        QCOMPARE(palette.color(QPalette::Active, QPalette::Window), colorOf(ColorName::containerColor));
        QCOMPARE(palette.color(QPalette::Active, QPalette::WindowText), colorOf(ColorName::primary));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Base), colorOf(ColorName::inputContainerColor));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), colorOf(ColorName::disabledText));
        // Dark scheme: the text is lighter than the window behind it.
        QVERIFY(palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness());
    }

    void sharedWidths()
    {
        QCOMPARE(Sizing::maxPopoverWidth, Sizing::maxPlaceholderWidth);
        QVERIFY(Padding::small < Padding::input && Padding::input < Padding::standard);
    }
};

QTEST_GUILESS_MAIN(TestDesignTokens)
#include "TestDesignTokens.moc"
