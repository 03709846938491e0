#pragma once

#include <QLabel>

class QVariantAnimation;

namespace quillmar {

// A symbol or product image that pulses for as long as it is shown, as a waiting picture does.
class AnimateIcon : public QLabel {
    Q_OBJECT

public:
    enum class Kind { system, custom };

    AnimateIcon(Kind kind, const QString& name, QSize size, QWidget* parent = nullptr);

    bool isAnimating() const;
    qreal phase() const { return m_phase; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    Kind m_kind;
    QString m_name;
    QSize m_size;
    qreal m_phase = 1.0;
    QVariantAnimation* m_animation;
};

} // namespace quillmar
