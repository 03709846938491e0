#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quillmar {

// The small indeterminate progress indicator: a turning arc, drawn in the text colour.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    // The side of the large indicator that stands alone in a placeholder.
    static constexpr int LargeSide = 32;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 16, 16 }; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_rotation;
    qreal m_angle = 0;
};

} // namespace quillmar
