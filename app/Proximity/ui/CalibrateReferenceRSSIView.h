#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillmar {

class Clock;
class QuillmarGo;
class SubHeadline;

// The sheet on which the user calibrates a phone key: the phone's live signal strength as a coloured
// bar, and "Calibrate", which stores the mean of the last 10 seconds of its filtered signal as the
// key's reference. While the sheet shows, the key's signal is read often. `callback` is called when
// the sheet is to close: after a calibration, or on "Cancel". Without a filtered sample of the last
// 10 seconds "Calibrate" keeps the key's reference and the sheet stays.
class CalibrateReferenceRSSIView : public QWidget {
    Q_OBJECT

public:
    CalibrateReferenceRSSIView(
        std::shared_ptr<QuillmarGo> key, Clock& clock, std::function<void()> callback, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void calibrate();

    std::shared_ptr<QuillmarGo> m_key;
    Clock& m_clock;
    std::function<void()> m_callback;
    SubHeadline* m_prompt;
    QLabel* m_strength;
    QProgressBar* m_bar;
    QPushButton* m_calibrate;
};

} // namespace quillmar
