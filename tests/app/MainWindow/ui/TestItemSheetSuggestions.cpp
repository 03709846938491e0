#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include "app/MainWindow/ui/EditPasswordView.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "core/Account/User.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"
#include "core/Vault/VaultObject.h"
#include "tests/support/AsyncTest.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId SheetAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject loginOf(const QString& username)
{
    return QJsonObject { { "type", "credBase" }, { "title", username }, { "username", username },
        { "password", "pw" } };
}

} // namespace

// The username suggestions of the item sheets as the main window shows them: the Add sheet from the
// toolbar and the edit sheet of the item's pane, each in its dialog over the real window.
class TestItemSheetSuggestions : public QObject {
    Q_OBJECT

    std::unique_ptr<test::VaultSplitWindow> m_shown;

    PasswordFormServices forms() const { return PasswordFormServices { m_shown->vault->cache(), {}, {}, {} }; }

    MainSplitView* view() const { return static_cast<MainSplitView*>(m_shown->window->centralWidget()); }

    // The main window over Ann's vault of `usernames`, the first item shown in its pane.
    void openWindow(const QStringList& usernames)
    {
        QList<VaultObjectId> ids;
        for (const QString& username : usernames) {
            ids.append(m_shown->vault->vault().addItem(SheetAnn, loginOf(username)));
        }
        m_shown->open(QRect(100, 80, 1100, 700), forms());
        QVERIFY(QTest::qWaitForWindowExposed(m_shown->window.get()));
        view()->model()->setSelectedObjectId(ids.first());
    }

    // Opens the sheet the toolbar's `command` opens and answers its form, once it is shown and active.
    PasswordEditingComponentView* openSheet(const QString& command)
    {
        MainToolbar* toolbar = view()->toolbar();
        QAction* action = command == u"add" ? toolbar->addAction() : toolbar->editAction();
        QWidget* button = toolbar->passwordToolbar()->widgetForAction(action);
        if (!button || !button->isEnabled()) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        SheetHost* sheet = nullptr;
        const auto opened = [&] {
            if (command == u"add") {
                sheet = view()->addPasswordSheet();
            } else if (auto* pane = qobject_cast<ItemDetailPane*>(view()->detailContent())) {
                sheet = pane->sheet();
            }
            return sheet && sheet->isVisible();
        };
        if (!QTest::qWaitFor(opened) || !QTest::qWaitForWindowActive(sheet)) {
            return nullptr;
        }
        if (auto* add = qobject_cast<AddPasswordView*>(sheet->content())) {
            return add->form();
        }
        auto* edit = qobject_cast<EditPasswordView*>(sheet->content());
        return edit ? edit->form() : nullptr;
    }

private Q_SLOTS:
    void init() { m_shown = std::make_unique<test::VaultSplitWindow>(SheetAnn); }
    void cleanup() { m_shown.reset(); }

    // Whatever the number of matches, each suggestion in the strip's view is seen whole in the sheet
    // (not under the scroll bar, not cut by the form), and a click on it takes it.
    void aShownSuggestionIsSeenWholeAndTaken_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("matches");
        for (const QString& sheet : { u"add"_qs, u"edit"_qs }) {
            QTest::newRow(qPrintable(sheet + u": two matches"_qs)) << sheet << u"ann"_qs << 2;
            QTest::newRow(qPrintable(sheet + u": more than fit"_qs)) << sheet << u"a"_qs << 42;
        }
    }
    void aShownSuggestionIsSeenWholeAndTaken()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, typed);
        QFETCH(int, matches);
        QStringList usernames { u"ann.lee@example.com"_qs, u"joanne"_qs };
        for (int i = 0; usernames.size() < 42; ++i) {
            usernames.append(u"adam.number%1@example.com"_qs.arg(i));
        }
        openWindow(usernames);
        PasswordEditingComponentView* form = openSheet(sheet);
        QVERIFY(form);
        // The sheet opens on the title; Return moves on to the username.
        QTRY_VERIFY(form->titleField()->hasFocus());
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QLineEdit* field = form->usernameView()->valueField();
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, typed);
        UsernameSuggestionStrip* strip = form->suggestionStrip();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->count(), matches);

        const QModelIndex first = strip->model()->index(0, 0);
        QRect button;
        QTRY_VERIFY((button = strip->visualRect(first)).isValid());
        QVERIFY2(strip->viewport()->rect().contains(button),
            qPrintable(
                u"button %1 px high in a view %2 px high"_qs.arg(button.height()).arg(strip->viewport()->height())));
        // Not hidden by the form's own scrolling or by the sheet's edges either.
        QCOMPARE(strip->viewport()->visibleRegion().intersected(button), QRegion(button));
        const QString suggestion = strip->suggestion(0);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(field->text(), suggestion);
        QTRY_VERIFY(form->passwordView()->valueField()->hasFocus());
        QTRY_VERIFY(strip->isHidden());
    }

    // The strip shows no scroll bar: an ordinary turn of the wheel over it scrolls it sideways. Tab from
    // the username walks its suggestions, each scrolled into sight as it takes the focus, and Return
    // takes the one the keyboard is on.
    void theStripScrollsByWheelAndWalksByTab()
    {
        QStringList usernames;
        for (int i = 0; i < 42; ++i) {
            usernames.append(u"adam.number%1@example.com"_qs.arg(i));
        }
        openWindow(usernames);
        PasswordEditingComponentView* form = openSheet(u"add"_qs);
        QVERIFY(form);
        QTRY_VERIFY(form->titleField()->hasFocus());
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QLineEdit* field = form->usernameView()->valueField();
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, u"adam"_qs);
        UsernameSuggestionStrip* strip = form->suggestionStrip();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->count(), 42);
        QVERIFY(!strip->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);

        // One notch down, as a plain mouse wheel turns, over the strip.
        const QPoint over = strip->viewport()->rect().center();
        QWheelEvent notch(over, strip->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &notch);
        QVERIFY(strip->horizontalScrollBar()->value() > 0);

        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(strip->hasFocus());
        QCOMPARE(strip->currentIndex().row(), 0);
        // A suggestion's button seen whole: its item less the room after the button.
        const auto inSight = [strip](int row) {
            const QRect item = strip->visualRect(strip->model()->index(row, 0));
            return strip->viewport()->rect().contains(item.adjusted(0, 0, -int(Spacing::standard), 0));
        };
        QVERIFY(inSight(0));
        // On to a suggestion that lies past the strip's right edge.
        int steps = 0;
        while (inSight(steps + 1)) {
            ++steps;
        }
        for (int i = 0; i <= steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(strip->currentIndex().row(), steps + 1);
        QVERIFY(strip->isVisible());
        QVERIFY(inSight(steps + 1));

        const QString focused = strip->suggestion(steps + 1);
        QTest::keyClick(strip, Qt::Key_Return);
        QCOMPARE(field->text(), focused);
        QTRY_VERIFY(form->passwordView()->valueField()->hasFocus());
        QTRY_VERIFY(strip->isHidden());
    }
};

QTEST_MAIN(TestItemSheetSuggestions)
#include "TestItemSheetSuggestions.moc"
