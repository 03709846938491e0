#pragma once

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace quillmar::safari {

// The paired-key pages' arithmetic: two tiles a page, the arrows' opacity, where each tile sits on the
// strip, and what a key entry shows.
namespace KeyPages {

qsizetype pageCount(qsizetype tiles);
// The opacity of the left and the right arrow.
std::pair<double, double> arrowOpacity(qsizetype currentPage, qsizetype pages);
// The x of tile `index` of tiles `tileWidth` wide, `padding` apart, on page `page`.
double tileX(qsizetype index, double tileWidth, double padding, qsizetype page);
// The page shown after a reload: the same one, unless the tiles no longer reach it.
qsizetype clampedPage(qsizetype currentPage, qsizetype tiles);

struct KeyTile {
    QString name;
    QString uid;
    bool inRange = false;
    int percent = 0;
    bool charging = false;

    static KeyTile fromEntry(const QJsonValue& entry);
    QString batteryText() const { return QString::number(percent) + u'%'; }
    QString rangeText() const;
    // The application's page that the tile's settings button opens.
    QString settingsPage() const { return QStringLiteral("quillmars/") + uid; }
    // The battery and range texts' colour.
    QColor textColor() const;
};

} // namespace KeyPages

// The battery gauge's state: the level it draws and its colours.
struct BatteryGauge {
    float progress = 0;
    bool inRange = false;
    bool charging = false;

    // The level is kept between 0.01 and 1.
    static BatteryGauge make(float progress, bool inRange, bool charging);
    QColor borderColor() const;
    QColor batteryColor() const;
};

} // namespace quillmar::safari
