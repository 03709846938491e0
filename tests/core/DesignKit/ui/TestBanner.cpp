#include <QTest>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "base/Error.h"
#include "base/LogStore.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/DesignKit/ColorName.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

class TitledError : public Error {
public:
    using Error::Error;
    QString errorTitle() const override { return QStringLiteral("Server Error"); }
};

class RecordingOpener : public WindowOpener {
public:
    void openWindow(const QString& identifier) override { opened.append(identifier); }
    QStringList opened;
};

// One window with its banner host, and what the host posted, with the manual clock's time.
struct Window {
    explicit Window(test::ManualClock& clock, WindowOpener* opener = nullptr)
    {
        widget.resize(800, 500);
        host = new BannerHost(&widget, NotificationCenter::defaultCenter(), clock, opener, 430);
        widget.show();
    }
    QWidget widget;
    BannerHost* host;

    QLabel* label(const char* name) const { return host->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return host->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QWidget* card() const { return host->findChild<QWidget*>(QStringLiteral("bannerCard")); }
};

} // namespace

class TestBanner : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    QStringList m_posts;
    std::vector<ObservationToken> m_observations;

    void recordPosts()
    {
        m_posts.clear();
        m_observations.clear();
        for (const QStringView name : { BannerKeys::BannerViewShown, BannerKeys::BannerViewHidden }) {
            m_observations.push_back(
                NotificationCenter::defaultCenter().observe(name.toString(), this, [this](const Notification& note) {
                    m_posts.append(QStringLiteral("%1@%2").arg(note.name).arg(m_clock.now().toSecsSinceEpoch() % 100));
                }));
        }
    }
    // Lets queued deliveries arrive: the requests, what the hosts queue on taking them, and the hosts'
    // own posts. One settling covers two hops, so two cover the longest chain here.
    [[nodiscard]] static bool settle()
    {
        return test::settled(NotificationCenter::defaultCenter()) && test::settled(NotificationCenter::defaultCenter());
    }

