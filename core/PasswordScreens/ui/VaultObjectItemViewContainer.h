#pragma once

#include <optional>

#include <QAbstractButton>

class QLabel;
class QVBoxLayout;

namespace quillmar {

class Pasteboard;

// The clickable frame of one labelled value of an item: its title in small accent letters above the
// caller's content. With a value, hovering highlights the content and a click (or Space) copies the
// value and confirms "<Title> copied."; without one (the note) it neither highlights nor copies. A
// screen reader hears its title and value (without a value, the text of a label content).
class VaultObjectItemViewContainer : public QAbstractButton {
    Q_OBJECT

public:
    // Takes `content`.
    VaultObjectItemViewContainer(const QString& title, std::optional<QString> value, QWidget* content,
        Pasteboard& pasteboard, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const std::optional<QString>& value() const { return m_value; }
    void setValue(std::optional<QString> value);
    bool isHovered() const { return m_isHovered; }
    QWidget* content() const { return m_content; }

    // What every labelled value of an item shares, also the secret field: drawn as a field in the
    // window's text colours, reached by Tab and named by its title, and a column that holds the
    // caption, to which the caller adds its content. The column has no parent yet.
    static QVBoxLayout* captionColumn(QAbstractButton& field, const QString& title);
    // The focus frame, the only thing such a field paints itself.
    static void paintFocusFrame(QAbstractButton& field);
    // The field is as large as its layout asks.
    static QSize fieldSizeHint(const QAbstractButton& field);

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void copy();
    void setHovered(bool hovered);
    void refreshAccessibleName();

    QString m_title;
    std::optional<QString> m_value;
    QWidget* m_content;
    Pasteboard& m_pasteboard;
    bool m_isHovered = false;
};

} // namespace quillmar
