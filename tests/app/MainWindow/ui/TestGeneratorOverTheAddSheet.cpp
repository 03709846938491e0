#include <QFrame>
#include <QPushButton>
#include <QTest>

#include "app/MainWindow/ui/MainSplitView.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/UserIdBox.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "tests/support/Screenshot.h"

using namespace quillmar;

namespace {

const UserId GeneratorAnn = *UserId::fromString(u"7a1c3e5f-2b4d-4c6e-8f0a-1b3d5f7a9c2e");

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The password generator opened from the Add sheet of the main window lies on the sheet, not past its
// edge over the window beneath.
class TestGeneratorOverTheAddSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theGeneratorStaysOnTheSheet()
    {
        // The generator as the application gives the item forms: a popover, with its memorable options.
        platform::MemorySettingsStore standardDefaults(platform::SettingsSuites::Standard.toString());
        test::VaultSplitWindow split(GeneratorAnn);
        PasswordFormServices forms;
        forms.presentGenerator = EditSecureVaultObjectFieldEditingView::generatorPresenter(standardDefaults, true,
            split.vault->notifications(), split.clock,
            [](PasswordGeneratorViewModel& model, QWidget* parent) -> QWidget* {
                return new MemorablePasswordGeneratorView(model, parent);
            });
        MainSplitView* view = split.open(QRect(0, 0, 1200, 800), forms);
        QVERIFY(QTest::qWaitForWindowActive(split.window.get()));
        UserIdBox own(GeneratorAnn);
        split.vault->notifications().post(u"com.quillmar.addPassword"_qs, &own, {});
        QTRY_VERIFY(view->addPasswordSheet());
        SheetHost* sheet = view->addPasswordSheet();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto* form = qobject_cast<AddPasswordView*>(sheet->content());
        QVERIFY(form);
        auto* generate = form->form()->passwordView()->findChild<QPushButton*>(u"generateButton"_qs);
        QVERIFY(generate && generate->isVisible());
        QTest::mouseClick(generate, Qt::LeftButton);
        QFrame* popover = nullptr;
        QTRY_VERIFY((popover = sheet->findChild<QFrame*>(u"popover"_qs)) && popover->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QTRY_VERIFY2(sheet->geometry().contains(popover->frameGeometry()),
            qPrintable(rectText(popover->frameGeometry()) + u" on the sheet at "_qs + rectText(sheet->geometry())));
        test::saveScreenshot(*sheet, u"generator-over-the-add-sheet.png"_qs);
        popover->close();
        sheet->dismiss();
        split.clock.advance(std::chrono::seconds(20));
    }
};

QTEST_MAIN(TestGeneratorOverTheAddSheet)
#include "TestGeneratorOverTheAddSheet.moc"
