#include <QSignalSpy>
#include <QTest>

#include <QAction>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

#include "base/QMLogger.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/Foundation/OSLogViewModel.h"
#include "core/LogViewer/ui/OSLogListView.h"
#include "core/LogViewer/ui/OSLogView.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;

class TestOSLogView : public QObject {
    Q_OBJECT

private:
    OSLogView* makeView(const LogStore& store)
    {
        OSLogViewModel::Options options;
        options.store = &store;
        options.exportDirectory = m_dir->filePath(QStringLiteral("logs"));
        options.refreshInterval = std::chrono::hours(1);
        return new OSLogView(new OSLogViewModel(options));
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void showsProgressThenEntriesAndStopsWhenHidden()
    {
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("opened"));
        store.append(LogLevel::Info, QStringLiteral("org.example.other"), QStringLiteral("x"), QStringLiteral("noise"));
        store.append(LogLevel::Fault, QStringLiteral("org.example.other"), QStringLiteral("x"), QStringLiteral("bad"));
        std::unique_ptr<OSLogView> view(makeView(store));
        auto* progress = view->findChild<ActivityIndicator*>(QStringLiteral("progressIndicator"));
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        auto* share = view->findChild<QAction*>(QStringLiteral("shareAction"));
        QVERIFY(progress && list && share);
        QCOMPARE(view->windowTitle(), QStringLiteral("Logs"));

        view->show();
        QVERIFY(progress->isVisible() && progress->isAnimating());
        QVERIFY(!share->isVisible());

        QTRY_VERIFY(list->isVisible());
        QVERIFY(!progress->isVisible());
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("opened"));
        QVERIFY(list->model()->index(1, 0).data(Qt::UserRole + 1).toString().startsWith(u"x "));
        QVERIFY(share->isVisible());
        QVERIFY(view->viewModel()->isRefreshScheduled());

