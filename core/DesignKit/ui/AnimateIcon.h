#pragma once

#include <QLabel>
#include <QList>
#include <QPixmap>

class QTimer;

namespace quillmar {

// A symbol or product image that plays a variable-colour animation for as long as it is shown, as a
// waiting picture does: its variable layers (a phone's radio waves) light up one after another, inner
// to outer and round again, the others hidden, while the rest of the picture stays. A picture without
// variable layers stands still.
class AnimateIcon : public QLabel {
    Q_OBJECT

public:
    enum class Kind { system, custom };

    // The time each layer is shown.
    static constexpr int StepMilliseconds = 450;

    AnimateIcon(Kind kind, const QString& name, QSize size, QWidget* parent = nullptr);

    bool isAnimating() const;
    // The variable layer shown now, from 1; 0 for a picture without variable layers.
    int shownLayer() const { return m_shownLayer; }
    int layerCount() const { return m_layerCount; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void step();

    Kind m_kind;
    QString m_name;
    QSize m_size;
    int m_layerCount;
    int m_shownLayer;
    QTimer* m_timer;
    // One picture per layer, drawn for `m_framesRatio`.
    QList<QPixmap> m_frames;
    qreal m_framesRatio = 0;
};

} // namespace quillmar
