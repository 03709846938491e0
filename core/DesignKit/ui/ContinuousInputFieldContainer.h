#pragma once

#include <functional>

#include <QWidget>

#include "core/DesignKit/ContinuousInputButtonState.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quillmar {

class ActivityIndicator;

// A filled field joined on its right to a continue button: a chevron, or a spinner while the caller
// is busy. The button acts only in the `enabled` state and keeps its width in every state.
class ContinuousInputFieldContainer : public QWidget {
    Q_OBJECT

public:
    ContinuousInputFieldContainer(
        ContinuousInputButtonState state, std::function<void()> action, QWidget* content, QWidget* parent = nullptr);
    ~ContinuousInputFieldContainer() override;

    void setState(ContinuousInputButtonState state);
    ContinuousInputButtonState state() const { return m_state; }
    QPushButton* continueButton() const { return m_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The chevron in the label colour of the button's state: secondary while disabled or held down.
    void paintChevron();

    ContinuousInputButtonState m_state;
    std::function<void()> m_action;
    QWidget* m_content;
    QFrame* m_box;
    QPushButton* m_button;
    QLabel* m_chevron;
    ActivityIndicator* m_spinner;
};

} // namespace quillmar
