#include "safari-extension/popover/KeyPages.h"

#include <algorithm>
#include <cmath>

#include "safari-extension/Models/JSONValue.h"

namespace quillmar::safari {

namespace KeyPages {

qsizetype pageCount(qsizetype tiles)
{
    return qsizetype(std::ceil(double(tiles) * 0.5));
}

std::pair<double, double> arrowOpacity(qsizetype currentPage, qsizetype pages)
{
    if (pages <= 1) {
        return { 0.0, 0.0 };
    }
    return { currentPage == 0 ? 0.5 : 1.0, currentPage < pages - 1 ? 1.0 : 0.5 };
}

double tileX(qsizetype index, double tileWidth, double padding, qsizetype page)
{
    return double(index) * (tileWidth + padding) - double(page) * (2 * tileWidth + padding);
}

qsizetype clampedPage(qsizetype currentPage, qsizetype tiles)
{
    return std::clamp<qsizetype>(currentPage, 0, std::max<qsizetype>(pageCount(tiles) - 1, 0));
}

KeyTile KeyTile::fromEntry(const QJsonValue& entry)
{
    using JSONValue::member;
    KeyTile tile;
    tile.name = JSONValue::textValue(member(entry, QStringLiteral("name")));
    tile.uid = JSONValue::textValue(member(entry, QStringLiteral("uid")));
    tile.inRange = JSONValue::boolValue(member(entry, QStringLiteral("inRange")));
    const int raw = int(JSONValue::integerValue(member(entry, QStringLiteral("batteryPercent"))));
    tile.percent = raw < 128 ? raw : raw - 128;
    tile.charging = raw > 127;
    return tile;
}

QString KeyTile::rangeText() const
{
    return inRange ? QStringLiteral("In Range") : QStringLiteral("Searching");
}

QColor KeyTile::textColor() const
{
    // A key out of range is told by a quieter grey, but one that still reads: the light grey of the
    // gauge (1.6:1 on the tile's white) deepened to 4.6:1.
    return inRange ? QColor(Qt::black) : QColor(0x76, 0x75, 0x75);
}

} // namespace KeyPages

BatteryGauge BatteryGauge::make(float progress, bool inRange, bool charging)
{
    return { progress < 0.01f ? 0.01f : std::min(progress, 1.0f), inRange, charging };
}

// Out of range the whole gauge greys out. The light grey (0.804, 0.8, 0.8) left its outline at 1.6:1
// on the white tile, where the gauge all but vanished; this one keeps the 3:1 of a mark.
static QColor outOfRangeGrey()
{
    return QColor(0x95, 0x94, 0x94);
}

QColor BatteryGauge::borderColor() const
{
    return inRange ? QColor::fromRgbF(0.4f, 0.4f, 0.4f) : outOfRangeGrey();
}

QColor BatteryGauge::batteryColor() const
{
    if (!inRange) {
        return outOfRangeGrey();
    }
    if (charging) {
        return QColor::fromRgbF(0.0f, 0.522f, 0.961f);
    }
    if (progress > 0.5f) {
        return QColor::fromRgbF(0.369f, 0.745f, 0.494f);
    }
    if (progress >= 0.25f) {
        return QColor::fromRgbF(0.91f, 0.902f, 0.384f);
    }
    return QColor::fromRgbF(0.941f, 0.333f, 0.333f);
}

} // namespace quillmar::safari
