#include <QSignalSpy>
#include <QTest>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>

#include "core/PasswordGenerator/PasswordGeneratorKeys.h"
#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "core/PasswordGenerator/ui/PasswordStrengthLabel.h"
#include "core/DesignKit/ColorName.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/SeededRandom.h"

using namespace quillmar;

namespace {

const QStringList words { QStringLiteral("apple"), QStringLiteral("river"), QStringLiteral("stone") };

QString plainText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// One generator as a presenter shows it, over a settings suite that outlives it.
struct Generator {
    explicit Generator(platform::SettingsStore& settings)
        : model(settings, random, words)
        , view(model)
    {
    }

    template <typename T> T* find(const char* name) const
    {
        auto* widget = view.findChild<T*>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no widget %s", name);
        }
        return widget;
    }
    QString proposal() const { return plainText(find<QLabel>("passwordLabel")); }

    test::SeededRandom random;
    PasswordGeneratorViewModel model;
    PasswordGeneratorView view;
};

} // namespace

class TestPasswordGeneratorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheStandardChoices()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Generator generator(settings);
        QVERIFY(generator.find<QPushButton>("randomTypeButton")->isChecked());
        QCOMPARE(generator.find<QLabel>("lengthLabel")->text(), QStringLiteral("15 Characters"));
        QVERIFY(generator.find<QCheckBox>("numbersToggle")->isChecked());
        QVERIFY(generator.find<QCheckBox>("symbolsToggle")->isChecked());
        const QString proposal = generator.proposal();
        QCOMPARE(proposal, generator.model.password().value());
        QCOMPARE(proposal.size(), 15);
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9$+<=>^`|~]+$"));
        QVERIFY2(allowed.match(proposal).hasMatch(), qPrintable(proposal));
        // Opening alone stores nothing.
        QVERIFY(settings.keys().isEmpty());
    }

    void storedCountsAreHeldToTheControlsRanges()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        settings.setValue(PasswordGeneratorKeys::numCharacterForRandomPassword, 1e12);
        settings.setValue(PasswordGeneratorKeys::numWordsForMemorablePassword, -7.0);
        Generator generator(settings);
        QCOMPARE(generator.model.numCharacters(), double(PasswordGeneratorViewModel::maximumCharacters));
        QCOMPARE(generator.model.numWords(), double(PasswordGeneratorViewModel::minimumWords));
        QCOMPARE(generator.proposal().size(), PasswordGeneratorViewModel::maximumCharacters);
    }

    void theKindIsStoredAndSwapsThePanel()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        {
            Generator generator(settings);
            QTest::mouseClick(generator.find<QPushButton>("memorableTypeButton"), Qt::LeftButton);
            static const QRegularExpression shape(QStringLiteral("^(apple|river|stone)(-(apple|river|stone)){3}$"));
            QVERIFY2(shape.match(generator.proposal()).hasMatch(), qPrintable(generator.proposal()));
            QCOMPARE(generator.find<QStackedWidget>("optionsStack")->currentIndex(), 1);
        }
        QCOMPARE(settings.value(PasswordGeneratorKeys::passwordGeneratorType), QStringLiteral("memorable"));
        Generator reopened(settings);
        QVERIFY(reopened.find<QPushButton>("memorableTypeButton")->isChecked());
        QCOMPARE(reopened.proposal().count(u'-'), 3);

        settings.setValue(PasswordGeneratorKeys::passwordGeneratorType, QStringLiteral("pin"));
        Generator unknownKind(settings);
        QVERIFY(unknownKind.find<QPushButton>("randomTypeButton")->isChecked());
    }

    void sliderEndsAndToggles()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Generator generator(settings);
        auto* slider = generator.find<QSlider>("lengthSlider");
        QCOMPARE(slider->minimum(), 8);
        QCOMPARE(slider->maximum(), 64);
        for (const int length : { 8, 64 }) {
            slider->setValue(length);
            QCOMPARE(generator.proposal().size(), length);
            QCOMPARE(
                generator.find<QLabel>("lengthLabel")->text(), QString::number(length) + QStringLiteral(" Characters"));
        }
        QCOMPARE(settings.value(PasswordGeneratorKeys::numCharacterForRandomPassword), 64.0);
        // 64 characters carry far more than 48 bits: the bar is full.
        auto* bar = generator.find<QProgressBar>("strengthBar");
        QCOMPARE(bar->value(), bar->maximum());
        // The bar is drawn in the strength's colour: 64 characters are strong, so green.
        QCOMPARE(generator.model.password().strength(), Password::Strength::strong);
        generator.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&generator.view));
        const QImage drawnBar = bar->grab().toImage();
        const QColor filled = test::commonColour(drawnBar, drawnBar.rect().adjusted(4, 4, -4, -4));
        // The style shades the chunk a little lighter than its colour; its hue stays the strength's.
        QVERIFY2(std::abs(filled.hslHue() - Password::green().hslHue()) <= 10 && filled.hslSaturation() > 100,
            qPrintable(filled.name()));

        generator.find<QCheckBox>("numbersToggle")->click();
        generator.find<QCheckBox>("symbolsToggle")->click();
        static const QRegularExpression lettersOnly(QStringLiteral("^[A-Za-z]{64}$"));
        QVERIFY2(lettersOnly.match(generator.proposal()).hasMatch(), qPrintable(generator.proposal()));
        QCOMPARE(settings.value(PasswordGeneratorKeys::hasNumberForRandomPassword), false);
        QCOMPARE(settings.value(PasswordGeneratorKeys::hasSymbolForRandomPassword), false);
    }

    void regenerateCancelAndUse()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Generator generator(settings);
        QSignalSpy generated(&generator.view, &PasswordGeneratorView::passwordGenerated);
        QSignalSpy dismissed(&generator.view, &PasswordGeneratorView::dismissRequested);

        const QString first = generator.proposal();
        QTest::mouseClick(generator.find<QToolButton>("regenerateButton"), Qt::LeftButton);
        QVERIFY(generator.proposal() != first);
        QCOMPARE(generator.proposal().size(), first.size());

        QTest::mouseClick(generator.find<QPushButton>("cancelButton"), Qt::LeftButton);
        QCOMPARE(generated.size(), 0);
        QCOMPARE(dismissed.size(), 1);

        const QString shown = generator.proposal();
        QTest::mouseClick(generator.find<QPushButton>("useButton"), Qt::LeftButton);
        QCOMPARE(generated.size(), 1);
        QCOMPARE(generated.first().first().toString(), shown);
        QCOMPARE(dismissed.size(), 2);
    }

    void strengthBarOfAnEmptyProposal()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        const PasswordGeneratorViewModel model(settings);
        QCOMPARE(model.password().value(), QString());
        QCOMPARE(model.strengthProgress(), 0.0);
    }

    void strengthLabel()
    {
        PasswordStrengthLabel label(Password::Strength::terrible);
        QCOMPARE(label.text(), QStringLiteral("Very Weak"));
        QCOMPARE(label.palette().color(QPalette::WindowText), Password::red());
        QVERIFY(label.font().bold());
        label.setStrength(Password::Strength::good);
        QCOMPARE(label.text(), QStringLiteral("Good"));
        QCOMPARE(label.palette().color(QPalette::WindowText), Password::green());
    }

    // The proposal is drawn in the fields' filled box, rounded at its corners, its letters in the
    // primary text colour.
    void theProposalSitsInTheFieldBox()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Generator generator(settings);
        generator.view.setPalette(darkPalette());
        generator.view.setAutoFillBackground(true);
        generator.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&generator.view));
        const auto area = [&](const QWidget* widget) {
            return QRect(widget->mapTo(&generator.view, QPoint(0, 0)), widget->size());
        };
        const QRect box = area(generator.find<QWidget>("passwordBox"));
        const QImage drawn = generator.view.grab().toImage();
        const QColor field = colorOf(ColorName::inputContainerColor);
        QVERIFY(test::nearColour(test::commonColour(drawn, box), field));
        QVERIFY(test::nearColour(drawn.pixelColor(box.topLeft()), darkPalette().color(QPalette::Window)));
        // The letters, the proposal's most contrasting text, are in the primary colour.
        const QRect text = area(generator.find<QLabel>("passwordLabel")).intersected(box);
        const QColor letters = test::drawnTextColour(drawn, text, field);
        QVERIFY2(test::nearColour(letters, colorOf(ColorName::primary), 24), qPrintable(letters.name()));
    }

    // Every strength's label reads on the window, drawn as the screens draw it; the proposal's
    // coloured digits and symbols read on the proposal's own darker background.
    void theColouredTextsRead_data()
    {
        QTest::addColumn<int>("strength");
        QTest::newRow("very weak") << int(Password::Strength::terrible);
        QTest::newRow("weak") << int(Password::Strength::weak);
        QTest::newRow("fair") << int(Password::Strength::fair);
        QTest::newRow("good") << int(Password::Strength::good);
        QTest::newRow("strong") << int(Password::Strength::strong);
    }
    void theColouredTextsRead()
    {
        QFETCH(int, strength);
        PasswordStrengthLabel label(static_cast<Password::Strength>(strength));
        QPalette palette = darkPalette();
        palette.setColor(QPalette::WindowText, label.palette().color(QPalette::WindowText));
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QImage drawn = label.grab().toImage();
        const double best = test::drawnContrast(drawn, drawn.rect(), darkPalette().color(QPalette::Window));
        QVERIFY2(best >= MinimumTextContrast, qPrintable(label.text() + u": "_qs + QString::number(best)));

        for (const QColor& run : { Password::blue(), Password::symbolRed() }) {
            const double onProposal = contrastRatio(run, colorOf(ColorName::inputContainerColor));
            QVERIFY2(
                onProposal >= MinimumTextContrast, qPrintable(run.name() + u": "_qs + QString::number(onProposal)));
        }
    }

    // Every character of a proposal reads where it is drawn, on the proposal's box at its size, the
    // thin symbols (` ^ ~ |) as much as the digits: each digit and symbol is measured over proposals
    // until all have been seen.
    void everyDrawnCharacterOfAProposalReads()
    {
        platform::MemorySettingsStore settings(platform::SettingsSuites::Standard.toString());
        Generator generator(settings);
        generator.view.setPalette(darkPalette());
        generator.view.setAutoFillBackground(true);
        generator.view.resize(480, generator.view.sizeHint().height());
        generator.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&generator.view));
        auto* box = generator.find<QWidget>("passwordBox");
        auto* label = generator.find<QLabel>("passwordLabel");
        const QColor field = colorOf(ColorName::inputContainerColor);
        const QFontMetricsF metrics(label->font());
        // The ten digits and the nine symbols.
        constexpr qsizetype Shown = 19;
        QMap<QChar, double> weakest;
        for (int round = 0; round < 80 && weakest.size() < Shown; ++round) {
            const QString proposal = generator.proposal();
            const QImage drawn = box->grab().toImage();
            const QPoint text = label->mapTo(box, label->contentsRect().topLeft() + QPoint(label->margin(), 0));
            for (qsizetype at = 0; at < proposal.size(); ++at) {
                const QChar character = proposal.at(at);
                if (character.isLetter()) {
                    continue;
                }
                const QRect cell = QRectF(text.x() + metrics.horizontalAdvance(proposal.left(at)), text.y(),
                    metrics.horizontalAdvance(character), label->contentsRect().height() - 2 * label->margin())
                                       .toAlignedRect()
                                       .adjusted(1, label->margin(), -1, label->margin());
                weakest[character] = std::min(weakest.value(character, 21.0), test::drawnContrast(drawn, cell, field));
            }
            QTest::mouseClick(generator.find<QToolButton>("regenerateButton"), Qt::LeftButton);
        }
        QString seen;
        for (const QChar character : weakest.keys()) {
            seen += character;
        }
        QCOMPARE(seen, QStringLiteral("$+0123456789<=>^`|~"));
        QStringList faint;
        for (auto it = weakest.cbegin(); it != weakest.cend(); ++it) {
            if (it.value() < MinimumTextContrast) {
                faint.append(it.key() + u' ' + QString::number(it.value(), 'f', 2));
            }
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u", ")));
    }
};

QTEST_MAIN(TestPasswordGeneratorView)
#include "TestPasswordGeneratorView.moc"
