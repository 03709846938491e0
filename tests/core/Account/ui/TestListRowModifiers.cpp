#include <QTest>

#include <QLabel>

#include "core/Account/ui/ListRowModifiers.h"

using namespace quillmar;

class TestListRowModifiers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameIconIsASemiboldSquareThatShiftsTheSeparator()
    {
        QLabel icon(QStringLiteral("A"));
        ListRowModifiers::applyNameIcon(&icon, QColor(Qt::red));
        QCOMPARE(icon.size(), QSize(24, 24));
        QCOMPARE(icon.font().weight(), QFont::DemiBold);
        QCOMPARE(icon.alignment(), Qt::AlignCenter);
        QVERIFY(icon.styleSheet().contains(QStringLiteral("border-radius: 5px")));
        QCOMPARE(icon.property(ListRowModifiers::SeparatorLeadingInsetProperty).toInt(), 24);

        QWidget row;
        row.setProperty(ListRowModifiers::SeparatorLeadingInsetProperty, 40);
        ListRowModifiers::applyZeroListSeparatorInset(&row);
        QCOMPARE(row.property(ListRowModifiers::SeparatorLeadingInsetProperty).toInt(), 0);
    }
};

QTEST_MAIN(TestListRowModifiers)
#include "TestListRowModifiers.moc"
