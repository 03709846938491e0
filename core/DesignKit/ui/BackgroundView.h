#pragma once

#include <QWidget>

namespace quillmar {

// The app background behind a screen: the container colour under the background picture, with the
// screen's content held to a centred column at most `Sizing::maxContentWidth` wide.
class BackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundView(QWidget* content, bool transparentBackground = false, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool transparentBackground() const { return m_transparentBackground; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    // Kept as the callers give it; both values draw the same background.
    bool m_transparentBackground;
};

} // namespace quillmar
