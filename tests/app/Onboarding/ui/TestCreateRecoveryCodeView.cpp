#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "app/Onboarding/CreateRecoveryCodeViewModel.h"
#include "core/Account/RecoveryWebClient.h"
#include "app/Onboarding/ui/CreateRecoveryCodeView.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Screenshot.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;

namespace {

const QString IdText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

// A code created over the fake service and shown in the creation sheet, as the account pane opens it.
struct ShownCode {
    ShownCode()
    {
        service.on("POST", QStringLiteral("/api/recovery/create-recovery-key"), FakeWebService::Response::envelope(0));
        const UserId userId = *UserId::fromString(IdText);
        auto cachedKeys = std::make_shared<CachedKeyStore>(std::make_shared<platform::MemoryKeychain>());
        cachedKeys->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 'K')),
            *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6")), userId });
        model = new CreateRecoveryCodeViewModel(User::make(u"ann@example.com"_qs, u"Ann"_qs, userId, {}), cachedKeys,
            std::make_shared<RecoveryWebClient>(service.makeClient()));
        view = new CreateRecoveryCodeView(model, u"ann@example.com"_qs, service.makeClient(), pasteboard, {});
        sheet = std::make_unique<SheetHost>(nullptr, view, QSize(500, 500), BannerView::center(), clock);
        sheet->show();
        await(model->createRecoveryCode(
            LoginResponse { u"ann@example.com"_qs, u"Ann"_qs, *LoginId::fromString(IdText), userId }));
    }

    QLabel* code() const { return view->findChild<QLabel*>(QStringLiteral("recoveryCode")); }
    // Where the code stands on the screen.
    QRect codeArea() const
    {
        const QLabel* label = code();
        return QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
    }

    FakeWebService service;
    platform::MemoryClipboard clipboard;
    test::ManualClock clock;
    Pasteboard pasteboard { clipboard, clock };
    CreateRecoveryCodeViewModel* model = nullptr;
    CreateRecoveryCodeView* view = nullptr;
    std::unique_ptr<SheetHost> sheet;
};

} // namespace

