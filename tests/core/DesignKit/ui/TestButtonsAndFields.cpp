#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/CopyClipboardButton.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "tests/support/DrawnContrast.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"

using namespace quillmar;

namespace {

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int* count)
        : m_type(type)
        , m_count(count)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++*m_count;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

} // namespace

class TestButtonsAndFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadingButtonKeepsItsSizeAndIgnoresClicks()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        int runs = 0;
        auto* button = LoadingButton::primary(QStringLiteral("Sign In"), ButtonRole::none, [&] { ++runs; });
        layout->addWidget(button, 0, Qt::AlignLeft);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = button->size();

        button->setLoading(true);
        QCoreApplication::processEvents();
        QCOMPARE(button->size(), size);
        QVERIFY(!button->isEnabled());
        QVERIFY(button->findChild<ActivityIndicator*>()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        QCOMPARE(runs, 0);

        button->setLoading(false);
        QCoreApplication::processEvents();
        QCOMPARE(button->text(), QStringLiteral("Sign In"));
        QCOMPARE(button->size(), size);
        QVERIFY(!button->findChild<ActivityIndicator*>()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
    }

    void tertiaryLoadingButtonIsCancelRole()
    {
        auto* button = LoadingButton::tertiary(QStringLiteral("Resend"), [] {});
        QCOMPARE(button->role(), ButtonRole::cancel);
        delete button;
    }

    // A tertiary button greys while its window is not the active one, and takes its colour again
    // when the window is activated: as drawn, and without setting a style sheet (each one is parsed
    // and the button polished again) at every activation.
    void aTertiaryButtonFollowsItsWindowsActivity()
    {
        // The application's palette, whose other colours look the same in an inactive window: only
        // the button's own look can make its window's activation repaint it.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("MW"), &window);
        QFont font = button->font();
        font.setPixelSize(48);
        font.setBold(true);
        button->setFont(font);
        TertiaryButtonStyle::apply(button, ButtonRole::none);
        button->adjustSize();
        int restyled = 0;
        EventCounter counter(QEvent::StyleChange, &restyled);
        button->installEventFilter(&counter);
        int painted = 0;
        EventCounter paints(QEvent::Paint, &painted);
        button->installEventFilter(&paints);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The label's colour as drawn: the pixel that stands out most, the inside of a stroke.
        const auto drawnLabel = [&window, button] {
            const QImage drawn = window.grab(button->geometry()).toImage();
            const QColor background = test::commonColour(drawn, drawn.rect());
            return std::pair { test::drawnTextColour(drawn, drawn.rect(), background), background };
        };
        const auto expectDrawn = [&](ButtonState state, ButtonRole role = ButtonRole::none) {
            const auto [label, background] = drawnLabel();
            const QColor wanted = colorOf(tertiaryButtonLabel(role, state));
            const auto over
                = [&](int top, int under) { return int(wanted.alphaF() * top + (1 - wanted.alphaF()) * under); };
            const QColor blended(over(wanted.red(), background.red()), over(wanted.green(), background.green()),
                over(wanted.blue(), background.blue()));
            QVERIFY2(test::nearColour(label, blended),
                qPrintable(label.name() + QStringLiteral(" drawn, ") + blended.name() + QStringLiteral(" wanted")));
        };
        expectDrawn({ true, false, true });
        painted = 0;

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window.isActiveWindow());
        // Repainted by itself, not only drawn anew for the grab: the screen shows the new look.
        QTRY_VERIFY(painted > 0);
        expectDrawn({ true, false, false });

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        expectDrawn({ true, false, true });
        button->hide();
        button->show();
        QCOMPARE(restyled, 0);

        // A role whose look ignores the window keeps its colour.
        TertiaryButtonStyle::apply(button, ButtonRole::destructive);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        expectDrawn({ true, false, true }, ButtonRole::destructive);
    }

    void toolbarButtonStaysEnabledWhileLoading()
    {
        int runs = 0;
        ToolbarLoadingButton button(QStringLiteral("Save"), [&] { ++runs; });
        button.show();
        const QSize titled = button.sizeHint();
        button.setLoading(true);
        QVERIFY(button.isEnabled());
        QVERIFY(button.text().isEmpty());
        // The spinner takes the title's place and width, not its height.
        QVERIFY(button.sizeHint().width() != titled.width());
        QCOMPARE(button.sizeHint().height(), titled.height());
        button.setLoading(false);
        QCOMPARE(button.sizeHint(), titled);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 2);
    }

    void copyButton_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("detail");
        QTest::newRow("one-time password") << "one-time password"
                                           << "123456"
                                           << "One-time Password copied.";
        QTest::newRow("empty value still copies") << "one-time password"
                                                  << ""
                                                  << "One-time Password copied.";
        QTest::newRow("abbreviation loses its capitals") << "URL"
                                                         << "https://a.example"
                                                         << "Url copied.";
        QTest::newRow("tabs split words") << "user\tname"
                                          << "ann"
                                          << "User\tName copied.";
        // A letter outside the basic plane (two UTF-16 units) still takes its capital.
        QTest::newRow("letter of two units") << QString::fromUtf8("\U00010428\U00010429 key") << "1"
                                             << QString::fromUtf8("\U00010400\U00010429 Key copied.");
    }
    void copyButton()
    {
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, detail);
        platform::MemoryClipboard clipboard;
        clipboard.simulateExternalCopy(QStringLiteral("old"));
        QList<BannerData> banners;
        const ObservationToken observation = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&](const Notification& note) {
                banners.append(note.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>());
            });
        CopyClipboardButton button(title, value, clipboard, QStringLiteral("Copy"));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clipboard.text(), std::optional(value));
        QTRY_COMPARE(banners.size(), 1);
        QCOMPARE(banners.first().title, QString());
        QCOMPARE(banners.first().detail, detail);
        QCOMPARE(banners.first().kind, BannerKind::success);
        QCOMPARE(banners.first().duration, 3.0);
    }

    void copyButtonTintsUnderThePointer()
    {
        platform::MemoryClipboard clipboard;
        CopyClipboardButton button(QStringLiteral("username"), QStringLiteral("ann"), clipboard, QStringLiteral("ann"));
        const QString resting = button.styleSheet();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovered());
        QVERIFY(button.styleSheet() != resting);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QCOMPARE(button.styleSheet(), resting);
    }

    void passwordFieldIsAlwaysMasked()
    {
        PasswordField untitled;
        QCOMPARE(untitled.placeholderText(), QStringLiteral("Password"));
        QCOMPARE(untitled.echoMode(), QLineEdit::Password);
        PasswordField titled(QStringLiteral("Account password"));
        QCOMPARE(titled.placeholderText(), QStringLiteral("Account password"));
        titled.show();
        QTest::keyClicks(&titled, QStringLiteral("s3cret"));
        QCOMPARE(titled.text(), QStringLiteral("s3cret"));
        QVERIFY(titled.displayText() != titled.text());
        QCOMPARE(titled.echoMode(), QLineEdit::Password);
    }

    void errorLineKeepsItsHeight()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* container
            = new InputFieldContainer(QStringLiteral("ann@example.com"), QStringLiteral("Invalid password"), field);
        auto* below = new QLabel(QStringLiteral("below"));
        auto* other = new QLineEdit;
        layout->addWidget(other);
        layout->addWidget(container);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint fieldAt = field->mapTo(&window, QPoint(0, 0));
        const QPoint belowAt = below->mapTo(&window, QPoint(0, 0));
        auto* error = container->findChild<QLabel*>(QStringLiteral("inputError"));
        QVERIFY(!error->isVisible());

        container->setShowError(true);
        QCoreApplication::processEvents();
        QVERIFY(error->isVisible());
        QCOMPARE(field->mapTo(&window, QPoint(0, 0)), fieldAt);
        QCOMPARE(below->mapTo(&window, QPoint(0, 0)), belowAt);

        // In the windows' dark colours the red line reads on the window behind it (measured on the
        // drawn pixels: the most common colour of its place, against its most contrasting one).
        window.setPalette(darkPalette());
        QCoreApplication::processEvents();
        const double best
            = test::drawnContrast(window.grab().toImage(), QRect(error->mapTo(&window, QPoint(0, 0)), error->size()));
        QVERIFY2(best >= MinimumTextContrast, qPrintable(QString::number(best)));

        // A click on the box's padding, outside the field, puts the focus in the field.
        window.activateWindow();
        other->setFocus();
        QVERIFY(!field->hasFocus());
        auto* box = container->findChild<QWidget*>(QStringLiteral("inputBox"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(field->hasFocus());
    }

    // A filled call to action's label reads on its fill in every role, the dangerous one included (a
    // confirmation's "Logout", "Delete").
    void aFilledButtonsLabelReads_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("primary") << int(ButtonRole::none);
        QTest::newRow("destructive") << int(ButtonRole::destructive);
    }
    void aFilledButtonsLabelReads()
    {
        QFETCH(int, role);
        QWidget window;
        window.setPalette(darkPalette());
        auto* layout = new QVBoxLayout(&window);
        LoadingButton* button = LoadingButton::primary(
            QStringLiteral("Logout"), ButtonRole(role), [] {}, &window);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage drawn = button->grab().toImage();
        const QRect label = drawn.rect().adjusted(drawn.width() / 4, 4, -drawn.width() / 4, -4);
        const double best = test::drawnContrast(drawn, label, test::commonColour(drawn, drawn.rect()));
        QVERIFY2(best >= MinimumTextContrast, qPrintable(QString::number(best)));
    }

    // Filled buttons have round ends, and segments rounded corners: the corners show the window behind
    // them, not the fill.
    void filledButtonsHaveRoundEnds_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("primary") << 0;
        QTest::newRow("destructive") << 1;
        QTest::newRow("secondary") << 2;
        QTest::newRow("segment") << 3;
    }
    void filledButtonsHaveRoundEnds()
    {
        QFETCH(int, style);
        QWidget window;
        window.setPalette(darkPalette());
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Continue"), &window);
        const QString sheets[]
            = { ButtonStyleSheet::primary(ButtonRole::none), ButtonStyleSheet::primary(ButtonRole::destructive),
                  ButtonStyleSheet::secondary(), ButtonStyleSheet::segment() };
        button->setStyleSheet(sheets[style]);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Drawn in its window, over the window's background, as the screen shows it.
        const QImage drawn = window.grab(button->geometry()).toImage();
        const QColor fill = test::commonColour(drawn, drawn.rect());
        const QColor behind = window.palette().color(QPalette::Window);
        QVERIFY(!test::nearColour(fill, behind));
        for (const QPoint corner : { QPoint(1, 1), QPoint(drawn.width() - 2, 1), QPoint(1, drawn.height() - 2),
                 QPoint(drawn.width() - 2, drawn.height() - 2) }) {
            QVERIFY2(!test::nearColour(drawn.pixelColor(corner), fill), qPrintable(QString::number(button->height())));
        }
        // The straight top edge between the ends is filled.
        QVERIFY(test::nearColour(drawn.pixelColor(drawn.width() / 2, 1), fill));
    }

    void bareContainerReservesNothing()
    {
        auto* field = new QLineEdit;
        InputFieldContainer container(std::nullopt, std::nullopt, field);
        QVERIFY(!container.findChild<QLabel*>(QStringLiteral("inputLabel")));
        QVERIFY(!container.findChild<QLabel*>(QStringLiteral("inputError")));
    }

    void continuousContainer_data()
    {
        QTest::addColumn<ContinuousInputButtonState>("state");
        QTest::addColumn<bool>("chevron");
        QTest::addColumn<int>("runs");
        QTest::newRow("enabled") << ContinuousInputButtonState::enabled << true << 1;
        QTest::newRow("disabled") << ContinuousInputButtonState::disabled << true << 0;
        QTest::newRow("loading") << ContinuousInputButtonState::loading << false << 0;
    }
    void continuousContainer()
    {
        QFETCH(ContinuousInputButtonState, state);
        QFETCH(bool, chevron);
        QFETCH(int, runs);
        int calls = 0;
        auto* field = new QLineEdit;
        ContinuousInputFieldContainer container(
            ContinuousInputButtonState::enabled, [&] { ++calls; }, field);
        container.resize(300, 40);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        const int width = container.continueButton()->width();
        container.setState(state);
        QCoreApplication::processEvents();
        QCOMPARE(container.findChild<QLabel*>(QStringLiteral("continueChevron"))->isVisible(), chevron);
        QCOMPARE(container.findChild<QWidget*>(QStringLiteral("continueSpinner"))->isVisible(), !chevron);
        QCOMPARE(container.continueButton()->width(), width);
        QTest::mouseClick(container.continueButton(), Qt::LeftButton);
        QCOMPARE(calls, runs);
    }

    // The continue button's fill as drawn, and its chevron's tint: secondary while the button is held
    // down, as while it is disabled. The thin stroke is blended with the fill everywhere on screen, so
    // the tint is read from the chevron's own picture, where it is opaque.
    void continueButtonDrawsItsState_data()
    {
        QTest::addColumn<ContinuousInputButtonState>("state");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("chevron");
        QTest::newRow("enabled") << ContinuousInputButtonState::enabled << false
                                 << colorOf(ColorName::buttonPrimaryFill) << colorOf(ColorName::primary);
        QTest::newRow("held") << ContinuousInputButtonState::enabled << true << colorOf(ColorName::buttonPrimaryPressed)
                              << colorOf(ColorName::secondary);
        QTest::newRow("disabled") << ContinuousInputButtonState::disabled << false
                                  << colorOf(ColorName::buttonPrimaryDisabled) << colorOf(ColorName::secondary);
    }
    void continueButtonDrawsItsState()
    {
        QFETCH(ContinuousInputButtonState, state);
        QFETCH(bool, held);
        QFETCH(QColor, fill);
        QFETCH(QColor, chevron);
        int calls = 0;
        ContinuousInputFieldContainer container(
            state, [&] { ++calls; }, new QLineEdit);
        container.setPalette(darkPalette());
        container.resize(300, 40);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QPushButton* button = container.continueButton();
        const auto* mark = container.findChild<QLabel*>(QStringLiteral("continueChevron"));
        if (held) {
            QTest::mousePress(button, Qt::LeftButton);
        }
        const QImage drawn = button->grab().toImage();
        const QColor drawnFill = test::commonColour(drawn, drawn.rect());
        QVERIFY2(test::nearColour(drawnFill, fill), qPrintable(drawnFill.name()));
        QVERIFY(test::nearColour(opaqueTint(mark->pixmap().toImage()), chevron, 2));
        // In bold: somewhere its stroke is two solid pixels wide.
        QVERIFY2(widestSolidRun(mark->pixmap().toImage()) >= 2,
            qPrintable(QString::number(widestSolidRun(mark->pixmap().toImage()))));
        if (held) {
            QTest::mouseRelease(button, Qt::LeftButton);
            QCOMPARE(calls, 1);
            QVERIFY(test::nearColour(opaqueTint(mark->pixmap().toImage()), colorOf(ColorName::primary), 2));
        }
    }

private:
    // The most pixels side by side, in one line of a symbol, that are drawn at least half opaque.
    static int widestSolidRun(const QImage& picture)
    {
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        int widest = 0;
        for (int y = 0; y < argb.height(); ++y) {
            int run = 0;
            for (int x = 0; x < argb.width(); ++x) {
                run = qAlpha(argb.pixel(x, y)) >= 128 ? run + 1 : 0;
                widest = qMax(widest, run);
            }
        }
        return widest;
    }

    // The colour of a symbol's most opaque pixel, without its alpha.
    static QColor opaqueTint(const QImage& picture)
    {
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        QRgb best = 0;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(argb.pixel(x, y)) > qAlpha(best)) {
                    best = argb.pixel(x, y);
                }
            }
        }
        return QColor(best);
    }
};

QTEST_MAIN(TestButtonsAndFields)
#include "TestButtonsAndFields.moc"
