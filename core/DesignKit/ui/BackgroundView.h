#pragma once

#include <QPixmap>
#include <QWidget>

namespace quillmar {

// The app background behind a screen: the container colour under the background picture, with the
// screen's content held to a centred column at most `Sizing::maxContentWidth` wide. The picture is
// drawn once for the view's size and kept for that size only.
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
    // The picture at the size it was last painted at; null until then, and again after a resize.
    QPixmap m_picture;
};

} // namespace quillmar
