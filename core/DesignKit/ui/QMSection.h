#pragma once

#include <QWidget>

#include "core/DesignKit/QMSectionStyle.h"

namespace quillmar {

// A section: an optional header, the content and an optional footer, stacked with nothing added
// around them. The style is recorded; both styles draw the same.
class QMSection : public QWidget {
    Q_OBJECT

public:
    QMSection(QWidget* content, QWidget* header, QWidget* footer, QMSectionStyle style = QMSectionStyle::form,
        QWidget* parent = nullptr);
    // The title, shown as given, is the header; there is no footer.
    QMSection(
        const QString& title, QWidget* content, QMSectionStyle style = QMSectionStyle::form, QWidget* parent = nullptr);

    QMSectionStyle style() const { return m_style; }
    QWidget* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    QWidget* footer() const { return m_footer; }

private:
    QMSectionStyle m_style;
    QWidget* m_header;
    QWidget* m_content;
    QWidget* m_footer;
};

} // namespace quillmar