private Q_SLOTS:
    void init()
    {
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
        LogStore::shared().clear();
        recordPosts();
    }

    void requests_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("showDetail");
        QTest::addColumn<bool>("action");
        QTest::newRow("error with its own title")
            << 0 << "Server Error"
            << "The vault is busy" << int(BannerKind::error) << qint64(5000) << true << false;
        QTest::newRow("plain error") << 1 << "Error:"
                                     << "disk full" << int(BannerKind::error) << qint64(5000) << true << false;
        QTest::newRow("caller's title wins")
            << 2 << "Sign-in failed"
            << "The vault is busy" << int(BannerKind::error) << qint64(5000) << true << false;
        QTest::newRow("warning default") << 3 << "Careful"
                                         << "Key far away" << int(BannerKind::warning) << qint64(5000) << false
                                         << false;
        QTest::newRow("info 30 s with button")
            << 4 << ""
            << "Approve on your phone" << int(BannerKind::info) << qint64(30000) << false << true;
        QTest::newRow("info button title without callback")
            << 5 << "Info"
            << "x" << int(BannerKind::info) << qint64(3000) << false << false;
        QTest::newRow("success") << 6 << ""
                                 << "Password copied" << int(BannerKind::success) << qint64(3000) << false << false;
    }
    void requests()
    {
        QFETCH(int, request);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(int, kind);
        QFETCH(qint64, durationMs);
        QFETCH(bool, showDetail);
        QFETCH(bool, action);
        Window window(m_clock);
        switch (request) {
        case 0:
            BannerView::showError(TitledError(QStringLiteral("The vault is busy")));
            break;
        case 1:
            BannerView::showError(std::runtime_error("disk full"));
            break;
        case 2:
            BannerView::showError(QStringLiteral("Sign-in failed"), TitledError(QStringLiteral("The vault is busy")));
            break;
        case 3:
            BannerView::showWarning(QStringLiteral("Careful"), QStringLiteral("Key far away"));
            break;
        case 4:
            BannerView::showInfo({}, QStringLiteral("Approve on your phone"), 30.0, QStringLiteral("Cancel"), [] {});
            break;
        case 5:
            BannerView::showInfo(QStringLiteral("Info"), QStringLiteral("x"), std::nullopt, QStringLiteral("Go"));
            break;
        case 6:
            BannerView::showSuccess({}, QStringLiteral("Password copied"));
            break;
        }
        QVERIFY(settle());
        QVERIFY(window.host->isShowingBanner());
        QCOMPARE(int(window.host->data().kind), kind);
        QCOMPARE(window.label("bannerTitle")->isVisible(), !title.isEmpty());
        QCOMPARE(window.label("bannerTitle")->text(), title);
        QVERIFY(window.label("bannerDetail")->isVisible());
        QCOMPARE(window.label("bannerDetail")->text(), detail);
        QCOMPARE(window.button("bannerShowDetail")->isVisible(), showDetail);
        QCOMPARE(window.button("bannerAction")->isVisible(), action);
        QVERIFY(window.card()->width() <= 430);
        // The close mark is subdued next to the white text, yet stands out on the card.
        const QImage card = window.card()->grab().toImage();
        const QColor fill = test::commonColour(card, card.rect());
        const QImage mark = window.label("bannerCloseMark")->pixmap().toImage();
        const double markContrast = test::drawnContrast(mark, mark.rect(), fill);
        QVERIFY2(markContrast >= 3.0, qPrintable(QString::number(markContrast)));
        QVERIFY(markContrast < contrastRatio(Qt::white, fill));

        m_clock.advance(std::chrono::milliseconds(durationMs - 1));
        QVERIFY(window.host->isShowingBanner());
        m_clock.advance(1ms);
        QVERIFY(!window.host->isShowingBanner());
    }

    void errorsAndWarningsAreLogged()
    {
        BannerView::showError(TitledError(QStringLiteral("The vault is busy")));
        BannerView::showWarning(QStringLiteral("Careful"), QStringLiteral("Key far away"));
        BannerView::showInfo(QStringLiteral("Quiet"), QStringLiteral("not logged"));
        BannerView::showSuccess(QStringLiteral("Quiet"), QStringLiteral("not logged"));
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            (QStringList { QStringLiteral("Banner(error): <private> <private> The vault is busy"),
                QStringLiteral("Banner(warning): <private> <private>") }));
        QVERIFY(settle());
    }

    // A second banner 1 s after a 3 s banner replaces the card at once and leaves 2 s later.
    void replacementKeepsTheFirstDeadline()
    {
        Window window(m_clock);
        BannerView::showInfo(QStringLiteral("First"), QStringLiteral("one"));
        QVERIFY(settle());
        m_clock.advance(1s);
        BannerView::showError(std::runtime_error("two"));
        QVERIFY(settle());
        QCOMPARE(window.label("bannerDetail")->text(), QStringLiteral("two"));
        QCOMPARE(window.host->data().kind, BannerKind::error);
        m_clock.advance(2s);
        QVERIFY(!window.host->isShowingBanner());
        QVERIFY(settle());
        QCOMPARE(m_posts, (QStringList { QStringLiteral("bannerViewShown@0"), QStringLiteral("bannerViewHidden@3") }));
        m_clock.advance(10s);
        QVERIFY(settle());
    }

    // Tapped away after 1 s; a second 3 s banner 1 s later leaves at the first deadline; three hides.
    void tapThenSecondBannerLeavesAtFirstDeadline()
    {
        Window window(m_clock);
        BannerView::showInfo(QStringLiteral("First"), QStringLiteral("one"));
        QVERIFY(settle());
        m_clock.advance(1s);
        QTest::mouseClick(window.card(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!window.host->isShowingBanner());
        QVERIFY(settle());
        m_clock.advance(1s);
        BannerView::showInfo(QStringLiteral("Second"), QStringLiteral("two"));
        QVERIFY(settle());
        QVERIFY(window.host->isShowingBanner());
        m_clock.advance(1s);
        QVERIFY(!window.host->isShowingBanner());
        QVERIFY(settle());
        m_clock.advance(2s);
        QVERIFY(settle());
        m_clock.advance(5s);
        QVERIFY(settle());
        QCOMPARE(m_posts,
            (QStringList { QStringLiteral("bannerViewShown@0"), QStringLiteral("bannerViewHidden@1"),
                QStringLiteral("bannerViewShown@2"), QStringLiteral("bannerViewHidden@3"),
                QStringLiteral("bannerViewHidden@5") }));
    }

    void zeroDurationHidesOnTheNextTurn()
    {
        Window window(m_clock);
        BannerView::showWarning(QStringLiteral("Now"), QStringLiteral("gone"), 0.0);
        QVERIFY(settle());
        m_clock.advance(0ms);
        QVERIFY(!window.host->isShowingBanner());
    }

    void actionButtonHidesFirstThenCallsOnce()
    {
        Window window(m_clock);
        int calls = 0;
        bool shownDuringCallback = true;
        BannerView::showInfo(QStringLiteral("Waiting"), QStringLiteral("phone"), 30.0, QStringLiteral("Cancel"), [&] {
            ++calls;
            shownDuringCallback = window.host->isShowingBanner();
        });
        QVERIFY(settle());
        QTest::mouseClick(window.button("bannerAction"), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QVERIFY(!shownDuringCallback);
        m_clock.advance(30s);
        QCOMPARE(calls, 1);
    }

    void showDetailOpensTheLog()
    {
        RecordingOpener opener;
        Window window(m_clock, &opener);
        BannerView::showError(std::runtime_error("broken"));
        QVERIFY(settle());
        QTest::mouseClick(window.button("bannerShowDetail"), Qt::LeftButton);
        QVERIFY(!window.host->isShowingBanner());
        QCOMPARE(opener.opened, QStringList { QStringLiteral("log") });

        // Without an opener the button only hides.
        Window bare(m_clock);
        BannerView::showError(std::runtime_error("broken"));
        QVERIFY(settle());
        QTest::mouseClick(bare.button("bannerShowDetail"), Qt::LeftButton);
        QVERIFY(!bare.host->isShowingBanner());
        m_clock.advance(10s);
    }

    // A request shows once, on the frontmost host: the open sheet rather than its window, then the
    // window again once the sheet has closed; a card still up on the window leaves for the sheet's.
    void onlyTheFrontmostHostShowsARequest()
    {
        Window main(m_clock);
        BannerView::showInfo(QStringLiteral("Before"), QStringLiteral("the sheet"), 30.0);
        QVERIFY(settle());
        QVERIFY(main.host->isShowingBanner());
        auto* sheet = new SheetHost(&main.widget, new QLabel(QStringLiteral("form")), QSize(300, 200),
            NotificationCenter::defaultCenter(), m_clock);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<SheetHost> alive(sheet);
        sheet->show();
        recordPosts();
        QThread* worker = QThread::create([] { BannerView::showError(std::runtime_error("on the sheet")); });
        worker->start();
        worker->wait();
        delete worker;
        QVERIFY(settle());
        QVERIFY(sheet->bannerHost()->isShowingBanner());
        QCOMPARE(sheet->bannerHost()->data().detail, QStringLiteral("on the sheet"));
        QVERIFY(!main.host->isShowingBanner());
        QCOMPARE(m_posts.count(QStringLiteral("bannerViewShown@0")), 1);

        sheet->close();
        QTRY_VERIFY(!alive);
        BannerView::showError(std::runtime_error("on the window"));
        QVERIFY(settle());
        QVERIFY(main.host->isShowingBanner());
        QCOMPARE(main.host->data().detail, QStringLiteral("on the window"));

        // `hideBanner` withdraws the card wherever it is.
        BannerView::hideBanner();
        QVERIFY(settle());
        QVERIFY(!main.host->isShowingBanner());
        m_clock.advance(30s);
    }

    // Of two windows, the one the user works in shows the request.
    void theActiveWindowShowsARequest()
    {
        Window first(m_clock);
        Window second(m_clock);
        for (Window* active : { &first, &second, &first }) {
            QApplication::setActiveWindow(&active->widget);
            QTRY_COMPARE(QApplication::activeWindow(), &active->widget);
            BannerView::showWarning(QStringLiteral("Here"), QStringLiteral("only"));
            QVERIFY(settle());
            QVERIFY(active->host->isShowingBanner());
            QVERIFY(!(active == &first ? second : first).host->isShowingBanner());
        }
        m_clock.advance(10s);
    }

    void unreadableRequestIsIgnored()
    {
        Window window(m_clock);
        NotificationCenter::defaultCenter().post(BannerKeys::ShowBanner.toString());
        NotificationCenter::defaultCenter().post(BannerKeys::ShowBanner.toString(), nullptr,
            { { BannerKeys::DataKey.toString(), QStringLiteral("not a banner") } });
        QVERIFY(settle());
        QVERIFY(!window.host->isShowingBanner());
    }

    // A card lies over the content, in a window and in a sheet: nothing under it moves (the next
    // click lands where the user aimed), and the card is what a click at its place reaches.
    void theCardLiesOverTheContent_data()
    {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("window") << false;
        QTest::newRow("sheet") << true;
    }
    void theCardLiesOverTheContent()
    {
        QFETCH(bool, inSheet);
        QWidget window;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* row = new QPushButton(QStringLiteral("example.com"));
        layout->addWidget(row);
        layout->addStretch();
        BannerHost* host = nullptr;
        QWidget* shown = &window;
        std::unique_ptr<SheetHost> sheet;
        window.resize(800, 500);
        if (inSheet) {
            window.show();
            sheet = std::make_unique<SheetHost>(
                &window, content, QSize(500, 400), NotificationCenter::defaultCenter(), m_clock);
            host = sheet->bannerHost();
            shown = sheet.get();
        } else {
            auto* windowLayout = new QVBoxLayout(&window);
            windowLayout->addWidget(content);
            host = new BannerHost(&window, NotificationCenter::defaultCenter(), m_clock, nullptr, 430);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QPoint rowAtRest = row->mapTo(shown, QPoint(0, 0));
        const QSize sizeAtRest = shown->size();

        BannerView::showSuccess(QString(), QStringLiteral("Username copied."));
        QVERIFY(settle());
        QWidget* card = host->findChild<QWidget*>(QStringLiteral("bannerCard"));
        QTRY_COMPARE(card->y(), 16);
        QCoreApplication::processEvents();
        QVERIFY(card->isVisible());
        const QPoint cardCentre = card->mapTo(shown, card->rect().center());
        QWidget* atCard = shown->childAt(cardCentre);
        QVERIFY(atCard == card || card->isAncestorOf(atCard));
        QCOMPARE(row->mapTo(shown, QPoint(0, 0)), rowAtRest);
        QCOMPARE(shown->size(), sizeAtRest);

        m_clock.advance(3s);
        QTRY_VERIFY(!card->isVisible());
        QCOMPARE(row->mapTo(shown, QPoint(0, 0)), rowAtRest);
    }

    void hostFollowsItsWindow()
    {
        Window window(m_clock);
        BannerView::showInfo(QStringLiteral("Wide"), QStringLiteral("window"));
        QVERIFY(settle());
        QCOMPARE(window.card()->width(), 430);
        QVERIFY(qAbs(window.host->geometry().center().x() - window.widget.width() / 2) <= 1);
        window.widget.resize(300, 400);
        QCOMPARE(window.card()->width(), 300 - 32);
        auto* late = new QWidget(&window.widget);
        late->show();
        QCoreApplication::processEvents();
        QCOMPARE(window.widget.children().last(), window.host);
        m_clock.advance(5s);
    }
};

QTEST_MAIN(TestBanner)
#include "TestBanner.moc"
