#pragma once

#include <QPointer>
#include <QWidget>

namespace quillmar {

// The lines between the rows of a list or a form section, in the list-separator grey. A row's line
// starts at its leading inset: the value of the property "separatorLeadingInset" on the row, or on a
// widget inside it measured from that widget's own leading edge (an item's letter icon moves the line
// past itself); without one, where the row's content starts (its layout's leading margin).
namespace RowSeparators {

inline constexpr const char* LeadingInsetProperty = "separatorLeadingInset";

int leadingInset(const QWidget* row);

// Draws the lines between the rows of `rows`, whose vertical layout holds one row per widget (a
// nested layout's widgets are rows too). The lines are drawn over the rows and follow them as they
// are added, hidden or resized.
void drawBetweenRows(QWidget* rows);

} // namespace RowSeparators

namespace rowseparators_detail {

class Overlay : public QWidget {
    Q_OBJECT

public:
    explicit Overlay(QWidget* rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_rows;
};

} // namespace rowseparators_detail

} // namespace quillmar
