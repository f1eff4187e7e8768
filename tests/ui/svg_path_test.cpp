/*
 * Feeds SVG path strings to parse_svg_path and compares the resulting QPainterPath with geometry
 * worked out by hand. Straight lines are compared element by element. Curves are judged by where
 * they pass, end or reach in their bounding box, so the tests don't depend on how many segments an
 * arc is built from. Most tests go through one helper that records a failed parse and carries on
 * with an empty path; the malformed strings call the parser directly.
 */
#include "vokari/ui/svg_path.hpp"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>

using vokari::ui::parse_svg_path;

namespace {

// Distance from `p` to the nearest point of the path, sampled finely.
double distance_to(const QPainterPath& path, QPointF p) {
    // Starts above any distance these small drawings can give, so the first sample replaces it.
    double best = 1e9;
    // Both ends count, as i / 4000.0 runs from 0 to 1 inclusive, the range pointAtPercent accepts.
    for (int i = 0; i <= 4000; ++i) {
        const QPointF q = path.pointAtPercent(i / 4000.0);
        best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
    }
    return best;
}

// A refused string fails the test here but still returns a path, since ASSERT macros can't be used
// in a function that returns a value.
QPainterPath parsed(const char* data) {
    auto path = parse_svg_path(QString::fromUtf8(data));
    EXPECT_TRUE(path.has_value()) << data;
    return path.value_or(QPainterPath());
}

}  // namespace

TEST(SvgPath, LinesWithImplicitRepeatsAndRelativeCommands) {
    const QPainterPath abs = parsed("M1 1 L5 5 9 1");
    // The count is asserted first because elementAt must not be called with an index past the end.
    ASSERT_EQ(abs.elementCount(), 3);
    EXPECT_EQ(QPointF(abs.elementAt(2)), QPointF(9, 1));

    // Pairs after a relative move are relative lines; H and V keep the other coordinate.
    const QPainterPath rel = parsed("m1 1 2 2 h3 v-4 H0 V10 z");
    // One move, five lines, and the line that z adds back to the start (1, 1), because the path
    // stood at (0, 10).
    ASSERT_EQ(rel.elementCount(), 7);
    EXPECT_EQ(QPointF(rel.elementAt(1)), QPointF(3, 3));
    EXPECT_EQ(QPointF(rel.elementAt(2)), QPointF(6, 3));
    EXPECT_EQ(QPointF(rel.elementAt(3)), QPointF(6, -1));
    EXPECT_EQ(QPointF(rel.elementAt(4)), QPointF(0, -1));
    EXPECT_EQ(QPointF(rel.elementAt(5)), QPointF(0, 10));
    EXPECT_EQ(QPointF(rel.elementAt(6)), QPointF(1, 1));
}

TEST(SvgPath, NumberForms) {
    // 1e1 is 10, a command letter ends a number, -.5 needs no leading zero, and the second minus
    // sign starts the next number.
    const QPainterPath p = parsed("M1e1,2.5L-.5-3");
    ASSERT_EQ(p.elementCount(), 2);
    EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(10, 2.5));
    EXPECT_EQ(QPointF(p.elementAt(1)), QPointF(-0.5, -3));
}

struct ArcCase {
    const char* name;
    const char* data;
    QPointF through;
};

// Only a point on the way tells the flags apart, since each choice of arc joins the same ends. The
// speaker wave has a chord of 7 and radius 5, so it bulges 5 - sqrt(25 - 12.25) = 1.43 to x 16.93;
// swept the other way it would reach 14.07.
class SvgArc : public testing::TestWithParam<ArcCase> {};

// Every arc of the icons passes through the point its drawing names.
TEST_P(SvgArc, PassesThroughTheNamedPoint) {
    const ArcCase& c = GetParam();
    EXPECT_LT(distance_to(parsed(c.data), c.through), 0.06) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Icons, SvgArc,
                         testing::Values(ArcCase{"refresh upper", "M20 11 A8 8 0 0 0 5.1 8", {13.64, 4.11}},
                                         ArcCase{"refresh lower", "M4 13 A8 8 0 0 0 18.9 16", {10.36, 19.89}},
                                         ArcCase{"speaker wave", "M15.5 8.5 A5 5 0 0 1 15.5 15.5", {16.93, 12}},
                                         ArcCase{"mic stand", "M5 11 A7 7 0 0 0 19 11", {12, 18}},
                                         ArcCase{"headphone band", "M3 12 A9 9 0 0 1 21 12", {12, 3}},
                                         ArcCase{"user shoulders", "M4 19 A8 8 0 0 1 20 19", {12, 11}},
                                         ArcCase{"moon inner", "M20 14.5 A8 8 0 0 1 9.5 4", {11.2, 12.8}},
                                         ArcCase{"moon outer", "M9.5 4 A8 8 0 1 0 20 14.5", {5.26, 14.43}},
                                         ArcCase{"return corner", "M20 11 A3 3 0 0 1 17 14", {17 + 3 * std::cos(M_PI / 4),
                                                                                              11 + 3 * std::sin(M_PI / 4)}}),
                         [](const testing::TestParamInfo<ArcCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "mic stand" becomes "mic_stand". Two cases must not share
                             // a name.
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (ch == ' ') ch = '_';
                             return s;
                         });

