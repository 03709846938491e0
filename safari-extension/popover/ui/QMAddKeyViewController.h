#pragma once

#include <functional>

#include <QWidget>

namespace quillmar::safari {

class QMEmptyButton;

// The last tile of the key pages: it asks the application to add a key.
class QMAddKeyViewController : public QWidget {
    Q_OBJECT

public:
    explicit QMAddKeyViewController(std::function<void(const QString&)> openApp, QWidget* parent = nullptr);

    QMEmptyButton* addButton() const { return m_addButton; }

private:
    QMEmptyButton* m_addButton;
};

} // namespace quillmar::safari