// The recovery code shows once: the sheet that shows it must not go without the person saying so.
class TestCreateRecoveryCodeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapeAsksBeforeTheCodeGoes()
    {
        ShownCode shown;
        CreateRecoveryCodeView* view = shown.view;
        SheetHost& sheet = *shown.sheet;
        QSignalSpy dismissed(view, &CreateRecoveryCodeView::dismissRequested);
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("recoveryCode")));

        QTest::keyClick(&sheet, Qt::Key_Escape);
        sheet.close();
        QVERIFY(sheet.isVisible());
        QCOMPARE(dismissed.count(), 0);
        const auto questions = view->findChildren<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion"));
        QCOMPARE(questions.size(), 2);

        QPushButton* confirmClose = questions.constFirst()->findChild<QPushButton*>(QStringLiteral("confirmClose"));
        // Closing is the dangerous choice: filled red, its label readable on it.
        const QImage drawn = confirmClose->grab().toImage();
        QVERIFY(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(ColorName::buttonDestructiveFill)));
        QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= 4.5);
        confirmClose->click();
        QCOMPARE(dismissed.count(), 1);
    }

    // The code comes under the sheet's title, which stays in place when the password page gives way.
    void theCodeShowsUnderTheSheetsTitle()
    {
        ShownCode shown;
        auto* page = shown.view->findChild<QWidget*>(QStringLiteral("recoveryCodePage"));
        QTRY_VERIFY(page && page->isVisible());
        auto* title = page->findChild<QLabel*>(QStringLiteral("navigationTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Create Recovery Code"));
        const auto* code = page->findChild<QLabel*>(QStringLiteral("recoveryCode"));
        QVERIFY(title->geometry().bottom() < code->geometry().top());
    }

    // The question whether the code was saved stands clear of the code, and stays clear when its frame
    // grows once it is up, as it does when a window manager adds its title bar (here its text grows).
    // The code lies low on the screen, so the question stands above it, where a taller frame would
    // reach over it.
    void theQuestionStaysClearOfTheCodeWhenItsFrameGrows()
    {
        ShownCode shown;
        QTRY_VERIFY(shown.code() && shown.code()->isVisible());
        const QRect room = shown.code()->screen()->availableGeometry();
        const int lowest = room.bottom() - 40;
        shown.sheet->move(shown.sheet->pos() + QPoint(0, lowest - shown.codeArea().bottom()));
        QTRY_COMPARE(shown.codeArea().bottom(), lowest);

        shown.view->close();
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = shown.view->findChild<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion")))
            && question->isVisible());
        const auto clear = [&] {
            return !question->frameGeometry().intersects(shown.codeArea())
                && question->frameGeometry().bottom() < shown.codeArea().top();
        };
        QTRY_VERIFY(clear());
        QVERIFY(QTest::qWaitForWindowExposed(question));
        test::saveScreenshot(*shown.sheet, u"recovery-code-question-above.png"_qs);
        // Taller by a few lines: it grows down from where it stands, as a frame does that gains a title bar.
        question->setInformativeText(question->informativeText() + u"\n\n\n"_qs);
        QTRY_VERIFY(clear());
        question->reject();
    }

    // Under the code, the question leaves room above it for a title bar that a window manager adds over
    // the window where it stands, without moving it: the question is placed before it is framed.
    void theQuestionUnderTheCodeLeavesRoomForATitleBar()
    {
        ShownCode shown;
        QTRY_VERIFY(shown.code() && shown.code()->isVisible());
        const QRect room = shown.code()->screen()->availableGeometry();
        shown.sheet->move(shown.sheet->x(), room.top());
        QTRY_COMPARE(shown.sheet->frameGeometry().top(), room.top());

        shown.view->close();
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = shown.view->findChild<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion")))
            && question->isVisible());
        const int titleBar = question->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, question);
        QVERIFY(titleBar > 0);
        QTRY_VERIFY2(question->geometry().top() - titleBar > shown.codeArea().bottom(),
            qPrintable(QStringLiteral("question at %1, code down to %2, title bar %3")
                           .arg(question->geometry().top())
                           .arg(shown.codeArea().bottom())
                           .arg(titleBar)));
        question->reject();
    }

    // The copied code is a secret like a password: kept out of clipboard histories and taken off the
    // clipboard after the passwords' time, unless the person copied something else meanwhile.
    void theCopiedCodeLeavesTheClipboardAsAPasswordDoes_data()
    {
        QTest::addColumn<std::optional<QString>>("copiedMeanwhile");
        QTest::addColumn<std::optional<QString>>("left");
        QTest::newRow("nothing else copied") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("other text copied")
            << std::optional<QString>(u"notes"_qs) << std::optional<QString>(u"notes"_qs);
    }
    void theCopiedCodeLeavesTheClipboardAsAPasswordDoes()
    {
        QFETCH(std::optional<QString>, copiedMeanwhile);
        QFETCH(std::optional<QString>, left);
        ShownCode shown;
        const RecoveryKey key = *shown.model->recoveryKey();
        auto* copy = shown.view->findChild<QPushButton*>(QStringLiteral("copyRecoveryCode"));
        QVERIFY(copy && copy->isVisible());
        // A quiet secondary button, its label readable on its fill.
        const QImage drawn = copy->grab().toImage();
        QVERIFY(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(ColorName::buttonSecondaryFill)));
        QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= MinimumTextContrast);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(shown.clipboard.text(), prettyString(key));
        QVERIFY(shown.clipboard.isSecret());

        shown.clock.advance(Pasteboard::PasswordLifetime - std::chrono::milliseconds(1));
        QCOMPARE(shown.clipboard.text(), prettyString(key));
        if (copiedMeanwhile) {
            shown.clipboard.simulateExternalCopy(copiedMeanwhile);
        }
        shown.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(shown.clipboard.text(), left);
    }
};

QTEST_MAIN(TestCreateRecoveryCodeView)
#include "TestCreateRecoveryCodeView.moc"
