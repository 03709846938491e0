#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/Account/User.h"
#include "core/DesignKit/ui/PopoverOrSheet.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/ui/PasswordDetailView.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultObject.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OffscreenScreen.h"

using namespace quillmar;

namespace {

const UserId PromptHolder = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

// The screen the tests run on: a common laptop panel, on which the prompt once opened off the bottom.
constexpr QSize PromptScreen(1440, 900);

} // namespace

// Where the PIN prompt of a protected item opens: always whole on the screen of the item's window,
// for a window filling the screen and for one at its minimum size anywhere on it.
class TestPinPromptPlacement : public QObject {
    Q_OBJECT

    platform::MemoryClipboard m_clipboard;
    test::ManualClock m_clock;

private Q_SLOTS:
    void theScreenIsTheOneConfigured()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(QPoint(), PromptScreen));
    }

    void thePromptOpensWholeOnTheScreen_data()
    {
        // The detail pane sits to the right of the columns before it, as in the main window.
        QTest::addColumn<QRect>("window");
        QTest::newRow("window filling the screen") << QRect(QPoint(), PromptScreen);
        QTest::newRow("minimum size, top left") << QRect(0, 0, 640, 560);
        QTest::newRow("minimum size, bottom right") << QRect(800, 340, 640, 560);
        QTest::newRow("minimum size, bottom left") << QRect(0, 340, 640, 560);
    }
    void thePromptOpensWholeOnTheScreen()
    {
        QFETCH(QRect, window);
        Pasteboard pasteboard(m_clipboard, m_clock);
        auto object = VaultObject::make(PromptHolder, u"ann"_qs, u"pw"_qs);
        object->setMeta({ VaultMeta(VaultMeta::TwoFactor(true)) });
        object->setUsers(
            { VaultUser(PromptHolder, u"ann@example.com"_qs, u"Ann"_qs, VaultUser::PermissionOptions::owner) });
        PasswordDetailView::Services services;
        services.model.settings = std::make_shared<platform::MemorySettingsStore>(u"prompt"_qs);
        services.model.makeBiometric = [] { return nullptr; };
        services.pasteboard = &pasteboard;
        services.clipboard = &m_clipboard;
        services.clock = &m_clock;
        services.openURL = [](const QUrl&) {};

        QWidget frame;
        auto* columns = new QHBoxLayout(&frame);
        columns->setContentsMargins(0, 0, 0, 0);
        auto* before = new QWidget;
        before->setFixedWidth(window.width() / 3);
        columns->addWidget(before);
        auto* detail = new PasswordDetailView(
            object, User::make(u"ann@example.com"_qs, u"Ann"_qs, PromptHolder, {}), services, nullptr, nullptr);
        columns->addWidget(detail, 1);
        frame.setGeometry(window);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        auto* password = detail->findChild<VaultObjectSecureFieldView*>(u"passwordField"_qs);
        QVERIFY(password && password->showButton());
        QTest::mouseClick(password->showButton(), Qt::LeftButton);
        QFrame* prompt = nullptr;
        QTRY_VERIFY((prompt = detail->findChild<QFrame*>(u"popover"_qs)) && prompt->isVisible());

        const QRect onScreen = frame.screen()->availableGeometry();
        const QRect shown = prompt->frameGeometry();
        QVERIFY2(onScreen.contains(shown),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        const QRect pane(detail->mapToGlobal(QPoint(0, 0)), detail->size());
        // It belongs to the pane, not to the button: its bottom edge on the middle of the pane's
        // leading edge, centred there but for the screen's edge.
        QVERIFY(shown.left() < pane.right() && shown.right() > pane.left());
        QCOMPARE(shown.bottom() + 1, pane.top() + pane.height() / 2);
        QCOMPARE(shown.left(), qMax(onScreen.left(), pane.left() - shown.width() / 2));
        prompt->close();
    }

    // The choice for any control (a 320 by 120 popover): under it, else above it, else over its
    // middle; never off the screen.
    void aPopoverGoesWhereItFits_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("room under the control") << QRect(500, 300, 100, 30) << QPoint(390, 330);
        QTest::newRow("control at the screen's foot") << QRect(500, 850, 100, 30) << QPoint(390, 730);
        QTest::newRow("control as tall as the screen") << QRect(480, 52, 960, 848) << QPoint(800, 416);
        QTest::newRow("control at the screen's right edge") << QRect(1400, 300, 40, 30) << QPoint(1120, 330);
        QTest::newRow("control running off the screen's foot and left edge")
            << QRect(-200, 400, 300, 600) << QPoint(0, 280);
    }
    void aPopoverGoesWhereItFits()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, expected);
        QCOMPARE(PopoverOrSheet::popoverPosition(anchor, QSize(320, 120), QRect(QPoint(), PromptScreen)), expected);
    }

    // A prompt about some content (a 320 by 120 popover): above the middle of the content's leading
    // edge, centred on it; under that point when the screen ends above it; never off the screen.
    void aPromptSitsAboveItsContentsLeadingPoint_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("pane right of the list") << QRect(480, 52, 960, 848) << Qt::LeftToRight << QPoint(320, 356);
        QTest::newRow("right to left: its right edge leads")
            << QRect(200, 52, 960, 848) << Qt::RightToLeft << QPoint(1000, 356);
        QTest::newRow("leading edge at the screen's edge")
            << QRect(0, 100, 600, 400) << Qt::LeftToRight << QPoint(0, 180);
        QTest::newRow("short pane at the screen's top")
            << QRect(500, 0, 400, 100) << Qt::LeftToRight << QPoint(340, 50);
        QTest::newRow("pane running off the screen's foot")
            << QRect(700, 600, 500, 800) << Qt::LeftToRight << QPoint(540, 780);
    }
    void aPromptSitsAboveItsContentsLeadingPoint()
    {
        QFETCH(QRect, anchor);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPoint, expected);
        QCOMPARE(
            PopoverOrSheet::leadingPointPosition(anchor, direction, QSize(320, 120), QRect(QPoint(), PromptScreen)),
            expected);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform, with one screen of the size under test.
    QTemporaryDir folder;
    if (!quillmar::test::useOffscreenScreen(folder, PromptScreen)) {
        return 1;
    }
    QApplication app(argc, argv);
    TestPinPromptPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestPinPromptPlacement.moc"
