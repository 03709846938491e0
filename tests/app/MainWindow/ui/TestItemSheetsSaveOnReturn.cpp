#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/MainWindow/PasswordCommandKeys.h"
#include "app/MainWindow/ui/EditPasswordView.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordScreens/AddPasswordViewModel.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/Vault/VaultObject.h"
#include "core/Foundation/UserIdBox.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"

using namespace quillmar;

namespace {

const UserId ReturnAnn = *UserId::fromString(u"2b7e4c1d-9a3f-4e5b-8c6d-0f1e2d3c4b5a");

QString focusedName()
{
    const QWidget* widget = QApplication::focusWidget();
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' '
            + widget->accessibleName()
                  : u"nothing"_qs;
}

// Tab from where the focus is until `accessibleName` has it, as a user does; false if Tab goes round
// without reaching it.
bool tabTo(const QString& accessibleName)
{
    for (int presses = 0; presses < 40; ++presses) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            return false;
        }
        if (focus->accessibleName() == accessibleName) {
            return true;
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return false;
}

void typeIntoFocus(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void pressReturn()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

// The item sheets of the main window, as a user fills them by keyboard alone: Return in the title
// and the username moves on, Return in any other one-line field saves (the sheet's default button),
// and the note keeps Return for its lines.
class TestItemSheetsSaveOnReturn : public QObject {
    Q_OBJECT

    std::unique_ptr<test::VaultSplitWindow> m_split;

    MainSplitView* openSplit()
    {
        m_split = std::make_unique<test::VaultSplitWindow>(ReturnAnn);
        MainSplitView* view = m_split->open(QRect(0, 0, 1200, 800));
        return QTest::qWaitForWindowActive(m_split->window.get()) ? view : nullptr;
    }

private Q_SLOTS:
    void cleanup()
    {
        // A banner raised for the window runs its course before the window goes.
        if (m_split) {
            m_split->clock.advance(std::chrono::seconds(20));
        }
        m_split.reset();
    }

    void addingAndEditingAnItemEndsWithReturn()
    {
        MainSplitView* view = openSplit();
        QVERIFY(view);
        // What the new-item command posts.
        UserIdBox own(ReturnAnn);
        m_split->vault->notifications().post(u"com.quillmar.addPassword"_qs, &own, {});
        QTRY_VERIFY(view->addPasswordSheet());
        const QPointer<SheetHost> add = view->addPasswordSheet();
        QVERIFY(QTest::qWaitForWindowActive(add));
        auto* form = qobject_cast<AddPasswordView*>(add->content());
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->form()->titleField());

        typeIntoFocus(u"Bakery"_qs);
        pressReturn();
        QVERIFY2(QApplication::focusWidget() == form->form()->usernameView()->valueField(), qPrintable(focusedName()));
        typeIntoFocus(u"ann"_qs);
        pressReturn();
        QTRY_VERIFY2(
            form->form()->passwordView()->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
        typeIntoFocus(u"crumb"_qs);
        QVERIFY(add->isVisible());

        // The note takes Return as a new line, and the sheet stays.
        QVERIFY2(tabTo(u"note"_qs), qPrintable(focusedName()));
        typeIntoFocus(u"rye"_qs);
        pressReturn();
        typeIntoFocus(u"spelt"_qs);
        QCOMPARE(form->viewModel().component().note, u"rye\nspelt"_qs);
        QVERIFY(add->isVisible());

        // Return in a one-line field below saves the item and closes the sheet.
        QVERIFY2(tabTo(u"website"_qs), qPrintable(focusedName()));
        pressReturn();
        QTRY_VERIFY_WITH_TIMEOUT(!add, 10000);
        // The window opened again over the vault as the service holds it now.
        view = m_split->open(QRect(0, 0, 1200, 800));
        QVERIFY(QTest::qWaitForWindowActive(m_split->window.get()));
        const auto items = m_split->source->store->sortedCachedObjects();
        QCOMPARE(items.size(), 1);
        std::shared_ptr<VaultObject> item = items.constFirst();
        QCOMPARE(item->username(), u"ann"_qs);
        QCOMPARE(item->password(), u"crumb"_qs);
        QCOMPARE(item->note().value_or(QString()), u"rye\nspelt"_qs);
        view->model()->setSelectedObjectId(item->credId());
        QTRY_COMPARE(view->model()->shownObject(), item);
        // The typed title is listed, and headed, as typed.
        QCOMPARE(item->title(), u"Bakery"_qs);
        FocusableLabel* heading = nullptr;
        QTRY_VERIFY((heading = view->findChild<FocusableLabel*>(u"detailTitle"_qs)) && heading->isVisible());
        QCOMPARE(heading->text(), u"Bakery"_qs);

        // The edit sheet: the same keys change the item and save it.
        ItemDetailPane* pane = nullptr;
        QTRY_VERIFY((pane = view->findChild<ItemDetailPane*>()) && pane->isVisible());
        m_split->vault->notifications().post(PasswordCommandNotifications::editPassword.toString(), item.get());
        QTRY_VERIFY(pane->sheet());
        const QPointer<SheetHost> edit = pane->sheet();
        QVERIFY(QTest::qWaitForWindowActive(edit));
        auto* editing = qobject_cast<EditPasswordView*>(edit->content());
        QVERIFY(editing);
        QTRY_COMPARE(QApplication::focusWidget(), editing->form()->titleField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        typeIntoFocus(u" Lane"_qs);
        pressReturn();
        QVERIFY2(
            QApplication::focusWidget() == editing->form()->usernameView()->valueField(), qPrintable(focusedName()));
        pressReturn();
        QTRY_VERIFY2(
            editing->form()->passwordView()->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
        QVERIFY(edit->isVisible());
        pressReturn();
        QTRY_VERIFY_WITH_TIMEOUT(!edit, 10000);
        QTRY_COMPARE(item->title(), u"Bakery Lane"_qs);
    }
};

QTEST_MAIN(TestItemSheetsSaveOnReturn)
#include "TestItemSheetsSaveOnReturn.moc"
