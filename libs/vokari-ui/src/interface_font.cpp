#include "vokari/ui/interface_font.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>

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

bool writes_cjk(const QList<QFontDatabase::WritingSystem>& systems) {
    return systems.contains(QFontDatabase::SimplifiedChinese) || systems.contains(QFontDatabase::TraditionalChinese) ||
           systems.contains(QFontDatabase::Japanese) || systems.contains(QFontDatabase::Korean);
}

// A proportional face for Latin that has no Chinese, Japanese or Korean of its own.
bool latin_only(const QString& family) {
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) return false;
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) && !writes_cjk(systems) && !QFontDatabase::isFixedPitch(family) &&
           !QFontDatabase::isPrivateFamily(family);
}

// A face with a medium cut of its own. Without one, the labels' weight 500 draws the Latin at its
// regular while the Chinese face's strokes beside it read heavier; with one, the two match.
bool has_medium(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&family](const QString& style) {
        const int weight = QFontDatabase::weight(family, style);
        return weight >= 450 && weight <= 550 && !QFontDatabase::italic(family, style);
    });
}

// The installed family a name or an alias ("Sans Serif") resolves to.
QString resolved(const QString& family) { return QFontInfo(QFont(family)).family(); }

}  // namespace

QString latin_lead_family(const QString& interface_family) {
    if (!writes_cjk(QFontDatabase::writingSystems(interface_family))) return {};
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Windows' own interface face before whatever a generic name resolves to there (Arial).
    QStringList candidates{system, resolved(system)};
    candidates << QStringLiteral("Segoe UI") << QStringLiteral("Noto Sans") << QStringLiteral("Inter")
               << QStringLiteral("Cantarell") << QStringLiteral("DejaVu Sans") << QStringLiteral("Liberation Sans")
               << resolved(QStringLiteral("sans-serif")) << QStringLiteral("Arial");
#ifndef Q_OS_WIN
    // Windows draws its own interface face beside its Chinese one as a pair; elsewhere the common
    // system faces (DejaVu Sans) have no medium, and a label at 500 reads lighter than its Han.
    for (const QString& family : candidates) {
        if (latin_only(family) && has_medium(family)) return family;
    }
#endif
    for (const QString& family : candidates) {
        if (latin_only(family)) return family;
    }
    return {};
}

QStringList interface_families(const QString& interface_family) {
    const QString lead = latin_lead_family(interface_family);
    return lead.isEmpty() ? QStringList{interface_family} : QStringList{lead, interface_family};
}

void apply_interface_font(const QString& interface_family) {
    const QStringList families = interface_families(interface_family);
    QFont font = QGuiApplication::font();
    font.setFamilies(families);
    QGuiApplication::setFont(font);
    if (families.size() > 1) {
        QFont::removeSubstitutions(families.first());
        QFont::insertSubstitution(families.first(), interface_family);
    }
}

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
