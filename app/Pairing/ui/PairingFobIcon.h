#pragma once

#include <chrono>

#include <QWidget>

class QVariantAnimation;

namespace quillmar {

// The fob of the pairing screen with its two lights flashing as the fob's own do while it pairs: the
// blue and the red light take turns once a second. While the fob makes its key the red light is out
// and the blue one flashes three times as fast.
class PairingFobIcon : public QWidget {
    Q_OBJECT

public:
    enum class Light { blue, red };

    static constexpr std::chrono::milliseconds Period { 1000 };

    explicit PairingFobIcon(int side, QWidget* parent = nullptr);

    bool generatingKey() const { return m_generatingKey; }
    void setGeneratingKey(bool generating);
    // One cycle of the lights.
    std::chrono::milliseconds period() const;
    // A light's opacity now, from 0 (out) to 1.
    qreal lightOpacity(Light light) const;
    bool isAnimating() const;

    QSize sizeHint() const override { return { m_side, m_side }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    bool m_generatingKey = false;
    qreal m_phase = 0;
    QVariantAnimation* m_animation;
};

} // namespace quillmar
