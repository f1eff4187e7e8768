#include "vokari/ui/interface_font.hpp"

#include "vokari/api/languages.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "offscreen_app.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <QTextLayout>

namespace {

using vokari::ui::interface_families;
using vokari::ui::interface_font_family;
using vokari::ui::latin_lead_family;

// The families a label's glyphs come from, laid out in `families` at `weight`.
QSet<QString> faces_of(const QString& text, const QStringList& families, QFont::Weight weight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(13);
    font.setWeight(weight);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces.insert(run.rawFont().familyName());
    return faces;
}

TEST(InterfaceFont, LatinAndChineseOfALabelShareOneFaceAtEachWeight) {
    offscreen_app();
    // A Latin-only system face (the default on many desktops), whose Han characters would come from
    // a fallback of another weight and often a Japanese cut, and one that writes both.
    for (const char* system : {"DejaVu Sans", "Noto Sans CJK SC"}) {
        const QString family = interface_font_family(QString::fromLatin1(system));
        SCOPED_TRACE(family.toStdString());
        ASSERT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese));
        EXPECT_FALSE(QFontDatabase::isFixedPitch(family));
        for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            EXPECT_EQ(faces_of(QStringLiteral("复制 Copy 设置密钥 Set key"), {family}, weight).size(), 1) << weight;
        }
    }
}

// A Chinese interface face goes behind a Latin one: the apostrophe of "app’s" is the Latin face's
// (a Chinese face draws it full-width), Han stays in the Chinese face, and no third face (a
// system fallback) draws any of a label, at any weight.
TEST(InterfaceFont, LatinLeadsAChineseFaceAndHanStaysInIt) {
    offscreen_app();
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (!QFontDatabase::hasFamily(cjk)) GTEST_SKIP() << "no Chinese face installed";
    const QString lead = latin_lead_family(cjk);
    ASSERT_FALSE(lead.isEmpty());
    EXPECT_FALSE(QFontDatabase::writingSystems(lead).contains(QFontDatabase::SimplifiedChinese));
    const QStringList families = interface_families(cjk);
    EXPECT_EQ(families, (QStringList{lead, cjk}));
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold}) {
        SCOPED_TRACE(weight);
        EXPECT_EQ(faces_of(QString::fromUtf8("’ “ ” ‘ Copy"), families, weight), QSet<QString>{lead});
        EXPECT_EQ(faces_of(QStringLiteral("设置密钥"), families, weight), QSet<QString>{cjk});
        EXPECT_EQ(faces_of(QString::fromUtf8("Open your meeting app’s 会议 settings"), families, weight),
                  (QSet<QString>{lead, cjk}));
    }
}

// Labels at weight 500 (the window's medium) beside Han: where a Latin interface face with a
// medium cut is installed, the lead is one, so that the Latin is not drawn at its regular and
// lighter than the Chinese strokes beside it.
TEST(InterfaceFont, TheLatinLeadHasAMediumWhereOneIsInstalled) {
    offscreen_app();
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (!QFontDatabase::hasFamily(cjk)) GTEST_SKIP() << "no Chinese face installed";
    const QStringList faces{QStringLiteral("Noto Sans"), QStringLiteral("Inter"), QStringLiteral("Cantarell")};
    const bool any = std::any_of(faces.begin(), faces.end(), [](const QString& f) { return QFontDatabase::hasFamily(f); });
    if (!any) GTEST_SKIP() << "no Latin interface face with a medium installed";
    const QString lead = latin_lead_family(cjk);
    QFont medium(lead);
    medium.setWeight(QFont::Medium);
    EXPECT_EQ(QFontInfo(medium).weight(), int(QFont::Medium)) << lead.toStdString();
}

// A face that writes no Chinese needs no lead: the list is the face alone.
TEST(InterfaceFont, ALatinFaceTakesNoLead) {
    offscreen_app();
    const QString latin = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(latin)) GTEST_SKIP() << "no DejaVu Sans installed";
    EXPECT_TRUE(latin_lead_family(latin).isEmpty());
    EXPECT_EQ(interface_families(latin), QStringList{latin});
}

// Every language list names each language in its own script: each of those names draws in the
// window's font without a missing glyph (an empty box), whichever installed face writes it.
TEST(InterfaceFont, EveryLanguageNameDrawsWithoutAMissingGlyph) {
    offscreen_app();
    const QString family = interface_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont font;
    font.setFamilies(interface_families(family));
    font.setPixelSize(14);
    for (const vokari::api::SpeechLanguage& language : vokari::api::speech_languages()) {
        const QString name = QString::fromUtf8(language.native_name.data(), qsizetype(language.native_name.size()));
        SCOPED_TRACE(name.toStdString());
        QTextLayout layout(name, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        // Where no installed face writes a script Qt lays its run out in boxes, a stand-in with no
        // character map; glyph 0 is a real face's own missing-glyph box.
        QStringList boxed;
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            if (run.rawFont().fontTable("cmap").isEmpty()) {
                boxed.push_back(QStringLiteral("boxes, no face"));
            } else if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) {
                boxed.push_back(run.rawFont().familyName());
            }
        }
        EXPECT_TRUE(boxed.isEmpty()) << language.code << " boxed in " << boxed.join(u", ").toStdString();
    }
}

TEST(InterfaceFont, AFaceThatWritesBothIsKept) {
    offscreen_app();
    EXPECT_EQ(interface_font_family(QStringLiteral("Noto Sans CJK SC")), QStringLiteral("Noto Sans CJK SC"));
}

TEST(InterfaceFont, NoFamilyThatWritesBothKeepsTheSystemFace) {
    offscreen_app();
    // Without such a family installed the system's own face is the best there is; with one, an
    // unknown name still resolves to a face that writes both.
    const QString unknown = QStringLiteral("No Such Face 7f3a");
    const QString picked = interface_font_family(unknown);
    const bool any = !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
    if (!any) {
        EXPECT_EQ(picked, unknown);
    } else {
        EXPECT_TRUE(QFontDatabase::writingSystems(picked).contains(QFontDatabase::SimplifiedChinese));
    }
}

}  // namespace
