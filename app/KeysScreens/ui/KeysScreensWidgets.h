#pragma once

#include <functional>

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QVariant;
class QObject;
class QWidget;

namespace quillmar {

class Key;
class Lock;
class QMForm;

// Small pieces the key and lock screens share.
namespace KeysScreensWidgets {

// Registers the key and lock pictures with the design kit's images (a static library's resources
// are not registered on their own); safe to call often.
void registerImages();

// The side of a sidebar label's picture: the height of the title3 text.
int sidebarPictureSide();

// Text in one colour; the forms' style sheets otherwise hide the palette from their labels.
void setTextColor(QLabel* label, const QColor& color);

// Takes `page` off the navigation stack that shows it on top; nothing when no stack shows it.
void dismissPage(QWidget* page);
// Pushes `value` onto the navigation stack around `from`; nothing when there is none.
void pushPage(QWidget* from, const QVariant& value);

// Lets `button` answer Return as well as Space while it has the focus, as the password list's rows do:
// outside a dialog a push button answers Space only.
void pressOnReturn(QPushButton* button);
// A list entry: `row` inside a flat button named `name`, so that it is reached by Tab and chosen by a
// click, Space or Return.
QPushButton* entryButton(QWidget* row, const QString& name);
// A detail screen's form, whose labels take the primary text colour.
QMForm* detailForm(QWidget* parent);
// The red button under a detail's rows that deletes what it shows; it answers Return too.
QPushButton* deleteButton(const QString& title, const QString& objectName);

} // namespace KeysScreensWidgets

} // namespace quillmar
