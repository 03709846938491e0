#pragma once

#include <limits>

#include <QWidget>

#include "core/DesignKit/BannerData.h"
#include "core/Foundation/NotificationCenter.h"

class QFrame;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QLabel;
class QPushButton;

namespace quillmar {

class Clock;
class WindowOpener;

// Shows the banners requested through `BannerView` over one window or sheet: a card at the top of
// the host's area, at most `maxWidth` wide and centred, kept on top of its parent and resized with
// it. The card lies over the content and moves nothing: a row under the pointer stays where it is,
// so the next click lands where the user aimed. Of the hosts on one centre, only the frontmost shows
// a request: an open sheet rather than the window under it, else the active window, else the newest
// shown one; so a banner never appears twice. At most one card at a time; the last request wins. A
// card leaves at the deadline of the card that came on screen (a replacement keeps that deadline),
// on a click, or through either button.
class BannerHost : public QWidget {
    Q_OBJECT

public:
    BannerHost(QWidget* parent, NotificationCenter& center, Clock& clock, WindowOpener* opener = nullptr,
        qreal maxWidth = std::numeric_limits<qreal>::infinity());
    ~BannerHost() override;

    // Keeps the card below the controls along the top of the host's area (a sheet's Close button and
    // back arrow, a window's tab bar), so a banner never hides what the user may want to press.
    void setKeepsClearOfHeader(bool keepsClear);

    bool isShowingBanner() const { return m_shown; }
    const BannerData& data() const { return m_data; }
    // What "Show Detail" opens the log with; none where no window is to be opened.
    WindowOpener* windowOpener() const { return m_opener; }

Q_SIGNALS:
    void bannerShown();
    void bannerHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void receive(const BannerData& data);
    // Whether this host is the one of its centre that shows requests now.
    bool isFrontmost() const;
    void hide();
    void refreshCard();
    void fitToParent();
    // Where the card's area begins in the parent: its top, or under the header's controls.
    int areaTop() const;
    void scheduleHide(double seconds);
    void animateCard(bool in);

    NotificationCenter& m_center;
    Clock& m_clock;
    WindowOpener* m_opener;
    qreal m_maxWidth;
    BannerData m_data;
    bool m_shown = false;
    bool m_keepsClearOfHeader = false;
    QFrame* m_card;
    QLabel* m_title;
    QLabel* m_detail;
    QPushButton* m_showDetail;
    QPushButton* m_action;
    QLabel* m_closeMark;
    QParallelAnimationGroup* m_transition;
    QPropertyAnimation* m_fade;
    QPropertyAnimation* m_move;
    ObservationToken m_showObservation;
    ObservationToken m_withdrawObservation;
};

} // namespace quillmar
