#pragma once

#include <QColor>
#include <QWidget>

#include "safari-extension/popover/ui/QMTween.h"

namespace quillmar::safari {

// A range bar: a fill across a fraction of its width, red and full unless set otherwise; hiding it
// stops its tween.
class QMProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit QMProgressBar(QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    const QColor& color() const { return m_color; }
    QMTween& progressTween() { return m_progressTween; }
    void stopTween() { m_progressTween.stop(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_progress = 1.0;
    QColor m_color = Qt::red;
    QMTween m_progressTween;
};

} // namespace quillmar::safari
