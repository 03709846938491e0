#include <algorithm>

#include <QApplication>
#include <QJsonArray>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;

namespace {

const UserId FocusAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject focusLogin(const QString& site)
{
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", QString(u"https://"_qs + site) } } } } };
}

QString describe(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
            button ? button->text() : widget->accessibleName());
}

} // namespace

// Where the keyboard is, as a keyboard user sees it: in the main window and its Add sheet, every Tab
// stop changes the drawn picture with a ring that reads against what it is drawn on (the password
// list's rows show the focus as their selection instead), and the sheet's stops follow its layout.
class TestKeyboardFocusShown : public QObject {
    Q_OBJECT

    std::unique_ptr<test::VaultSplitWindow> m_shown;

    MainSplitView* view() const { return static_cast<MainSplitView*>(m_shown->window->centralWidget()); }

    // Presses Tab from `start` until the focus is back there or leaves `window` (at most 60 presses);
    // for each stop, whether the drawn window changed with it and how the ring reads, if one shows.
    struct Stop {
        QWidget* widget;
        bool changedPicture;
        double ringContrast;
    };
    static QList<Stop> tabRound(QWidget* window, QWidget* start)
    {
        start->setFocus(Qt::TabFocusReason);
        QList<Stop> stops;
        for (int i = 0; i < 60; ++i) {
            QWidget* before = QApplication::focusWidget();
            const QImage drawnBefore = window->grab().toImage();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || !window->isAncestorOf(now)) {
                break;
            }
            // A picture with the focus where it is, against the same window with no focus at all.
            const QImage drawn = window->grab().toImage();
            // The ring's best side (a side may lie under a scrolled view's edge) against what was drawn
            // there before it came.
            double ring = 0;
            if (FocusRing::ringedWidget() == now) {
                const QRect around = QRect(now->mapTo(window, QPoint(0, 0)), now->size()).adjusted(-3, -3, 3, 3);
                for (const QRect& band : { QRect(around.left(), around.top(), around.width(), 2),
                         QRect(around.left(), around.bottom() - 1, around.width(), 2),
                         QRect(around.left(), around.top(), 2, around.height()),
                         QRect(around.right() - 1, around.top(), 2, around.height()) }) {
                    ring = std::max(ring, test::drawnContrast(drawn, band, test::commonColour(drawnBefore, band)));
                }
            }
            stops.append({ now, drawn != drawnBefore, ring });
        }
        return stops;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the program starts: the dark palette and the ring.
        QApplication::setPalette(darkPalette());
        FocusRing::install(*qApp);
    }
    void init() { m_shown = std::make_unique<test::VaultSplitWindow>(FocusAnn); }
    void cleanup() { m_shown.reset(); }

    void everyStopOfTheMainWindowShows()
    {
        const VaultObjectId shown = m_shown->vault->vault().addItem(FocusAnn, focusLogin(u"bank.example.com"_qs));
        m_shown->vault->vault().addItem(FocusAnn, focusLogin(u"mail.example.com"_qs));
        m_shown->open(QRect(0, 0, 1200, 800));
        QVERIFY(QTest::qWaitForWindowActive(m_shown->window.get()));
        view()->model()->setSelectedObjectId(shown);
        QWidget* list = static_cast<PasswordListColumn*>(view()->listContent())->listView()->itemView();
        QTRY_VERIFY(list->isVisible());

        const QList<Stop> stops = tabRound(m_shown->window.get(), view()->toolbar()->searchField());
        QVERIFY2(stops.size() > 5, "Tab went nowhere");
        bool sawList = false;
        for (const Stop& stop : stops) {
            if (stop.widget == list) {
                // Its rows show the focus as their selection; the list draws no ring around itself.
                sawList = true;
                QVERIFY(FocusRing::ringedWidget() != list);
                continue;
            }
            QVERIFY2(stop.changedPicture, qPrintable(describe(stop.widget)));
            QVERIFY2(stop.ringContrast >= 3.0,
                qPrintable(describe(stop.widget) + u": "_qs + QString::number(stop.ringContrast)));
        }
        QVERIFY(sawList);
    }

    void theAddSheetShowsEachStopInTheOrderItIsLaidOut()
    {
        m_shown->vault->vault().addItem(FocusAnn, focusLogin(u"bank.example.com"_qs));
        m_shown->open(QRect(0, 0, 1200, 800));
        QVERIFY(QTest::qWaitForWindowActive(m_shown->window.get()));
        QWidget* add = view()->toolbar()->passwordToolbar()->widgetForAction(view()->toolbar()->addAction());
        QVERIFY(add && add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        SheetHost* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = view()->addPasswordSheet()) && sheet->isVisible(); }));
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QVERIFY(qobject_cast<AddPasswordView*>(sheet->content()));
        // It opens in its first field, the title, not on "Cancel" above it.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QWidget* first = QApplication::focusWidget();
        // Where each control is laid out, taken while the form is still at its top.
        QHash<QWidget*, QRect> laidOut;
        for (QWidget* widget : sheet->findChildren<QWidget*>()) {
            laidOut.insert(widget, QRect(widget->mapTo(sheet, QPoint(0, 0)), widget->size()));
        }

        const QList<Stop> stops = tabRound(sheet, first);
        QVERIFY2(stops.size() > 4, "Tab went nowhere");
        QStringList seen;
        for (const Stop& stop : stops) {
            seen.append(describe(stop.widget));
            QVERIFY2(stop.changedPicture, qPrintable(describe(stop.widget)));
            QVERIFY2(stop.ringContrast >= 3.0,
                qPrintable(describe(stop.widget) + u": "_qs + QString::number(stop.ringContrast)));
        }
        // Every field of the form is a stop, one laid out late included.
        for (const QString& field : { u"username"_qs, u"password"_qs, u"website"_qs, u"note"_qs }) {
            QVERIFY2(std::any_of(stops.cbegin(), stops.cend(),
                         [&field](const Stop& stop) { return stop.widget->accessibleName() == field; }),
                qPrintable(field + u": "_qs + seen.join(u" → "_qs)));
        }
        // The order: top to bottom, and left to right along a line; after the last control it starts
        // again at the top ("Cancel" and "Save" in the header), then on down to the first field.
        QList<QRect> places;
        for (const Stop& stop : stops) {
            places.append(laidOut.value(stop.widget));
        }
        qsizetype wrap = -1;
        for (qsizetype i = 1; i < places.size(); ++i) {
            const QRect& previous = places.at(i - 1);
            const QRect& next = places.at(i);
            const bool below = next.top() >= previous.center().y();
            const bool beside = next.top() < previous.center().y() && next.left() > previous.left();
            if (!below && !beside) {
                QVERIFY2(wrap < 0, qPrintable(seen.join(u" → "_qs)));
                wrap = i;
            }
        }
        QVERIFY2(wrap > 0, qPrintable(seen.join(u" → "_qs)));
        QVERIFY(places.at(wrap).top() < places.constFirst().top());
    }
};

QTEST_MAIN(TestKeyboardFocusShown)
#include "TestKeyboardFocusShown.moc"
