#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QDialog>
#include <QPointer>

namespace quillmar {

class BannerHost;
class Clock;
class NotificationCenter;
class WindowOpener;

// A window-modal sheet over its parent window, at least the caller's minimum size, with its own
// banner host. In content-height mode it is exactly as tall as its content (300 until the content
// has been measured) and follows the content as it grows. Esc closes it; nothing else runs, unless
// the sheet has a cancel button: then Esc and the window's close button press that button instead,
// so a form that must ask before it is discarded asks here too (and a disabled one keeps it open).
// Return presses the button the content made its default, or the button that has the focus, never
// another: a dialog would otherwise make its first button, often "Close" or "Cancel", the default and
// close the sheet under the user's typing. Return never presses "Close" or "Cancel", even with the
// focus on it (Space does). The sheet opens with the focus in its first text field, where it has one,
// and never on "Close" or "Cancel"; Tab and Shift+Tab go through its controls in the order they are
// laid out, top to bottom and left to right in a line, whatever order they were made in.
// An error banner's "Show Detail" opens the log through `opener`, or, without one, through the
// opener of the window the sheet lies over.
class SheetHost : public QDialog {
    Q_OBJECT

public:
    enum class Height { free, content };
    static constexpr int UnmeasuredHeight = 300;

    SheetHost(QWidget* parent, QWidget* content, QSize minimumSize, NotificationCenter& center, Clock& clock,
        WindowOpener* opener = nullptr, Height height = Height::free);
    ~SheetHost() override;

    QWidget* content() const { return m_content; }
    // Esc and the close button press `button` from now on; it must belong to the content.
    void setCancelButton(QAbstractButton* button) { m_cancelButton = button; }
    // Closes the sheet whatever its cancel button would do (the window it belongs to goes away).
    void dismiss() { QDialog::reject(); }
    void reject() override;
    void setVisible(bool visible) override;
    BannerHost* bannerHost() const { return m_banner; }
    int sheetHeight() const { return m_sheetHeight; }
    // The controls Tab stops at, in the order it visits them.
    QList<QWidget*> keyViewOrder() const;
    // Whether `button` dismisses the sheet ("Close", "Cancel" or the cancel button).
    bool isDismissButton(const QWidget* button) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void measure();
    void nameAfterContent();
    void placeFirstFocus();
    void focusMoved(QWidget* now);

    QWidget* m_content;
    QPointer<QAbstractButton> m_cancelButton;
    QPointer<QPushButton> m_actionButton;
    QPushButton* m_noDefault = nullptr;
    BannerHost* m_banner;
    Height m_height;
    int m_sheetHeight = UnmeasuredHeight;
    QMetaObject::Connection m_focusFollower;
};

} // namespace quillmar