        view->hide();
        QVERIFY(!view->viewModel()->isRefreshScheduled());
    }

    // Error and fault rows carry their own fixed shade in each scheme; every other level has none.
    void colorsRowsByLevelAndScheme_data()
    {
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("error") << LogLevel::Error << QColor::fromRgbF(1.0f, 0.97f, 0.9f)
                               << QColor::fromRgbF(0.3f, 0.26f, 0.17f);
        QTest::newRow("fault") << LogLevel::Fault << QColor::fromRgbF(0.98f, 0.9f, 0.9f)
                               << QColor::fromRgbF(0.26f, 0.15f, 0.17f);
        QTest::newRow("info") << LogLevel::Info << QColor() << QColor();
        QTest::newRow("debug") << LogLevel::Debug << QColor() << QColor();
    }

    void colorsRowsByLevelAndScheme()
    {
        QFETCH(LogLevel, level);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        LogStore store;
        store.append(level, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("entry"));
        std::unique_ptr<OSLogView> view(makeView(store));
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        view->show();
        QTRY_COMPARE(list->model()->rowCount(), 1);

        const auto background = [list] { return list->model()->index(0, 0).data(Qt::BackgroundRole); };
        const auto expect = [&background](const QColor& colour) {
            if (colour.isValid()) {
                QCOMPARE(background().value<QBrush>().color(), colour);
            } else {
                QVERIFY(!background().isValid());
            }
        };
        expect(light);
        QPalette darkPalette = view->palette();
        darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
        view->setPalette(darkPalette);
        expect(dark);
    }

    // On the windows' dark palette, the quiet category-and-date line reads on every row colour, the
    // error rows' fixed shade included, in an active and in an inactive window, and on the row the
    // focused list marks as its current one.
    void quietLineReadsOnEveryRow_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("current");
        for (const bool active : { true, false }) {
            const char* window = active ? "active" : "inactive";
            QTest::addRow("info, %s", window) << int(LogLevel::Info) << active << false;
            QTest::addRow("error, %s", window) << int(LogLevel::Error) << active << false;
            QTest::addRow("fault, %s", window) << int(LogLevel::Fault) << active << false;
        }
        QTest::addRow("info, current") << int(LogLevel::Info) << true << true;
        QTest::addRow("error, current") << int(LogLevel::Error) << true << true;
        QTest::addRow("fault, current") << int(LogLevel::Fault) << true << true;
    }
    void quietLineReadsOnEveryRow()
    {
        QFETCH(int, level);
        QFETCH(bool, active);
        QFETCH(bool, current);
        LogStore store;
        store.append(LogLevel(level), QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("A message"));
        std::unique_ptr<OSLogView> view(makeView(store));
        view->setPalette(darkPalette());
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        view->resize(400, 200);
        view->show();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // Another window takes the focus to leave the viewer inactive.
        QWidget other;
        QWidget* focused = active ? static_cast<QWidget*>(view.get()) : &other;
        focused->show();
        focused->activateWindow();
        QTRY_VERIFY(focused->isActiveWindow());
        // A focused list marks its current row, as a key press there makes it; otherwise the row's own
        // colour is what is measured.
        const QModelIndex row = list->model()->index(0, 0);
        if (current) {
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_Down);
            QTRY_COMPARE(list->currentIndex(), row);
        } else {
            list->clearFocus();
        }
        QTRY_VERIFY(view->findChild<QAction*>(QStringLiteral("shareAction"))->isVisible());

        const QVariant fill = row.data(Qt::BackgroundRole);
        const QRect rect = list->visualRect(row);
        // The lower half of the row holds only the quiet line; its text is measured against what is
        // drawn around it.
        const QRect quiet(list->viewport()->mapTo(view.get(), QPoint(rect.left(), rect.center().y() + 2)),
            QSize(rect.width(), rect.bottom() - rect.center().y() - 2));
        const QImage drawn = view->grab().toImage();
        const QColor behind = current ? test::commonColour(drawn, quiet.adjusted(2, 0, -2, -2))
            : fill.isValid()          ? fill.value<QBrush>().color()
                                      : list->palette().color(QPalette::Base);
        QVERIFY(test::nearColour(test::commonColour(drawn, quiet), behind));
        const double contrast = test::drawnContrast(drawn, quiet.adjusted(2, 0, -2, -2), behind);
        QVERIFY2(contrast >= MinimumTextContrast, qPrintable(QString::number(contrast)));
    }

    // The toolbar's Share shows the share picture in the toolbar's text colour, also after the window
    // took the product's dark palette.
    void shareShowsItsPicture()
    {
        LogStore store;
        std::unique_ptr<OSLogView> view(makeView(store));
        view->setPalette(darkPalette());
        view->show();
        auto* share = view->findChild<QAction*>(QStringLiteral("shareAction"));
        QTRY_VERIFY(share->isVisible());
        auto* toolbar = view->findChild<QToolBar*>(QStringLiteral("logToolbar"));
        QWidget* button = toolbar->widgetForAction(share);
        // Laid out at its full height, once the toolbar has made room for it.
        QTRY_VERIFY(button->isVisible() && button->height() >= toolbar->iconSize().height());
        const QImage drawn = button->grab().toImage();
        const QColor behind = test::commonColour(drawn, drawn.rect());
        const QColor picture = test::drawnTextColour(drawn, drawn.rect(), behind);
        QVERIFY2(test::nearColour(picture, darkPalette().color(QPalette::ButtonText), 24), qPrintable(picture.name()));
    }

    // A row shows its whole message and its category and date, wrapped onto further lines in a list
    // too narrow for them, never cut short; a row that fits stays two lines high.
    void showsEachRowWhole()
    {
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("opened"));
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Networking"),
            QStringLiteral("Decoded 21 vault objects from the download of the account's vault in one pass"));
        std::unique_ptr<OSLogView> view(makeView(store));
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        view->resize(220, 400);
        view->show();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        const int shortRow = list->visualRect(list->model()->index(0, 0)).height();
        const QRect longRow = list->visualRect(list->model()->index(1, 0));
        QVERIFY2(
            longRow.height() > shortRow, qPrintable(QStringLiteral("%1 vs %2").arg(longRow.height()).arg(shortRow)));
        QVERIFY(longRow.width() <= list->viewport()->width());

        // Given the room, it goes back to fewer lines.
        view->resize(1400, 400);
        QTRY_VERIFY(list->visualRect(list->model()->index(1, 0)).height() < longRow.height());
    }

    void sharesTheExportFile()
    {
        LogStore store;
        std::unique_ptr<OSLogView> view(makeView(store));
        QSignalSpy shared(view->listView(), &OSLogListView::shareRequested);
        view->show();
        QTRY_VERIFY(!view->viewModel()->logFile().isEmpty());

        view->findChild<QAction*>(QStringLiteral("shareAction"))->trigger();
        QCOMPARE(shared.count(), 1);
        QCOMPARE(shared[0][0].toString(), view->viewModel()->logFile());
        QVERIFY(shared[0][1].toString().startsWith(u"Quillmar Logs - version "));
        QCOMPARE(shared[0][2].toString(), QStringLiteral("Quillmar Logs"));
    }
};

QTEST_MAIN(TestOSLogView)
#include "TestOSLogView.moc"
