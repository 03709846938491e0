#pragma once

#include <limits>

#include <QMargins>
#include <QWidget>

#include "core/DesignKit/BannerData.h"
#include "core/Foundation/NotificationCenter.h"

class QFrame;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QVariantAnimation;
class QLabel;
class QPushButton;

namespace quillmar {

class Clock;
class WindowOpener;

// Shows the banners requested through `BannerView` over one window or sheet: a card at the top of
// the host's area, at most `maxWidth` wide and centred, kept on top of its parent and resized with
// it. While a card is on screen the parent's content moves down to make room for it (as far as the
// content can spare the height), so the card hides no title or field under it. At most one card at
// a time; the last request wins. A card leaves at the deadline of the card that came on screen (a
// replacement keeps that deadline), on a click, or through either button.
class BannerHost : public QWidget {
    Q_OBJECT

public:
    BannerHost(QWidget* parent, NotificationCenter& center, Clock& clock, WindowOpener* opener = nullptr,
        qreal maxWidth = std::numeric_limits<qreal>::infinity());

    bool isShowingBanner() const { return m_shown; }
    const BannerData& data() const { return m_data; }

Q_SIGNALS:
    void bannerShown();
    void bannerHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void receive(const BannerData& data);
    void hide();
    void refreshCard();
    void fitToParent();
    void scheduleHide(double seconds);
    void animateCard(bool in);
    // The room a card of `cardHeight` takes above the content, as much of it as the parent can spare.
    int roomFor(int cardHeight) const;
    void keepRoom(int height);

    NotificationCenter& m_center;
    Clock& m_clock;
    WindowOpener* m_opener;
    qreal m_maxWidth;
    BannerData m_data;
    bool m_shown = false;
    QFrame* m_card;
    QLabel* m_title;
    QLabel* m_detail;
    QPushButton* m_showDetail;
    QPushButton* m_action;
    QLabel* m_closeMark;
    QParallelAnimationGroup* m_transition;
    QPropertyAnimation* m_fade;
    QPropertyAnimation* m_move;
    QVariantAnimation* m_room;
    int m_keptRoom = 0;
    // The parent layout's own margins, from before the host moved its content.
    QMargins m_parentMargins;
    ObservationToken m_showObservation;
    ObservationToken m_withdrawObservation;
};

} // namespace quillmar
