#pragma once

#include <QToolButton>

namespace quillmar {

namespace platform {
class Clipboard;
}

// Copies `value` to the clipboard and confirms with a success banner: "<Title In Capitals> copied.".
// Its label turns to the accent colour under the pointer.
class CopyClipboardButton : public QToolButton {
    Q_OBJECT

public:
    CopyClipboardButton(const QString& title, const QString& value, platform::Clipboard& clipboard,
        const QString& label, QWidget* parent = nullptr);

    void setValue(const QString& value) { m_value = value; }
    bool isHovered() const { return m_hovered; }
    // Makes `content` the button's label in place of its text: laid out over the button, which it
    // sizes, and clicked through, so that a click anywhere on it presses the button. Its labels take the
    // button's tint unless a style sheet of their own gives them a colour.
    void setContent(QWidget* content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The banner's text for a copied field: each word (split at white space only) capitalised.
    static QString confirmation(const QString& title);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void copy();
    void applyTint();

    QString m_title;
    QString m_value;
    platform::Clipboard& m_clipboard;
    QWidget* m_content = nullptr;
    bool m_hovered = false;
};

} // namespace quillmar
