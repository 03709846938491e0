#pragma once

#include <QAccessible>
#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace quillmar::test {

// What a screen reader says for the widget.
inline QString spokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// Shows `window` and lists each focusable control that is nameless or off the Tab chain, named by
// class and object name. Header-only: only widget tests include it.
inline QStringList accessibilityProblems(QWidget& window)
{
    const auto describe = [](const QWidget* widget) {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    };
    window.show();
    // Controls added to a shown window show on the next turn of the event loop.
    QCoreApplication::processEvents();
    if (!QTest::qWaitForWindowActive(&window)) {
        return { QStringLiteral("the window never became active") };
    }
    QList<QWidget*> focusable;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy()) {
            focusable.append(widget);
        }
    }
    if (focusable.isEmpty()) {
        return { QStringLiteral("the screen has no control at all") };
    }
    QStringList found;
    for (QWidget* widget : focusable) {
        if (spokenName(widget).isEmpty()) {
            found.append(describe(widget) + QStringLiteral(" has no name"));
        }
    }
    QSet<QWidget*> reached;
    focusable.first()->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 2 * focusable.size() + 2 && QApplication::focusWidget(); ++step) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* widget : focusable) {
        if (!reached.contains(widget)) {
            found.append(describe(widget) + QStringLiteral(" is not reached by Tab"));
        }
    }
    return found;
}

} // namespace quillmar::test
