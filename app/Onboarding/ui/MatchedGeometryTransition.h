#pragma once

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QString>

namespace quillmar {

// Carries one element shared by two screens across a switch between them: a picture of the element
// travels, over `host`, from where it sat on the leaving screen to where it sits on the arriving
// one, while the arriving screen's own element stays invisible; at the end the picture goes and the
// real element shows. The element is the child named `id` on each screen; its frame is the box of
// what it draws (its children), so a header stretched across a column and the same header at its
// natural width match.
class MatchedGeometryTransition : public QObject {
    Q_OBJECT

public:
    // The length of an animation that names none.
    static constexpr int DefaultMilliseconds = 350;

    MatchedGeometryTransition(QString id, QWidget& host, QObject* parent = nullptr);
    ~MatchedGeometryTransition() override;

    // Takes the element's frame and picture from the leaving screen, while it still shows.
    void capture(QWidget& from);
    // Once the arriving screen shows: starts the flight to its element. Does nothing (false) unless
    // both screens show the element.
    bool start(QWidget& to);
    // Ends at once, as if the animation had run out.
    void finish();

    bool isRunning() const;
    // The travelling picture, in the host's coordinates; null when nothing travels.
    QLabel* floatingCopy() const { return m_copy; }
    QPropertyAnimation* animation() const { return m_move; }
    QRect startGeometry() const { return m_from; }
    QRect endGeometry() const { return m_to; }

    // The element's frame on `screen` in `host` coordinates; empty when `screen` does not show it.
    static QRect frameOf(const QString& id, QWidget& screen, QWidget& host);

Q_SIGNALS:
    void finished();

private:
    static QWidget* element(const QString& id, QWidget& screen);

    QString m_id;
    QWidget& m_host;
    QPointer<QLabel> m_copy;
    QPointer<QWidget> m_target;
    QPointer<QGraphicsOpacityEffect> m_hidden;
    QPointer<QPropertyAnimation> m_move;
    QRect m_from;
    QRect m_to;
    QPixmap m_picture;
};

} // namespace quillmar
