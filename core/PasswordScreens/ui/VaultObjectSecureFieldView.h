#pragma once

#include <functional>
#include <variant>

#include <QAbstractButton>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillmar {

class Pasteboard;
class PasswordField;
class PasswordStrengthLabel;

// A secret of an item (the password or a custom secret), masked until revealed. Revealing it ("Show
// <title>") and copying it (a click) pass the caller's gate first: the gate is told which and runs
// the step's completion when the user may go ahead, or never. A copied secret is marked secret on the
// clipboard and taken off it after 30 seconds if it is still there, confirmed by "Password copied".
// Without `canViewPassword` it has no "Show" button and ignores clicks.
class VaultObjectSecureFieldView : public QAbstractButton {
    Q_OBJECT

public:
    enum class Action { showPassword, copyPassword };
    using Gate = std::function<void(Action, std::function<void()> completion)>;

    struct Password { };
    struct Custom {
        QString name;
    };
    using FieldType = std::variant<Custom, Password>;

    VaultObjectSecureFieldView(FieldType type, const QString& text, bool canViewPassword, Gate action,
        Pasteboard& pasteboard, QWidget* parent = nullptr);

    // The custom field's name, or "password".
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool isShowingPassword() const { return m_showPassword; }
    QToolButton* showButton() const { return m_show; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void clickedField();
    void toggleReveal();
    void copy();
    void refresh();
    void setHovered(bool hovered);

    QString m_title;
    bool m_isPasswordType;
    QString m_text;
    bool m_canViewPassword;
    Gate m_action;
    Pasteboard& m_pasteboard;
    bool m_showPassword = false;
    // Whether the pointer is over the caption and value (not the strength or the show button).
    bool m_isHovered = false;
    QVBoxLayout* m_valueColumn;
    QLabel* m_plain;
    PasswordField* m_masked;
    PasswordStrengthLabel* m_strength;
    QFrame* m_divider = nullptr;
    QToolButton* m_show = nullptr;
};

} // namespace quillmar
