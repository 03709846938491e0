#pragma once

#include <functional>

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quillmar {

// The entry row of a fixed-length numeric code: the caller's field laid over a row of dim dots, one
// per digit still to type, as wide as `count` title-size digits plus 20 px on each side. Each change
// of the field's text is trimmed (PinEntryRule) and written back; a text of `count` characters calls
// `callback` once per change, a rewrite by the trim included, and never while suspended.
// The digits are masked, so a PIN is corrected whole, never a digit in the middle: the caret stays
// after the last digit, Backspace empties the box, and a click (or any focus but the window's own
// return) selects what the box holds, so the next digit starts the PIN afresh.
class PINViewContainer : public QWidget {
    Q_OBJECT

public:
    static constexpr int HorizontalInset = 20;

    // Takes `content`, the field that receives the typing.
    PINViewContainer(int count, std::function<void()> callback, QLineEdit* content, QWidget* parent = nullptr);

    QString pin() const;
    void setPin(const QString& pin);
    int count() const { return m_count; }
    QLineEdit* content() const { return m_content; }

    // While a check of an entered PIN runs, changes report nothing.
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }

    // How many placeholder dots are showing.
    int visibleDots() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pinEdited(const QString& text);
    void startAfresh();
    void refreshDots();

    int m_count;
    std::function<void()> m_callback;
    QLineEdit* m_content;
    QList<QLabel*> m_dots;
    bool m_rewriting = false;
    bool m_suspended = false;
};

} // namespace quillmar
