#include <QSignalSpy>
#include <QTest>

#include <QAction>
#include <QListView>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/QMLogger.h"
#include "core/Foundation/OSLogViewModel.h"
#include "core/Foundation/ui/OSLogListView.h"
#include "core/Foundation/ui/OSLogView.h"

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
        auto* progress = view->findChild<QProgressBar*>(QStringLiteral("progressIndicator"));
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        auto* share = view->findChild<QAction*>(QStringLiteral("shareAction"));
        QVERIFY(progress && list && share);
        QCOMPARE(view->windowTitle(), QStringLiteral("Logs"));

        view->show();
        QVERIFY(progress->isVisible());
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

    void colorsErrorRowsByScheme()
    {
        LogStore store;
        store.append(LogLevel::Error, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("failed"));
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("fine"));
        std::unique_ptr<OSLogView> view(makeView(store));
        auto* list = view->findChild<QListView*>(QStringLiteral("logEntries"));
        view->show();
        QTRY_COMPARE(list->model()->rowCount(), 2);

        const auto background = [list](int row) { return list->model()->index(row, 0).data(Qt::BackgroundRole); };
        QCOMPARE(background(0).value<QBrush>().color(), QColor::fromRgbF(1.0f, 0.97f, 0.9f));
        QVERIFY(!background(1).isValid());

        QPalette dark = view->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        view->setPalette(dark);
        QCOMPARE(background(0).value<QBrush>().color(), QColor::fromRgbF(0.3f, 0.26f, 0.17f));
        QVERIFY(!background(1).isValid());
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
