#include "vokari/ui/interface_font.hpp"

#include <QFontDatabase>
#include <QSet>

namespace vokari::ui {

namespace {

bool writes_both(const QString& family) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) && systems.contains(QFontDatabase::SimplifiedChinese);
}

qsizetype weight_count(const QString& family) {
    QSet<int> weights;
    for (const QString& style : QFontDatabase::styles(family)) weights.insert(QFontDatabase::weight(family, style));
    return weights.size();
}

// The simplified-Chinese cut of a family made for several Chinese, Japanese and Korean regions.
bool simplified_cut(const QString& family) {
    return family.endsWith(QLatin1String(" SC")) || family.endsWith(QLatin1String(" CN"));
}

}  // namespace

QString interface_font_family(const QString& system_family) {
    if (writes_both(system_family)) return system_family;
    QString best;
    qsizetype best_weights = 0;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (QFontDatabase::isFixedPitch(family) || QFontDatabase::isPrivateFamily(family) || !writes_both(family)) continue;
        const qsizetype weights = weight_count(family);
        if (weights > best_weights || (weights == best_weights && simplified_cut(family) && !simplified_cut(best))) {
            best = family;
            best_weights = weights;
        }
    }
    return best.isEmpty() ? system_family : best;
}

}  // namespace vokari::ui
