#pragma once

#include <optional>

#include <QWidget>

class QFrame;
class QLabel;

namespace quillmar {

// A labelled, filled, rounded box around a field, with an optional error line below it. The error
// line keeps its height when hidden, so showing it never moves anything; a click anywhere on the
// box, padding included, puts the focus in the field.
class InputFieldContainer : public QWidget {
    Q_OBJECT

public:
    InputFieldContainer(const std::optional<QString>& label, const std::optional<QString>& errorLabel, QWidget* content,
        QWidget* parent = nullptr);

    void setShowError(bool show);
    bool showsError() const { return m_showError; }
    void setErrorLabel(const QString& text);
    QWidget* content() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_content;
    QFrame* m_box;
    QLabel* m_error = nullptr;
    bool m_showError = false;
};

} // namespace quillmar
