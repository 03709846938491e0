#pragma once

#include <QList>
#include <QPair>
#include <QTabWidget>

#include "core/DesignKit/ui/WindowOpener.h"

namespace quillmar {

class NotificationCenter;

// One tab per family of components, each showing its members in their states.
class GalleryWindow : public QTabWidget, public WindowOpener {
    Q_OBJECT

public:
    explicit GalleryWindow(NotificationCenter& center, QWidget* parent = nullptr);

    void openWindow(const QString& identifier) override;

    // Each page with the file name its screenshot takes.
    QList<QPair<QString, QWidget*>> pages() const { return m_pages; }
    // Puts one banner of each kind on the banner page's hosts.
    void showBanners();

private:
    void addPage(const QString& name, const QString& title, QWidget* page);
    QWidget* tokensPage();
    QWidget* buttonsPage();
    QWidget* fieldsPage();
    QWidget* listsPage();
    QWidget* formsPage();
    QWidget* iconsPage();
    QWidget* bannersPage();
    QWidget* navigationPage();

    NotificationCenter& m_center;
    QList<QPair<QString, QWidget*>> m_pages;
};

} // namespace quillmar