TEST(SvgPath, CirclesAndMeridians) {
    // The magnifier's ring: two half circles of radius 7 about (11, 11).
    const QRectF ring = parsed("M11 4 A7 7 0 1 1 11 18 A7 7 0 1 1 11 4").boundingRect();
    EXPECT_NEAR(ring.left(), 4, 0.02);
    EXPECT_NEAR(ring.right(), 18, 0.02);
    EXPECT_NEAR(ring.top(), 4, 0.02);
    EXPECT_NEAR(ring.bottom(), 18, 0.02);
    // The globe's meridians bulge to x 15.28 (clockwise) and 8.72 (counter-clockwise).
    EXPECT_NEAR(parsed("M12 3 A14 14 0 0 1 12 21").boundingRect().right(), 15.28, 0.02);
    // Half the chord is 9, so the centre lies sqrt(196 - 81) = 10.72 from it and the bulge is 14 -
    // 10.72 = 3.28 to either side of x 12.
    EXPECT_NEAR(parsed("M12 3 A14 14 0 0 0 12 21").boundingRect().left(), 8.72, 0.02);
}

TEST(SvgPath, ArcEdgeCases) {
    // Too small a radius grows until the arc reaches its end.
    const QPainterPath grown = parsed("M0 0 A1 1 0 0 1 10 0");
    // The ends are 10 apart, so the radius goes from 1 to 5 and the arc becomes a half circle with
    // its top at y -5.
    EXPECT_EQ(grown.currentPosition(), QPointF(10, 0));
    EXPECT_NEAR(grown.boundingRect().top(), -5, 0.02);
    // A zero radius is a straight line; an arc onto its own start draws nothing.
    EXPECT_EQ(parsed("M0 0 A0 3 0 0 1 4 4").elementCount(), 2);
    EXPECT_EQ(parsed("M2 2 A3 3 0 0 1 2 2").elementCount(), 1);
    // Flags may stand without separators.
    EXPECT_EQ(parsed("M0 0 a2 2 0 011 1").currentPosition(), QPointF(1, 1));
}

TEST(SvgPath, QuadraticAndCubicSmoothForms) {
    // T mirrors the last control point (5, 5) about (10, 0) to (15, -5). Each curve reaches half
    // its control point's height, hence 2.5 and -2.5.
    const QPainterPath q = parsed("M0 0 Q5 5 10 0 T20 0");
    EXPECT_EQ(q.currentPosition(), QPointF(20, 0));
    EXPECT_NEAR(q.boundingRect().bottom(), 2.5, 0.01);
    EXPECT_NEAR(q.boundingRect().top(), -2.5, 0.01);
    const QPainterPath c = parsed("M0 0 C0 4 4 4 4 0 S8 -4 8 0");
    EXPECT_EQ(c.currentPosition(), QPointF(8, 0));
    // S mirrors (4, 4) about (4, 0) to (4, -4). With both control points at y -4 the curve peaks
    // at three quarters of that, -3.
    EXPECT_NEAR(c.boundingRect().top(), -3, 0.01);
}

TEST(SvgPath, RefusesMalformedData) {
    // In order: half a pair, a command without numbers, an unknown letter, a number after Z, no
    // command at all, an arc flag other than 0 or 1, and letters in place of numbers.
    for (const char* bad : {"M 1", "M1 1 L", "M1 1 X 2 2", "M1 1 Z 3", "1 1", "M1 1 A2 2 0 2 0 3 3", "M1 1 L a b"}) {
        EXPECT_FALSE(parse_svg_path(QString::fromUtf8(bad)).has_value()) << bad;
    }
    // Empty or blank data is a valid path, not an error.
    EXPECT_TRUE(parse_svg_path(u"").has_value());
    EXPECT_TRUE(parse_svg_path(u"  ").has_value());
}
