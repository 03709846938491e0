#pragma once

#include <QLabel>

namespace quillmar {

// Small print in the secondary colour; it keeps its size and colour whatever font its container sets.
class Footnote : public QLabel {
    Q_OBJECT

public:
    explicit Footnote(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
    bool m_applying = false;
};

} // namespace quillmar
