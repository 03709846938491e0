#include <QTest>

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/AnimateIcon.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/IconLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/InitialIcon.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/ListRowWithChvronView.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/PlaceholderView.h"
#include "core/DesignKit/ui/PopoverOrSheet.h"
#include "core/DesignKit/ui/QMList.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/NotificationCenter.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TextGap.h"

using namespace quillmar;

class TestListsAndIcons : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;

private Q_SLOTS:
    void listSelection()
    {
        QMList list(true);
        list.addRow(new ListRowView(QStringLiteral("Ann"), QStringLiteral("a")), QStringLiteral("ann"));
        list.addRow(new ListRowView(QStringLiteral("Bo"), QStringLiteral("b")), QStringLiteral("bo"));
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy changes(&list, &QMList::selectedTagChanged);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
        QCOMPARE(list.selection(), QVariant(QStringLiteral("ann")));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        QCOMPARE(list.selection(), QVariant(QStringLiteral("bo")));
        QCOMPARE(list.selectedItems().size(), 1);
        QCOMPARE(changes.last().first(), QVariant(QStringLiteral("bo")));

        QMList plain(false);
        plain.addRow(new ListRowView(QStringLiteral("Ann"), QStringLiteral("a")), QStringLiteral("ann"));
        plain.show();
        QTest::mouseClick(plain.viewport(), Qt::LeftButton, {}, plain.visualItemRect(plain.item(0)).center());
        QVERIFY(!plain.selection().isValid());
    }

    void placeholderAndBackgroundWidths_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("wide window") << 1000 << 430 << 700;
        QTest::newRow("narrow window") << 360 << 320 << 360;
    }
    void placeholderAndBackgroundWidths()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, panelWidth);
        QFETCH(int, columnWidth);
        auto* placeholder = new PlaceholderView(QStringLiteral("No passwords yet"), new QLabel(QStringLiteral("+")));
        BackgroundView background(placeholder);
        background.resize(windowWidth, 500);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QCOMPARE(placeholder->width(), columnWidth);
        QCOMPARE(placeholder->x() * 2 + placeholder->width(), windowWidth);
        QCOMPARE(placeholder->panel()->width(), panelWidth);
        QVERIFY(qAbs(placeholder->panel()->geometry().center().x() - columnWidth / 2) <= 1);
    }

    // A screen with its own background inside another's shows the outer picture unbroken, also inside
    // its narrower column.
    void aBackgroundInsideAnotherShowsTheOuterOne()
    {
        auto* inner = new BackgroundView(new QWidget);
        BackgroundView outer(inner);
        outer.resize(1000, 400);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));
        QCOMPARE(inner->width(), int(Sizing::maxContentWidth));
        BackgroundView bare(new QWidget);
        bare.resize(outer.size());
        const QImage expected = bare.grab().toImage();
        const QImage drawn = outer.grab().toImage();
        for (const QPoint spot : { QPoint(inner->x() + 2, 20), QPoint(inner->x() + 200, 200), QPoint(10, 20) }) {
            QVERIFY2(test::nearColour(drawn.pixelColor(spot), expected.pixelColor(spot), 2),
                qPrintable(drawn.pixelColor(spot).name() + u" for "_qs + expected.pixelColor(spot).name()));
        }
    }

    // A window dragged through many sizes and back holds one background, at the size it has now: the
    // registry keeps none of them.
    void theBackgroundIsKeptForTheCurrentSizeOnly()
    {
        IconRegistry::forgetKept();
        QWidget window;
        auto* background = new BackgroundView(new QLabel(QStringLiteral("content")), false, &window);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int step = 0; step <= 40; ++step) {
            background->resize(400 + 10 * step, 300 + 5 * step);
            QVERIFY(!background->grab().isNull());
        }
        background->resize(400, 300);
        QVERIFY(!background->grab().isNull());
        QVERIFY2(IconRegistry::keptBytes() < 400 * 300 * 4, qPrintable(QString::number(IconRegistry::keptBytes())));
    }

    // Any view can stand in the panel: padded above and below only, as wide as the panel.
    void anyViewWrapsInThePlaceholderPanel()
    {
        auto* view = new QLabel(QStringLiteral("Could not load the vault"));
        std::unique_ptr<PlaceholderView> placeholder(emptyItemPlaceholder(view));
        placeholder->resize(600, 300);
        placeholder->show();
        QVERIFY(QTest::qWaitForWindowExposed(placeholder.get()));
        QCOMPARE(view->parentWidget(), placeholder->panel());
        QCOMPARE(view->width(), placeholder->panel()->width());
        QCOMPARE(view->y(), static_cast<int>(Spacing::extraLarge));
    }

    void popoverInTheMainApplicationSheetElsewhere()
    {
        QWidget window;
        window.resize(600, 400);
        auto* anchor = new QLabel(QStringLiteral("anchor"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& center = NotificationCenter::defaultCenter();

        QWidget* popover = PopoverOrSheet::present(anchor, new QLabel(QStringLiteral("narrow")), true, center, m_clock);
        QVERIFY(popover->windowFlags().testFlag(Qt::Popup));
        QVERIFY(popover->width() >= 320 && popover->width() <= 430);
        auto* wide = new QLabel(QString(200, u'w'));
        popover->close();

        QWidget* wider = PopoverOrSheet::present(anchor, wide, true, center, m_clock);
        QCOMPARE(wider->width(), 430);
        wider->close();

        auto* content = new QLabel(QStringLiteral("short"));
        content->setFixedHeight(180);
        QWidget* sheet = PopoverOrSheet::present(anchor, content, false, center, m_clock);
        auto* host = qobject_cast<SheetHost*>(sheet);
        QVERIFY(host);
        QCOMPARE(host->windowModality(), Qt::WindowModal);
        QVERIFY(host->bannerHost());
        QTRY_VERIFY(host->sheetHeight() != SheetHost::UnmeasuredHeight);
        QVERIFY(host->sheetHeight() >= 180 && host->sheetHeight() < 240);
        QCOMPARE(host->height(), host->sheetHeight());

        // The content grows; the sheet follows.
        content->setFixedHeight(260);
        QTRY_VERIFY(host->sheetHeight() >= 260);
        host->close();
    }

    void sheetStartsAtThreeHundredAndEscOnlyCloses()
    {
        QWidget window;
        window.show();
        SheetHost sheet(&window, new QLabel(QStringLiteral("x")), QSize(500, 500), NotificationCenter::defaultCenter(),
            m_clock, nullptr, SheetHost::Height::content);
        QCOMPARE(sheet.height(), 300);
        SheetHost free(
            &window, new QLabel(QStringLiteral("y")), QSize(500, 500), NotificationCenter::defaultCenter(), m_clock);
        QCOMPARE(free.minimumSize(), QSize(500, 500));
        free.show();
        QSignalSpy rejected(&free, &QDialog::rejected);
        QSignalSpy accepted(&free, &QDialog::accepted);
        QTest::keyClick(&free, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!free.isVisible());
    }

    void iconSizes()
    {
        Icon list(Icon::Source::system, QStringLiteral("lock.fill"), IconSize::list);
        Icon sidebar(Icon::Source::custom, QStringLiteral("fob.fill"), IconSize::sidebar);
        QCOMPARE(list.size(), QSize(24, 24));
        QCOMPARE(sidebar.size(), QSize(18, 18));
        QCOMPARE(sidebar.pixmap().deviceIndependentSize(), QSizeF(18, 18));
    }

    void iconLabelTitleIsItsAccessibleName()
    {
        IconLabel label(QStringLiteral("Favorite"), QStringLiteral("star.fill"));
        QCOMPARE(label.accessibleName(), QStringLiteral("Favorite"));
        QVERIFY(label.text().isEmpty());
        QVERIFY(!label.pixmap().isNull());
    }

    void initialIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ColorName>("background");
        QTest::newRow("two initials") << "ann lee" << 0 << "AL" << ColorName::qmPurpleDark;
        QTest::newRow("given only") << "Ann" << 1 << "A " << ColorName::qmPrimaryColor;
        QTest::newRow("not a name") << "42" << 2 << "4" << ColorName::qmGreenColor;
        QTest::newRow("negative index") << "" << -2 << " " << ColorName::qmPrimaryColor;
        QTest::newRow("lower-case decomposed accent")
            << u"e\u0301mile zola"_qs << 3 << u"E\u0301Z"_qs << ColorName::qmPurpleDark;
    }
    void initialIcon()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(ColorName, background);
        InitialIcon icon(name, index);
        QCOMPARE(icon.text(), text);
        QCOMPARE(icon.size(), QSize(24, 24));
        QVERIFY(icon.styleSheet().contains(colorOf(background).name()));
        QCOMPARE(icon.property(InitialIcon::SeparatorLeadingInsetProperty).toInt(), 24);
        // The initials read on every colour of the palette.
        if (!text.trimmed().isEmpty()) {
            const QImage drawn = icon.grab().toImage();
            QVERIFY(test::drawnContrast(drawn, drawn.rect().adjusted(4, 4, -4, -4)) >= 4.5);
        }
    }

    void animateIconLightsItsLayersInTurn_data()
    {
        QTest::addColumn<AnimateIcon::Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone symbol") << AnimateIcon::Kind::system << u"iphone.radiowaves.left.and.right"_qs;
        QTest::newRow("phone image") << AnimateIcon::Kind::custom << u"android.radiowaves.left.and.right.fill"_qs;
    }
    // The waves light up one after the other, the unlit ones hidden, not faded; the phone itself stays
    // as it is drawn; and round again, only while the picture is shown.
    void animateIconLightsItsLayersInTurn()
    {
        QFETCH(AnimateIcon::Kind, kind);
        QFETCH(QString, name);
        AnimateIcon icon(kind, name, QSize(48, 48));
        QVERIFY(!icon.isAnimating());
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        QVERIFY(icon.isAnimating());
        const auto drawn = [&icon] { return icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
        const QImage first = drawn();
        QImage second;
        QTRY_VERIFY((second = drawn()) != first);
        int onlyFirst = 0;
        int onlySecond = 0;
        int both = 0;
        int changedInBoth = 0;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) {
                const int a = qAlpha(first.pixel(x, y));
                const int b = qAlpha(second.pixel(x, y));
                onlyFirst += a == 255 && b == 0 ? 1 : 0;
                onlySecond += b == 255 && a == 0 ? 1 : 0;
                if (a > 0 && b > 0) {
                    ++both;
                    changedInBoth += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
                }
            }
        }
        QVERIFY(onlyFirst > 0);
        QVERIFY(onlySecond > 0);
        QVERIFY(both > 0);
        QCOMPARE(changedInBoth, 0);
        QTRY_COMPARE(drawn(), first);
        icon.hide();
        QVERIFY(!icon.isAnimating());
    }

    void centeringLabelsLineUpTheirTitles()
    {
        QWidget column;
        column.setPalette(darkPalette());
        auto* layout = new QVBoxLayout(&column);
        auto* narrow = new CenteringLabel(QStringLiteral("Fob"), QStringLiteral("key"));
        auto* wide = new CenteringLabel(QStringLiteral("This computer"), QStringLiteral("laptopcomputer"));
        // A row's own list-size picture (24 points, wider than the column) and its own title view.
        auto* picture = new Icon(Icon::Source::custom, QStringLiteral("fob.radiowaves.fill"), IconSize::list);
        auto* ownTitle = new QLabel(QStringLiteral("Fob 7"));
        auto* own = new CenteringLabel(picture, ownTitle);
        layout->addWidget(narrow);
        layout->addWidget(wide);
        layout->addWidget(own);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(narrow->titleLabel()->x(), 22 + 16);
        QCOMPARE(wide->titleLabel()->x(), narrow->titleLabel()->x());
        QCOMPARE(ownTitle->x(), narrow->titleLabel()->x());
        QCOMPARE(picture->width(), 24);

        column.activateWindow();
        QTRY_VERIFY(column.isActiveWindow());
        QCOMPARE(narrow->iconColour(), colorOf(ColorName::accentColor));
        narrow->setFocused(true);
        QCOMPARE(narrow->iconColour(), colorOf(ColorName::primary));
        // Another window takes over: grey, focus or not, standing out from the window's fill.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!column.isActiveWindow());
        const QColor fill = colorOf(ColorName::containerColor);
        QTRY_COMPARE(narrow->iconColour(), legibleOn(Tint { ColorName::secondary, 0.5 }, fill, MinimumMarkContrast));
        QCOMPARE(wide->iconColour(), narrow->iconColour());
        QVERIFY(contrastRatio(narrow->iconColour(), fill) >= MinimumMarkContrast);
        // On a selected row it stands out from the selection's fill instead.
        wide->setSelected(true);
        QVERIFY(contrastRatio(wide->iconColour(), column.palette().color(QPalette::Inactive, QPalette::Highlight))
            >= MinimumMarkContrast);
        // The symbol is drawn in that colour.
        const QImage drawn = narrow->iconView()->grab().toImage();
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, drawn.rect(), fill), narrow->iconColour(), 12));
    }

    void favoriteIconTakesNoSpaceWhenPlain_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("placedIntoShownRow");
        QTest::newRow("plain, row shown after") << false << false;
        QTest::newRow("favourite, row shown after") << true << false;
        QTest::newRow("plain then favourite, into a shown row") << false << true;
        QTest::newRow("favourite, into a shown row") << true << true;
    }
    // A star is only in its row: made before the row is shown or added to a shown row, it never
    // opens a window of its own; a plain item's row closes the gap.
    void favoriteIconTakesNoSpaceWhenPlain()
    {
        QFETCH(bool, made);
        QFETCH(bool, placedIntoShownRow);
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(QStringLiteral("Bank"));
        layout->addWidget(title);
        layout->addStretch(1);
        if (placedIntoShownRow) {
            row.show();
            QVERIFY(QTest::qWaitForWindowExposed(&row));
        }
        auto* star = new FavoriteIcon(made);
        if (placedIntoShownRow && !made) {
            star->setFavorited(true);
        }
        QVERIFY(!star->isVisible());
        layout->insertWidget(0, star);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(star->accessibleName(), QStringLiteral("Favorite"));
        const bool favourite = made || placedIntoShownRow;
        QTRY_COMPARE(title->x() > 0, favourite);
        QCOMPARE(star->isVisible(), favourite);
        if (!favourite) {
            star->setFavorited(true);
            QTRY_VERIFY(title->x() > 0);
        }
        star->setFavorited(false);
        QTRY_COMPARE(title->x(), 0);
    }

    void textViews()
    {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* headline = new Headline(QString());
        auto* sub = new SubHeadline(QStringLiteral("Scan the code"));
        auto* footnote = new Footnote(QStringLiteral("Small print"));
        layout->addWidget(headline);
        layout->addWidget(sub);
        layout->addWidget(footnote, 0, Qt::AlignLeft);
        screen.resize(400, 300);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // An empty headline still spans the width and keeps the gap below it.
        QCOMPARE(headline->width(), sub->width());
        QVERIFY(headline->height() >= 32);
        QCOMPARE(headline->font().weight(), QFont::Bold);
        QCOMPARE(sub->font().weight(), screen.font().weight());

        const qreal footnoteSize = footnote->font().pointSizeF();
        QFont large = screen.font();
        large.setPointSizeF(30);
        screen.setFont(large);
        QCOMPARE(footnote->font().pointSizeF(), footnoteSize);
        QVERIFY(footnote->styleSheet().contains(colorOf(ColorName::secondary).name()));
    }

    // A heading keeps the large gap under its text however it joins its column: made with its parent
    // (as most screens make it) or added without one.
    void headingsKeepTheirGapInATightColumn_data()
    {
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("madeWithParent");
        QTest::newRow("headline made with its parent") << false << true;
        QTest::newRow("sub-headline made with its parent") << true << true;
        QTest::newRow("headline added to its column") << false << false;
    }
    void headingsKeepTheirGapInATightColumn()
    {
        QFETCH(bool, sub);
        QFETCH(bool, madeWithParent);
        QWidget screen;
        auto* column = new QVBoxLayout(&screen);
        column->setSpacing(int(Spacing::standard));
        const QString title = QStringLiteral("Click the link we sent you to confirm your email address");
        QWidget* parent = madeWithParent ? &screen : nullptr;
        QLabel* heading = sub ? new SubHeadline(title, parent) : new Headline(title, parent);
        auto* below = new QLabel(QStringLiteral("Below"), &screen);
        column->addWidget(heading);
        column->addWidget(below);
        column->addStretch();
        // The room left over goes to the stretch: the heading is as tall as it asks to be.
        screen.resize(260, 400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY2(test::gapUnderText(*heading, *below) >= int(Spacing::large + Spacing::standard),
            qPrintable(QString::number(test::gapUnderText(*heading, *below))));
    }

    void chevronRowActsOncePerClick()
    {
        int runs = 0;
        ListRowWithChvronView row(QStringLiteral("Name"), QString(), [&] { ++runs; });
        row.resize(300, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        for (const char* part : { "rowTitle", "rowChevron" }) {
            auto* label = row.findChild<QLabel*>(QString::fromLatin1(part));
            QVERIFY(label->isVisible());
            QTest::mouseClick(&row, Qt::LeftButton, {}, label->geometry().center());
        }
        QCOMPARE(runs, 2);
    }
};

QTEST_MAIN(TestListsAndIcons)
#include "TestListsAndIcons.moc"
