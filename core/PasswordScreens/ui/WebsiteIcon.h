#pragma once

#include <optional>

#include <QUrl>
#include <QWidget>

#include "core/PasswordScreens/WebsiteIconSources.h"

class QLabel;

namespace quillmar {

class WebsiteIconViewModel;
class WebsiteNameIcon;

namespace websiteicon_detail {
// The site's icon stretched over a `side`-px square with rounded corners, for the screen's pixel ratio.
QPixmap roundedIcon(const QImage& image, int side, qreal devicePixelRatio);
} // namespace websiteicon_detail

// An item's website icon, 24 px square: the site's icon once the loader has it and website icons are
// on, the letter icon otherwise. Each time it comes on screen it asks again (the loader answers
// repeats from memory); the address and `forceReload` are fixed when it is made.
class WebsiteIcon : public QWidget {
    Q_OBJECT

public:
    WebsiteIcon(const QString& title, std::optional<QUrl> url, bool forceReload, WebsiteIconSources sources,
        QWidget* parent = nullptr);

    WebsiteIconViewModel& viewModel() const { return *m_viewModel; }
    bool showsWebsiteImage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    WebsiteIconViewModel* m_viewModel;
    QLabel* m_image;
    WebsiteNameIcon* m_letters;
};

} // namespace quillmar
