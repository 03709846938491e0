#pragma once

#include <QWidget>

namespace quillmar::safari {

class QMEmptyButton;
class QMExtensionManager;
class QMKeyCustomLayout;
class QMKeyInfoViewController;

// The paired-key pages: a tile per key and one to add a key, two to a page, arrows to page through
// them, and tabs that bring the application's keys or passwords forward.
class QMKeysViewController : public QWidget {
    Q_OBJECT

public:
    static constexpr int ViewWidth = 300;
    static constexpr int ViewHeight = 240;

    explicit QMKeysViewController(QMExtensionManager& manager, QWidget* parent = nullptr);

    // Rebuilds the tiles from the link's key data.
    void reloadKeys();
    void updateArrows();
    void clickedLeftArrow();
    void clickedRightArrow();

    QMKeyCustomLayout* customLayout() const { return m_customLayout; }
    QMEmptyButton* leftImage() const { return m_leftImage; }
    QMEmptyButton* rightImage() const { return m_rightImage; }
    double leftOpacity() const { return m_leftOpacity; }
    double rightOpacity() const { return m_rightOpacity; }
    QList<QMKeyInfoViewController*> keyTiles() const;

Q_SIGNALS:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static void setOpacity(QWidget* widget, double opacity);

    QMExtensionManager& m_manager;
    QMKeyCustomLayout* m_customLayout;
    QMEmptyButton* m_leftImage;
    QMEmptyButton* m_rightImage;
    double m_leftOpacity = 0;
    double m_rightOpacity = 0;
};

} // namespace quillmar::safari
