#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include "app/Shell/ui/ShellStyle.h"

using namespace quillmar;

// The application's style is Fusion; only the menu bar's overflow arrow is made late, and it is still
// Fusion's arrow when it is drawn.
class TestShellStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theOverflowArrowIsFusionsOnceDrawn_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("arrow");
        QTest::newRow("horizontal") << QStyle::SP_ToolBarHorizontalExtensionButton;
        QTest::newRow("vertical") << QStyle::SP_ToolBarVerticalExtensionButton;
        QTest::newRow("another icon") << QStyle::SP_DialogOkButton;
    }
    void theOverflowArrowIsFusionsOnceDrawn()
    {
        QFETCH(QStyle::StandardPixmap, arrow);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ShellStyle style;
        const QIcon icon = style.standardIcon(arrow);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(16, 16).toImage(), fusion->standardIcon(arrow).pixmap(16, 16).toImage());
    }

    void aMenuBarsOverflowButtonGetsTheArrow()
    {
        ShellStyle style;
        QMenuBar bar;
        bar.setStyle(&style);
        const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QVERIFY(!extension->icon().pixmap(16, 16).isNull());
    }
};

QTEST_MAIN(TestShellStyle)
#include "TestShellStyle.moc"
