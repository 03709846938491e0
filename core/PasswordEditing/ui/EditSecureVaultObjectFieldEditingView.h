#pragma once

#include <functional>
#include <variant>

#include <QWidget>

#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmar {

class Clock;
class NotificationCenter;
class PasswordStrengthLabel;

namespace platform {
class SettingsStore;
} // namespace platform

// One editable secret of an item: a caption row (the fixed caption, or an editable one for a saved
// form field) with "Generate", and the value, masked unless its field has the focus, with a strength
// label while it is not empty. "Generate" asks the presenter for the password generator and puts its
// result in the field whole.
class EditSecureVaultObjectFieldEditingView : public QWidget {
    Q_OBJECT

public:
    struct Password { };
    struct Custom {
        QString name;
    };
    using FieldType = std::variant<Custom, Password>;

    // Shows the generator beside `anchor` and calls `done` with the password the user chose.
    using GeneratorPresenter = std::function<void(QWidget* anchor, std::function<void(const QString&)> done)>;

    // The product's generator (PasswordGeneratorView over the standard suite's choices), as a popover
    // in the main application and as a sheet elsewhere; it closes itself when used or cancelled.
    // `memorableOptions` builds the options of the memorable kind, which belong to the password screens.
    static GeneratorPresenter generatorPresenter(platform::SettingsStore& standardDefaults, bool inMainApplication,
        NotificationCenter& center, Clock& clock, PasswordGeneratorView::MemorableOptionsFactory memorableOptions = {});

    EditSecureVaultObjectFieldEditingView(FieldType type, const QString& label, const QString& text,
        bool isLabelEditable, GeneratorPresenter presentGenerator, QWidget* parent = nullptr);

    // The custom field's name, or "password".
    const QString& title() const { return m_title; }
    QString text() const;
    void setText(const QString& text);
    QString label() const;
    bool isShowingPassword() const;
    QLineEdit* valueField() const { return m_value; }
    // The editable label; null when the label is fixed.
    QLineEdit* labelField() const { return m_labelField; }

Q_SIGNALS:
    void textChanged(const QString& text);
    void labelChanged(const QString& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void reveal(bool shown);
    void refreshStrength();

    QString m_title;
    bool m_isLabelEditable;
    GeneratorPresenter m_presentGenerator;
    QLineEdit* m_labelField = nullptr;
    QPushButton* m_generate;
    QLineEdit* m_value;
    PasswordStrengthLabel* m_strength;
};

} // namespace quillmar
