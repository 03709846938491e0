#pragma once

#include <QLabel>

namespace quillmar {

// A screen's heading: centred across the full width, wrapping, in the headline style, with the large
// gap below it. `SubHeadline` is the same in the surrounding font.
class Headline : public QLabel {
    Q_OBJECT

public:
    explicit Headline(const QString& title, QWidget* parent = nullptr);

protected:
    Headline(const QString& title, bool headlineFont, QWidget* parent);

    bool event(QEvent* event) override;

private:
    void keepGapBelow();
};

} // namespace quillmar
