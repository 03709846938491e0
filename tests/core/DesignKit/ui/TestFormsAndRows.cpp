#include <QTest>

#include <QApplication>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Account/AppContext.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ButtonRole.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/FocusOnAppear.h"
#include "core/DesignKit/ui/FooterButton.h"
#include "core/Account/ui/ListRowModifiers.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/QMList.h"
#include "core/DesignKit/ui/PopoverOrSheet.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SecondaryListRowButton.h"
#include "core/DesignKit/ui/SizeReader.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;

Q_DECLARE_METATYPE(quillmar::PopoverOrSheet::Presentation)

class TestFormsAndRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row of choices shows which one is on: the chosen segment is filled as the call to action.
    void theCheckedSegmentIsFilledAndTheOthersAreNot()
    {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        QPushButton on(u"Email"_qs);
        QPushButton off(u"Group"_qs);
        for (QPushButton* segment : { &on, &off }) {
            segment->setCheckable(true);
            segment->setStyleSheet(ButtonStyleSheet::segment());
            layout->addWidget(segment);
        }
        on.setChecked(true);
        row.show();
        const auto fillOf = [](QPushButton& segment) {
            const QImage image = segment.grab().toImage();
            return image.pixelColor(image.width() / 2, 2).rgb();
        };
        QCOMPARE(fillOf(on), colorOf(primaryButtonFill(ButtonRole::none, {})).rgb());
        QVERIFY(fillOf(off) != fillOf(on));
        off.setChecked(true);
        on.setChecked(false);
        QCOMPARE(fillOf(off), colorOf(primaryButtonFill(ButtonRole::none, {})).rgb());
    }

    void textFieldHintsFollowItsContentType()
    {
        QMTextField field(
            QStringLiteral("Website"), TextContentType::url, QMTextField::Autocapitalization::words, false);
        QCOMPARE(field.placeholderText(), QStringLiteral("Website"));
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhUrlCharactersOnly));
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
        QCOMPARE(field.echoMode(), QLineEdit::Normal);
    }

    void emptyPlaceholderRunsItsActionOncePerClick()
    {
        int runs = 0;
        EmptyItemPlaceholderView view(QStringLiteral("No passwords"), QStringLiteral("Add Password"), [&] { ++runs; });
        QPushButton* button = view.addButton()->button();
        QCOMPARE(button->text(), QStringLiteral("Add Password"));
        QVERIFY(!button->icon().isNull());
        button->click();
        QCOMPARE(runs, 1);
        button->click();
        QCOMPARE(runs, 2);
    }

    // The add button's symbol is part of its label: held down, both dim to the secondary colour
    // (had the symbol stayed primary, it would be the brightest thing drawn).
    void addButtonsSymbolFollowsItsLabel_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QColor>("label");
        QTest::newRow("at rest") << false << colorOf(ColorName::primary);
        QTest::newRow("held") << true << colorOf(ColorName::secondary);
    }
    void addButtonsSymbolFollowsItsLabel()
    {
        QFETCH(bool, held);
        QFETCH(QColor, label);
        int runs = 0;
        AddItemButton add(QStringLiteral("Add Key"), [&] { ++runs; });
        add.setPalette(darkPalette());
        add.show();
        QVERIFY(QTest::qWaitForWindowExposed(&add));
        QPushButton* button = add.button();
        if (held) {
            QTest::mousePress(button, Qt::LeftButton);
        }
        const QImage drawn = button->grab().toImage();
        const QColor fill = test::commonColour(drawn, drawn.rect());
        const QColor brightest = test::drawnTextColour(drawn, drawn.rect(), fill);
        QVERIFY2(test::nearColour(brightest, label, 12), qPrintable(brightest.name()));
        if (held) {
            QTest::mouseRelease(button, Qt::LeftButton);
            QCOMPARE(runs, 1);
        }
    }

    void footerAndListRowButtonsAreTextOnly()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* footer = new FooterButton(new QPushButton(QStringLiteral("Forgot password?")));
        auto* row = secondaryListRowButton(new QPushButton(QStringLiteral("Sign Out")));
        layout->addWidget(footer);
        layout->addWidget(row);
        // Large and bold, so that the inside of a stroke shows the label's colour unblended.
        for (QPushButton* button : { footer->button(), row->button() }) {
            QFont font = button->font();
            font.setPixelSize(40);
            font.setBold(true);
            button->setFont(font);
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The label alone, in the link colour, straight on the window: no fill or frame.
        for (QPushButton* button : { footer->button(), row->button() }) {
            const QImage drawn = window.grab(button->geometry()).toImage();
            const QColor background = test::commonColour(drawn, drawn.rect());
            QCOMPARE(background, window.palette().color(QPalette::Window));
            const QColor label = test::drawnTextColour(drawn, drawn.rect(), background);
            const QColor wanted = colorOf(tertiaryButtonLabel(ButtonRole::none, {}));
            QVERIFY2(test::nearColour(label, wanted),
                qPrintable(button->text() + u' ' + label.name() + QStringLiteral(" drawn, ") + wanted.name()));
        }
        QVERIFY(!row->autoFillBackground());
        // Centred across the row.
        row->resize(400, row->sizeHint().height());
        QCoreApplication::processEvents();
        const QRect button = row->button()->geometry();
        QVERIFY(qAbs(button.center().x() - row->rect().center().x()) <= 1);
    }

    void focusOnAppearFocusesTheFieldWhenShown()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        focusOnAppear(second, FocusOnAppearConfigration { KeyboardType::numberPad, ReturnKeyType::go, true });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.focusWidget(), second);
    }

    // With a shared focus value, only the field the value names is focused on appearing, and a
    // field that takes focus later sets the value to itself.
    void boundFocusFollowsTheCallersValue()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* email = new QLineEdit;
        auto* password = new QLineEdit;
        layout->addWidget(email);
        layout->addWidget(password);
        const auto focused = std::make_shared<std::optional<int>>(2);
        focusOnAppear(email, focused, 1);
        focusOnAppear(password, focused, 2);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.focusWidget(), password);
        QCOMPARE(*focused, std::optional<int>(2));
        email->setFocus(Qt::MouseFocusReason);
        QCOMPARE(*focused, std::optional<int>(1));
    }

    // The line between two rows starts at the first row's leading inset, in a form's section and in a
    // list alike: where a plain row's content starts, after an item's letter icon, or at the row's edge.
    void rowSeparatorsStartAtTheRowsLeadingInset_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QString>("row");
        for (const bool inList : { false, true }) {
            const QString where = inList ? u"list: "_qs : u"section: "_qs;
            for (const QString& row : { u"plain"_qs, u"letter icon"_qs, u"zero inset"_qs }) {
                QTest::newRow(qPrintable(where + row)) << inList << row;
            }
        }
    }
    void rowSeparatorsStartAtTheRowsLeadingInset()
    {
        QFETCH(bool, inList);
        QFETCH(QString, row);
        QLabel* icon = nullptr;
        const auto makeRow = [&]() -> QWidget* {
            if (row == u"plain") {
                return new ListRowView(u"Status"_qs, u"Connected"_qs);
            }
            auto* widget = new QWidget;
            auto* layout = new QHBoxLayout(widget);
            layout->setContentsMargins(12, 6, 12, 6);
            if (row == u"letter icon") {
                icon = new QLabel(u"A"_qs);
                ListRowModifiers::applyNameIcon(icon, Qt::darkCyan);
                layout->addWidget(icon);
            } else {
                ListRowModifiers::applyZeroListSeparatorInset(widget);
            }
            layout->addWidget(new QLabel(u"Amazon"_qs), 1);
            return widget;
        };
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette behind = window.palette();
        behind.setColor(QPalette::Window, Qt::black);
        behind.setColor(QPalette::Base, Qt::black);
        window.setPalette(behind);
        auto* layout = new QVBoxLayout(&window);
        QWidget* first = makeRow();
        QWidget* shownIn = nullptr;
        int lineY = 0;
        if (inList) {
            auto* list = new QMList(false);
            list->addRow(first);
            list->addRow(new ListRowView(u"Serial Number"_qs, u"A1"_qs));
            layout->addWidget(list);
            shownIn = list->viewport();
        } else {
            auto* rows = new QWidget;
            auto* rowsLayout = new QVBoxLayout(rows);
            rowsLayout->setContentsMargins(0, 0, 0, 0);
            rowsLayout->setSpacing(0);
            rowsLayout->addWidget(first);
            rowsLayout->addWidget(new ListRowView(u"Serial Number"_qs, u"A1"_qs));
            layout->addWidget(new QMSection(rows, nullptr, nullptr));
            shownIn = rows;
        }
        window.resize(360, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(first->height() > 0);
        const int rowLeft = first->mapTo(shownIn, QPoint(0, 0)).x();
        lineY = first->mapTo(shownIn, QPoint(0, first->height() - 1)).y();
        int inset = 0;
        if (row == u"plain") {
            inset = first->layout()->contentsMargins().left();
        } else if (icon) {
            inset = icon->x() + int(Sizing::listIcon);
        }
        QVERIFY(inset > 0 || row == u"zero inset");
        const QRgb line = colorOf(ColorName::listSeparator).rgb();
        QTRY_COMPARE(shownIn->grab().toImage().pixel(rowLeft + inset + 2, lineY), line);
        if (inset >= 2) {
            QVERIFY(shownIn->grab().toImage().pixel(rowLeft + inset - 2, lineY) != line);
        }
    }

    void sectionWithTitleShowsItVerbatim()
    {
        QMSection section(QStringLiteral("Keys & <b>locks</b>"), new QLabel(QStringLiteral("row")));
        auto* header = qobject_cast<QLabel*>(section.header());
        QVERIFY(header);
        QCOMPARE(header->text(), QStringLiteral("Keys & <b>locks</b>"));
        QCOMPARE(header->textFormat(), Qt::PlainText);
        QCOMPARE(section.footer(), nullptr);
    }

    void sectionStylesDrawTheSame()
    {
        QMSection list(new QLabel(QStringLiteral("row")), nullptr, nullptr, QMSectionStyle::list);
        QMSection form(new QLabel(QStringLiteral("row")), nullptr, nullptr, QMSectionStyle::form);
        QCOMPARE(list.style(), QMSectionStyle::list);
        QCOMPARE(list.sizeHint(), form.sizeHint());
        QCOMPARE(list.sizeHint(), list.content()->sizeHint());
    }

    void twoRowDetailIsOneTruncatedLine()
    {
        const QString detail = QStringLiteral("a very long note about this key that goes on\nand on well past the row");
        ListRowTwoRowView row(QStringLiteral("Note"), detail);
        row.resize(120, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.shownDetail().endsWith(QChar(0x2026)));
        QVERIFY(!row.shownDetail().contains(QLatin1Char('\n')));
        QCOMPARE(row.detail(), detail);
    }

    // A row picked in a list keeps its detail readable on the selection, in the active window and in
    // an inactive one; the other rows keep theirs on the list.
    void aSelectedRowsDetailReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("title and detail") << 0;
        QTest::newRow("two lines") << 1;
    }
    void aSelectedRowsDetailReads()
    {
        QFETCH(int, kind);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        QMList list(true);
        const auto makeRow = [kind](const QString& title, const QString& detail) -> QWidget* {
            if (kind == 0) {
                return new ListRowView(title, detail);
            }
            return new ListRowTwoRowView(title, detail);
        };
        list.addRow(makeRow(QStringLiteral("Serial number"), QStringLiteral("QM-0042")), 1);
        list.addRow(makeRow(QStringLiteral("Battery"), QStringLiteral("80 %")), 2);
        list.resize(320, 160);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        const QRect picked = list.visualItemRect(list.item(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, picked.center());
        QCOMPARE(list.selection(), QVariant(2));
        const auto detailContrast = [&list](int row) {
            const auto* detail = list.itemWidget(list.item(row))->findChild<QLabel*>(QStringLiteral("rowDetail"));
            const QRect area(detail->mapTo(list.viewport(), QPoint(0, 0)), detail->size());
            const QImage drawn = list.viewport()->grab(area).toImage();
            return test::drawnContrast(drawn, drawn.rect());
        };
        QVERIFY2(detailContrast(1) >= MinimumTextContrast, qPrintable(QString::number(detailContrast(1))));
        QVERIFY2(detailContrast(0) >= MinimumTextContrast, qPrintable(QString::number(detailContrast(0))));
        // Picking another row puts the first one's detail back in the grey.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
        QCOMPARE(list.selection(), QVariant(1));
        QVERIFY(detailContrast(1)
            <= contrastRatio(colorOf(ColorName::secondary), colorOf(ColorName::containerColor)) + 0.3);
        QVERIFY2(detailContrast(0) >= MinimumTextContrast, qPrintable(QString::number(detailContrast(0))));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!list.isActiveWindow());
        QVERIFY2(detailContrast(0) >= MinimumTextContrast, qPrintable(QString::number(detailContrast(0))));
    }

    void readSizeReportsEachChangeOnce()
    {
        QWidget widget;
        QList<QSize> sizes;
        readSize(&widget, [&](QSize size) { sizes.append(size); });
        widget.resize(200, 180);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.resize(200, 180);
        widget.resize(200, 240);
        QCoreApplication::processEvents();
        QCOMPARE(sizes, (QList<QSize> { QSize(200, 180), QSize(200, 240) }));
    }

    void presentationByAppContext_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<PopoverOrSheet::Presentation>("presentation");
        QTest::newRow("main") << 0 << PopoverOrSheet::Presentation::popover;
        QTest::newRow("autofill") << 1 << PopoverOrSheet::Presentation::sheet;
        QTest::newRow("passkey login") << 2 << PopoverOrSheet::Presentation::sheet;
        QTest::newRow("passkey register") << 3 << PopoverOrSheet::Presentation::sheet;
    }

    void presentationByAppContext()
    {
        QFETCH(int, state);
        QFETCH(PopoverOrSheet::Presentation, presentation);
        const AppContext::State states[] = { AppContext::Main {}, AppContext::Autofill { { QStringLiteral("a.com") } },
            AppContext::PasskeyLogin {}, AppContext::PasskeyRegister {} };
        const AppContext context(states[state]);
        QCOMPARE(PopoverOrSheet::presentationFor(context.isMain()), presentation);
    }
};

QTEST_MAIN(TestFormsAndRows)
#include "TestFormsAndRows.moc"
