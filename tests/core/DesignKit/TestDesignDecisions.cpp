#include <QTest>

#include "core/Account/GivenName.h"
#include "core/DesignKit/ButtonRole.h"
#include "core/DesignKit/CenteringLabelStyle.h"
#include "core/DesignKit/FocusOnAppearConfigration.h"
#include "core/DesignKit/IconSize.h"
#include "core/DesignKit/InitialIconStyle.h"
#include "core/DesignKit/NavigationType.h"
#include "core/DesignKit/TextContentType.h"

using namespace quillmar;

Q_DECLARE_METATYPE(quillmar::ButtonRole)
Q_DECLARE_METATYPE(quillmar::ColorName)
Q_DECLARE_METATYPE(std::optional<quillmar::TextContentType>)
Q_DECLARE_METATYPE(Qt::InputMethodHints)

namespace {
ButtonState stateOf(bool enabled, bool pressed, bool windowActive = true)
{
    return ButtonState { enabled, pressed, windowActive };
}
} // namespace

class TestDesignDecisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void primaryFill_data()
    {
        QTest::addColumn<ButtonRole>("role");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<ColorName>("fill");
        QTest::addColumn<ColorName>("label");
        QTest::newRow("none disabled") << ButtonRole::none << false << false << ColorName::buttonPrimaryDisabled
                                       << ColorName::secondary;
        QTest::newRow("none disabled, pressed changes nothing")
            << ButtonRole::none << false << true << ColorName::buttonPrimaryDisabled << ColorName::secondary;
        QTest::newRow("cancel enabled") << ButtonRole::cancel << true << false << ColorName::buttonPrimaryFill
                                        << ColorName::primary;
        QTest::newRow("cancel pressed") << ButtonRole::cancel << true << true << ColorName::buttonPrimaryPressed
                                        << ColorName::secondary;
        QTest::newRow("destructive disabled") << ButtonRole::destructive << false << false
                                              << ColorName::buttonDestructiveDisabled << ColorName::secondary;
        QTest::newRow("destructive enabled")
            << ButtonRole::destructive << true << false << ColorName::buttonDestructiveFill << ColorName::primary;
        QTest::newRow("destructive pressed")
            << ButtonRole::destructive << true << true << ColorName::buttonDestructivePressed << ColorName::secondary;
    }
    void primaryFill()
    {
        QFETCH(ButtonRole, role);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(ColorName, fill);
        QFETCH(ColorName, label);
        // The window's state never changes a filled button.
        for (const bool active : { true, false }) {
            QCOMPARE(primaryButtonFill(role, stateOf(enabled, pressed, active)), fill);
            QCOMPARE(primaryButtonLabel(stateOf(enabled, pressed, active)), label);
        }
    }

    void secondaryIgnoresEnabled()
    {
        QCOMPARE(secondaryButtonFill(stateOf(false, false)), ColorName::buttonSecondaryFill);
        QCOMPARE(secondaryButtonLabel(stateOf(false, false)), ColorName::primary);
        QCOMPARE(secondaryButtonFill(stateOf(true, true)), ColorName::buttonSecondaryPressed);
        QCOMPARE(secondaryButtonLabel(stateOf(true, true)), ColorName::secondary);
    }

    void tertiaryLabel_data()
    {
        QTest::addColumn<ButtonRole>("role");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<ColorName>("colour");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("destructive disabled")
            << ButtonRole::destructive << false << false << true << ColorName::secondary << 0.8;
        QTest::newRow("destructive pressed")
            << ButtonRole::destructive << true << true << true << ColorName::red << 0.5;
        QTest::newRow("destructive stays red when inactive")
            << ButtonRole::destructive << true << false << false << ColorName::red << 1.0;
        QTest::newRow("inactive wins over enabled")
            << ButtonRole::none << true << false << false << ColorName::disabledText << 1.0;
        QTest::newRow("inactive wins over disabled")
            << ButtonRole::cancel << false << false << false << ColorName::disabledText << 1.0;
        QTest::newRow("disabled") << ButtonRole::none << false << false << true << ColorName::secondary << 0.8;
        QTest::newRow("pressed") << ButtonRole::cancel << true << true << true << ColorName::accentColor << 0.5;
        QTest::newRow("enabled") << ButtonRole::none << true << false << true << ColorName::accentColor << 1.0;
    }
    void tertiaryLabel()
    {
        QFETCH(ButtonRole, role);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(bool, windowActive);
        QFETCH(ColorName, colour);
        QFETCH(qreal, opacity);
        QCOMPARE(tertiaryButtonLabel(role, stateOf(enabled, pressed, windowActive)), (Tint { colour, opacity }));
    }

    void continuousButton_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<ColorName>("fill");
        QTest::addColumn<ColorName>("label");
        QTest::newRow("disabled") << false << false << ColorName::buttonPrimaryDisabled << ColorName::secondary;
        QTest::newRow("held") << true << true << ColorName::buttonPrimaryPressed << ColorName::secondary;
        QTest::newRow("enabled") << true << false << ColorName::buttonPrimaryFill << ColorName::primary;
    }
    void continuousButton()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(ColorName, fill);
        QFETCH(ColorName, label);
        QCOMPARE(continuousButtonFill(stateOf(enabled, pressed)), fill);
        QCOMPARE(continuousButtonLabel(stateOf(enabled, pressed)), label);
    }

    void centeringLabelIcon_data()
    {
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<ColorName>("colour");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("inactive, focused") << false << true << ColorName::secondary << 0.5;
        QTest::newRow("inactive") << false << false << ColorName::secondary << 0.5;
        QTest::newRow("active, focused") << true << true << ColorName::primary << 1.0;
        QTest::newRow("active") << true << false << ColorName::accentColor << 1.0;
    }
    void centeringLabelIcon()
    {
        QFETCH(bool, windowActive);
        QFETCH(bool, focused);
        QFETCH(ColorName, colour);
        QFETCH(qreal, opacity);
        QCOMPARE(CenteringLabelStyle::iconTint(windowActive, focused), (Tint { colour, opacity }));
        QCOMPARE(CenteringLabelStyle::iconColumnWidth, 22.0);
        // As drawn on each fill a label lies on: the active tints as they are; the inactive grey (2.6:1
        // at half opacity on the window's fill) lifted no further than to stand out at 3:1.
        for (const QColor& under : { colorOf(ColorName::containerColor), colorOf(ColorName::inputContainerColor),
                 colorOf(ColorName::mattBlackContainerColor),
                 darkPalette().color(QPalette::Inactive, QPalette::Highlight) }) {
            const QColor drawn = CenteringLabelStyle::iconColour(windowActive, focused, under);
            if (windowActive) {
                QCOMPARE(drawn, colorOf(Tint { colour, opacity }));
                continue;
            }
            const double ratio = contrastRatio(drawn, under);
            QVERIFY2(
                ratio >= MinimumMarkContrast && ratio < 3.2, qPrintable(under.name() + u' ' + QString::number(ratio)));
        }
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("family");
        QTest::newRow("given and family") << "Ann Lee"
                                          << "AL"
                                          << "Lee";
        QTest::newRow("given only") << "Ann"
                                    << "A "
                                    << "";
        QTest::newRow("family first") << "Lee, Ann"
                                      << "AL"
                                      << "Lee";
        QTest::newRow("not a name") << "42"
                                    << "4"
                                    << "";
        QTest::newRow("empty") << ""
                               << " "
                               << "";
        QTest::newRow("middle name skipped") << "ann marie lee"
                                             << "al"
                                             << "lee";
        // A character is what a reader sees, never half of one.
        QTest::newRow("emoji") << u"\U0001F600 Ann"_qs << u"\U0001F600"_qs << "";
        QTest::newRow("flag") << u"\U0001F1EB\U0001F1F7"_qs << u"\U0001F1EB\U0001F1F7"_qs << "";
        QTest::newRow("family of joined emoji") << u"\U0001F468\u200D\U0001F469\u200D\U0001F467 Lee"_qs
                                                << u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs << "";
        QTest::newRow("decomposed accents") << u"E\u0301mile O\u0308st"_qs << u"E\u0301O\u0308"_qs << u"O\u0308st"_qs;
        QTest::newRow("decomposed accent, given only") << u"E\u0301"_qs << u"E\u0301 "_qs << "";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QString, family);
        QCOMPARE(InitialIconStyle::initialsOf(name), initials);
        // The account's greeting reads names with the same parser.
        QCOMPARE(familyName(name), family);
    }

    void initialPalette_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<ColorName>("colour");
        QTest::newRow("0") << 0 << ColorName::qmPurpleDark;
        QTest::newRow("1") << 1 << ColorName::qmPrimaryColor;
        QTest::newRow("2") << 2 << ColorName::qmGreenColor;
        QTest::newRow("3 wraps") << 3 << ColorName::qmPurpleDark;
        QTest::newRow("-1 stays in the palette") << -1 << ColorName::qmGreenColor;
        QTest::newRow("-3") << -3 << ColorName::qmPurpleDark;
        QTest::newRow("lowest int") << std::numeric_limits<int>::min() << ColorName::qmPrimaryColor;
    }
    void initialPalette()
    {
        QFETCH(int, index);
        QFETCH(ColorName, colour);
        QCOMPARE(InitialIconStyle::backgroundOf(index), colour);
    }

    void rawValueTables()
    {
        QCOMPARE(enumFromRawValue<KeyboardType>(12), std::nullopt);
        QCOMPARE(enumFromRawValue<KeyboardType>(11), std::optional(KeyboardType::asciiCapableNumberPad));
        QCOMPARE(enumFromRawValue<ReturnKeyType>(-1), std::nullopt);
        QCOMPARE(enumFromRawValue<ReturnKeyType>(11), std::optional(ReturnKeyType::continueKey));
        QCOMPARE(enumFromRawValue<IconSize>(20), std::nullopt);
        QCOMPARE(enumFromRawValue<IconSize>(18), std::optional(IconSize::sidebar));
        QCOMPARE(FocusOnAppearConfigration::standard(), (FocusOnAppearConfigration {}));
    }
    void inputMethodHints_data()
    {
        QTest::addColumn<std::optional<TextContentType>>("contentType");
        QTest::addColumn<bool>("autoCorrection");
        QTest::addColumn<Qt::InputMethodHints>("hints");
        const std::optional<TextContentType> none;
        QTest::newRow("none") << none << true << Qt::InputMethodHints(Qt::ImhNone);
        QTest::newRow("none, no autocorrection") << none << false << Qt::InputMethodHints(Qt::ImhNoPredictiveText);
        QTest::newRow("text is a user name") << std::optional(TextContentType::text) << true
                                             << Qt::InputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
        QTest::newRow("email") << std::optional(TextContentType::email) << true
                               << Qt::InputMethodHints(Qt::ImhEmailCharactersOnly);
        QTest::newRow("url, no autocorrection") << std::optional(
            TextContentType::url) << false << Qt::InputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
        QTest::newRow("password") << std::optional(TextContentType::password) << true
                                  << Qt::InputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }

    void inputMethodHints()
    {
        QFETCH(std::optional<TextContentType>, contentType);
        QFETCH(bool, autoCorrection);
        QFETCH(Qt::InputMethodHints, hints);
        QCOMPARE(inputMethodHintsFor(contentType, autoCorrection), hints);
    }

    void navigationTypesAreTwoConstants()
    {
        QVERIFY(!(NavigationType::tab() == NavigationType::split()));
        QVERIFY(NavigationType::tab() == NavigationType::tab());
        QCOMPARE(&NavigationType::split(), &NavigationType::split());
        QCOMPARE(NavigationType::split().kind(), NavigationType::Kind::split);
    }
};

QTEST_GUILESS_MAIN(TestDesignDecisions)
#include "TestDesignDecisions.moc"
