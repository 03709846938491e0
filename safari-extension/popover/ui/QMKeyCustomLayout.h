#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillmar::safari {

// The strip of tiles, two to a page: the tiles are placed together, in one pass, once all are made.
class QMKeyCustomLayout : public QWidget {
    Q_OBJECT

public:
    static constexpr int StripWidth = 240;

    explicit QMKeyCustomLayout(QWidget* parent = nullptr);

    void clear();
    void add(QWidget* tile);
    void layoutChildren();
    void nextPage();
    void previousPage();
    qsizetype pageCount() const;

    const QList<QPointer<QWidget>>& childViews() const { return m_childViews; }
    qsizetype currentPage() const { return m_currentPage; }
    void setCurrentPage(qsizetype page) { m_currentPage = page; }
    double horizontalPadding() const { return m_horizontalPadding; }

private:
    QList<QPointer<QWidget>> m_childViews;
    double m_horizontalPadding = 20.0;
    qsizetype m_currentPage = 0;
};

} // namespace quillmar::safari
