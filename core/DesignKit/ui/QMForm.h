#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillmar {

class BackgroundView;

// A grouped form on the app background: sections stacked top to bottom in the background's centred
// column, scrolling when they outgrow the window.
class QMForm : public QWidget {
    Q_OBJECT

public:
    explicit QMForm(QWidget* parent = nullptr);

    void addSection(QWidget* section);
    BackgroundView* background() const { return m_background; }

private:
    BackgroundView* m_background;
    QVBoxLayout* m_sections;
};

} // namespace quillmar
