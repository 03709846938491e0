#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QWidget>

#include "core/DesignKit/ui/ActivityIndicator.h"

class QLabel;

namespace quillmar::safari {

class QMCustomButton;
class QMExtensionManager;

// The popover's status screen: the link's state as a title and a subtitle, a turning image while it
// connects, and the end-user agreement prompt once the application is proven and the agreement not
// accepted, whose button opens the application's set-up page.
class SafariExtensionViewController : public QWidget {
    Q_OBJECT

public:
    static constexpr int ViewWidth = 300;
    static constexpr int ViewHeight = 240;

    explicit SafariExtensionViewController(QMExtensionManager& manager, QWidget* parent = nullptr);

    void updateStatus(const QJsonValue& message);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subtitleLabel() const { return m_subtitleLabel; }
    QMCustomButton* primaryButton() const { return m_primaryButton; }
    ActivityIndicator* loadingImageView() const { return m_loadingImageView; }
    // A frame measured from the view's bottom edge, as the screen's layout gives it, in widget coordinates.
    static QRect fromBottom(double x, double y, double width, double height);

Q_SIGNALS:
    // The key data arrived while this screen shows: the popover closes.
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buttonClicked();

    QMExtensionManager& m_manager;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
    QMCustomButton* m_primaryButton;
    QPointer<ActivityIndicator> m_loadingImageView;
    bool m_isReady = false;
};

} // namespace quillmar::safari
