#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>

#include "core/PasswordGenerator/PasswordGeneratorKeys.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/SeededRandom.h"

using namespace quillmar;

namespace {

const QStringList Words { u"apple"_qs, u"river"_qs, u"stone"_qs, u"cloud"_qs };

// The memorable kind's panel over a generator of a small word list.
struct Panel {
    explicit Panel(platform::SettingsStore& settings)
        : model(settings, random, Words)
        , view(model)
    {
        model.setSelectedType(PasswordGeneratorViewModel::PasswordType::Memorable);
    }
    QString password() const { return model.password().value(); }

    test::SeededRandom random;
    PasswordGeneratorViewModel model;
    MemorablePasswordGeneratorView view;
};

} // namespace

class TestMemorablePasswordGeneratorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFirstUseIsFourLowerCaseWordsWithHyphens()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Panel panel(settings);
        QCOMPARE(panel.view.wordsLabel()->text(), u"4 Words"_qs);
        QCOMPARE(panel.view.separatorPicker()->currentText(), u"Hyphen"_qs);
        QVERIFY(!panel.view.capitalizeToggle()->isChecked());
        static const QRegularExpression shape(u"^(apple|river|stone|cloud)(-(apple|river|stone|cloud)){3}$"_qs);
        QVERIFY2(shape.match(panel.password()).hasMatch(), qPrintable(panel.password()));
        QStringList names;
        for (int i = 0; i < panel.view.separatorPicker()->count(); ++i) {
            names.append(panel.view.separatorPicker()->itemText(i));
        }
        QCOMPARE(names, (QStringList { u"Hyphen"_qs, u"Slash"_qs, u"Period"_qs, u"Number"_qs, u"Symbol"_qs }));
    }

    void theSliderMovesInWholeWordsFromThreeToTenEachANewPassword()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Panel panel(settings);
        QSlider* slider = panel.view.wordsSlider();
        QCOMPARE(slider->minimum(), 3);
        QCOMPARE(slider->maximum(), 10);
        int drawn = 0;
        connect(&panel.model, &PasswordGeneratorViewModel::passwordChanged, this, [&] { ++drawn; });
        slider->setValue(5);
        QCOMPARE(drawn, 1);
        QCOMPARE(panel.password().count(u'-'), 4);
        QCOMPARE(panel.view.wordsLabel()->text(), u"5 Words"_qs);
        slider->setValue(42);
        QCOMPARE(panel.password().count(u'-'), 9);
        slider->setValue(0);
        QCOMPARE(panel.password().count(u'-'), 2);
    }

    void capitalizeRecasesTheSameWords()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Panel panel(settings);
        panel.view.separatorPicker()->setCurrentIndex(3);
        const QString before = panel.password();
        QVERIFY2(before.contains(QRegularExpression(u"[0-9]"_qs)), qPrintable(before));
        panel.view.capitalizeToggle()->setChecked(true);
        const QString capitalized = panel.password();
        QCOMPARE(capitalized.toLower(), before);
        // Each run of letters starts with a capital, also after a digit.
        static const QRegularExpression eachWord(u"^([A-Z][a-z]+[0-9]){3}[A-Z][a-z]+$"_qs);
        QVERIFY2(eachWord.match(capitalized).hasMatch(), qPrintable(capitalized));
        panel.view.capitalizeToggle()->setChecked(false);
        QCOMPARE(panel.password(), before);
        QCOMPARE(PasswordGeneratorViewModel::capitalizeWords(u"apple-banana-cherry"_qs), u"Apple-Banana-Cherry"_qs);
    }

    void aSeparatorChangeDrawsANewPasswordAndTheChoicesPersist()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        {
            Panel panel(settings);
            panel.view.wordsSlider()->setValue(6);
            panel.view.separatorPicker()->setCurrentIndex(1);
            QCOMPARE(panel.password().count(u'/'), 5);
            panel.view.capitalizeToggle()->setChecked(true);
        }
        Panel reopened(settings);
        QCOMPARE(reopened.view.wordsLabel()->text(), u"6 Words"_qs);
        QCOMPARE(reopened.view.separatorPicker()->currentText(), u"Slash"_qs);
        QVERIFY(reopened.view.capitalizeToggle()->isChecked());
        QCOMPARE(settings.value(PasswordGeneratorKeys::separatorForMemorablePassword), 1);
    }
};

QTEST_MAIN(TestMemorablePasswordGeneratorView)
#include "TestMemorablePasswordGeneratorView.moc"
