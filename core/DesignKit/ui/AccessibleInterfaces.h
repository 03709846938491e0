#pragma once

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QTabBar;
class QTableView;
class QWidget;

namespace quillmar {

// What a screen reader is told of the controls whose Qt interfaces say the wrong thing. A widget
// adopts one of these once, in its constructor, and keeps it for its life; an interface Qt made for it
// before is dropped.
// - An item view: a row is named by the widget that draws it (the widget's name, then its
//   description), else by its Qt::AccessibleTextRole, else by its text; it says its role under
//   AccessibleRowRole. Only the current row of a view that has the keyboard focus reports the focus,
//   and then the view itself does not: one object has it at a time. (Qt's rows keep reporting it from
//   a view the focus has left.)
// - A tab bar: the same for its tabs, whose current one Qt reports as focused wherever the focus is.
// - A table keeps Qt's interface (its headers and cells) but has no current cell while the keyboard
//   is elsewhere, the one way to keep Qt from reporting that cell as focused; it is back on return.
// - A disclosure: a checkable button that shows and hides a part of the screen is an expandable push
//   button, expanded while it is checked, where Qt says a check box.
// - A labelled picker: a combo box is named by its label (its accessible name) and its value, where
//   Qt on this desktop names it by its value alone.
// - A window: a plain widget shown as a window of its own (Settings) is a window, where Qt says a
//   filler, which a screen reader is never told has come to the front.
class AccessibleInterfaces {
public:
    static void adoptItemView(QAbstractItemView& view);
    static void adoptTabBar(QTabBar& bar);
    static void adoptTable(QTableView& table);
    static void adoptDisclosure(QAbstractButton& button);
    static void adoptLabelledPicker(QComboBox& box);
    static void adoptWindow(QWidget& window);
};

} // namespace quillmar
