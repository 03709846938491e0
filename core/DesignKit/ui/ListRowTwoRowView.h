#pragma once

#include <QWidget>

class QLabel;

namespace quillmar {

// A read-only row: the title, and under it the detail in the secondary colour and footnote font,
// on one line, cut short with an ellipsis when it is longer than the row.
class ListRowTwoRowView : public QWidget {
    Q_OBJECT

public:
    ListRowTwoRowView(const QString& title, const QString& detail, QWidget* parent = nullptr);

    QString detail() const { return m_detail; }
    // The detail as shown at the current width.
    QString shownDetail() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_detail;
    QLabel* m_detailLabel;
};

} // namespace quillmar
