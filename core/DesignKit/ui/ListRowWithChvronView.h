#pragma once

#include <functional>

#include <QAbstractButton>

class QLabel;

namespace quillmar {

// A clickable form row: title, detail at the trailing edge and a chevron saying it leads on. A click
// anywhere on it, text or chevron, runs the action once.
class ListRowWithChvronView : public QAbstractButton {
    Q_OBJECT

public:
    ListRowWithChvronView(
        const QString& title, const QString& detail, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_action;
};

} // namespace quillmar
