#pragma once

#include <QString>
#include <QWidget>

namespace quillmar {

// A label of plain text that keyboard and screen-reader users can Tab to, drawn and measured as a
// `QLabel` of the same text, font and alignment would be. A focusable `QLabel` builds a text document
// of its own to lay out and paint its text, even plain text, and these labels are made each time an
// item is shown.
class FocusableLabel : public QWidget {
    Q_OBJECT

public:
    explicit FocusableLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The alignment and direction flags the text is drawn and measured with: those of its own
    // direction, as a label's are, not the window's.
    int textFlags() const;

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace quillmar
