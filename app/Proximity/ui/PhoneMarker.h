#pragma once

#include <QWidget>

namespace quillmar {

// The phone with radio waves on either side, in three layers: the phone, the inner waves (shown only
// while the phone is within the chosen range) and the faint outer waves.
class PhoneMarker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool wavesShown READ wavesShown WRITE setWavesShown)

public:
    static constexpr int MarkerWidth = 44;
    static constexpr int MarkerHeight = 28;
    static inline const QString SymbolName = QStringLiteral("iphone.radiowaves.left.and.right");

    explicit PhoneMarker(QWidget* parent = nullptr);

    bool wavesShown() const { return m_wavesShown; }
    void setWavesShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_wavesShown = false;
};

} // namespace quillmar
