#pragma once

#include <functional>

#include <QObject>
#include <QSize>

class QWidget;

namespace quillmar {

// Reports the size a widget is laid out at, each time it changes. Owned by the widget.
class SizeReader : public QObject {
    Q_OBJECT

public:
    SizeReader(QWidget* widget, std::function<void(QSize)> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    std::function<void(QSize)> m_onChange;
    QSize m_last;
};

SizeReader* readSize(QWidget* widget, std::function<void(QSize)> onChange);

} // namespace quillmar
