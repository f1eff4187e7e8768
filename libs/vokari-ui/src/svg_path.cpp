/*
 * Parses SVG path data into a QPainterPath. Reader moves a single cursor through the text, and
 * parse_svg_path loops over commands, asking it for the arguments each one needs. Between commands
 * the loop carries the current point, the start of the subpath, the last control point and the
 * previous command, which relative and smooth commands depend on. Arcs go through arc_to, which
 * turns them into cubic curves.
 */
#include "vokari/ui/svg_path.hpp"

#include <QPointF>

#include <cmath>
#include <numbers>

namespace vokari::ui {

namespace {

// Keeps only a view, so the text must outlive the reader. A failed read may leave the cursor
// moved, so the caller has to give up rather than try another kind of token.
class Reader {
public:
    explicit Reader(QStringView s) : s_(s) {}

    void skip_separators() {
        while (i_ < s_.size() && (s_[i_].isSpace() || s_[i_] == u',')) ++i_;
    }
    bool at_end() {
        skip_separators();
        return i_ >= s_.size();
    }
    // Looks at one character without consuming it; a lone "-" passes here and fails later in
    // number().
    bool next_is_number() {
        skip_separators();
        if (i_ >= s_.size()) return false;
        const QChar c = s_[i_];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    std::optional<QChar> command() {
        skip_separators();
        if (i_ >= s_.size() || !s_[i_].isLetter()) return std::nullopt;
        return s_[i_++];
    }
    // Stops at the first character that cannot continue the number, so no separator is needed:
    // "10-5" reads as 10 and -5, and "1.5.5" as 1.5 and .5.
    std::optional<double> number() {
        skip_separators();
        const qsizetype start = i_;
        if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_] == u'+')) ++i_;
        bool digits = false;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_, digits = true;
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit()) ++i_, digits = true;
        }
        // The exponent is taken only when a digit follows; otherwise the cursor stays before the
        // "e", which is then read as a command letter.
        if (digits && i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+')) ++j;
            if (j < s_.size() && s_[j].isDigit()) {
                i_ = j;
                while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
            }
        }
        if (!digits) return std::nullopt;
        bool ok = false;
        const double v = s_.mid(start, i_ - start).toDouble(&ok);
        if (!ok) return std::nullopt;
        return v;
    }
    // Arc flags may be written without separators ("a2 2 0 011 1").
    std::optional<bool> flag() {
        skip_separators();
        // Takes exactly one character. In "011 1" the flags are 0 and 1 and the point is (1, 1),
        // where number() would swallow 011 whole.
        if (i_ < s_.size() && (s_[i_] == u'0' || s_[i_] == u'1')) return s_[i_++] == u'1';
        return std::nullopt;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

// Endpoint-parameterised elliptical arc (SVG implementation notes), as cubic segments.
void arc_to(QPainterPath& path, QPointF from, double rx, double ry, double rotation_deg, bool large, bool sweep,
            QPointF to) {
    // An arc that ends where it starts draws nothing, and this also keeps the centre calculation
    // below from having no chord to work with.
    if (from == to) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = rotation_deg * std::numbers::pi / 180.0;
    const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    // Half the chord, turned into the ellipse's own axes, so the following steps can ignore the
    // rotation.
    const double x1 = cos_phi * dx + sin_phi * dy;
    const double y1 = -sin_phi * dx + cos_phi * dy;
    // Above 1, the radii are too small to reach both ends. From (0, 0) to (10, 0) with radii 1, x1
    // is -5 and lambda 25, so both radii grow by 5 to just span the chord.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push num slightly below zero after the radii were scaled; max keeps sqrt from
    // returning NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses pass through both ends, and the sign picks which centre is used.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry;
    const double cyp = -coef * ry * x1 / rx;
    const double cx = cos_phi * cxp - sin_phi * cyp + (from.x() + to.x()) / 2;
    const double cy = sin_phi * cxp + cos_phi * cyp + (from.y() + to.y()) / 2;

    const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    // The signed angle lies between -pi and pi. The sweep flag then fixes the direction by adding
    // or taking off one full turn: -90 degrees with sweep set becomes 270.
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;

    // At most a quarter turn per cubic keeps the curve close to the ellipse. The small subtraction
    // stops rounding error from adding a segment, so a half turn gives two, not three.
    const int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / segments;
    // Control point distance for an arc of this angle on the unit circle, about 0.552 for a
    // quarter turn; it carries the sign of step.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    // Takes a point from the unit circle to the scaled, rotated and shifted ellipse.
    auto map = [&](double x, double y) {
        return QPointF(cx + rx * cos_phi * x - ry * sin_phi * y, cy + rx * sin_phi * x + ry * cos_phi * y);
    };
    double a = theta1;
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // The last segment ends exactly on the requested point, so no rounding error carries into
        // what is drawn next.
        const QPointF end = i + 1 == segments ? to : map(cb, sb);
        path.cubicTo(map(ca - k * sa, sa + k * ca), map(cb + k * sb, sb - k * cb), end);
        a = b;
    }
}

}  // namespace

// Any malformed part gives nullopt and discards what was already built. Empty or blank text is not
// an error and gives an empty path.
std::optional<QPainterPath> parse_svg_path(QStringView data) {
    Reader r(data);
    QPainterPath path;
    QPointF current, subpath_start, last_control;
    QChar previous = u' ';
    std::optional<QChar> cmd;

    while (!r.at_end()) {
        if (auto c = r.command()) {
            cmd = c;
        } else if (!cmd || !r.next_is_number() || cmd->toUpper() == u'Z') {
            // Without a letter the previous command repeats, which needs a number to follow. Z
            // takes no arguments, so repeating it would consume nothing and loop forever.
            return std::nullopt;
        }
        const QChar op = cmd->toUpper();
        const bool rel = cmd->isLower();
        // Fixed for the whole command: in "M10 10 c1 0 2 0 3 0" all three points are offsets from
        // (10, 10), and the curve ends at (13, 10).
        const QPointF base = rel ? current : QPointF();
        auto point = [&]() -> std::optional<QPointF> {
            auto x = r.number();
            if (!x) return std::nullopt;
            auto y = r.number();
            if (!y) return std::nullopt;
            return base + QPointF(*x, *y);
        };
        switch (op.unicode()) {
        case u'M': {
            auto p = point();
            if (!p) return std::nullopt;
            path.moveTo(*p);
            current = subpath_start = *p;
            // Further pairs after a move are lines.
            cmd = rel ? QChar(u'l') : QChar(u'L');
            break;
        }
        case u'L': {
            auto p = point();
            if (!p) return std::nullopt;
            path.lineTo(*p);
            current = *p;
            break;
        }
        case u'H': {
            auto x = r.number();
            if (!x) return std::nullopt;
            current.setX(rel ? current.x() + *x : *x);
            path.lineTo(current);
            break;
        }
        case u'V': {
            auto y = r.number();
            if (!y) return std::nullopt;
            current.setY(rel ? current.y() + *y : *y);
            path.lineTo(current);
            break;
        }
        case u'C': {
            auto c1 = point();
            // Each read runs only if the one before it succeeded, so testing the last value covers
            // them all.
            auto c2 = c1 ? point() : std::nullopt;
            auto p = c2 ? point() : std::nullopt;
            if (!p) return std::nullopt;
            path.cubicTo(*c1, *c2, *p);
            last_control = *c2;
            current = *p;
            break;
        }
        case u'S': {
            // Mirrors the last control point through the current point: with current (10, 10) and
            // last control (8, 6) it is (12, 14). After anything but C or S there is nothing to
            // mirror and the current point is used.
            const QPointF c1 = (previous == u'C' || previous == u'S') ? 2 * current - last_control : current;
            auto c2 = point();
            auto p = c2 ? point() : std::nullopt;
            if (!p) return std::nullopt;
            path.cubicTo(c1, *c2, *p);
            last_control = *c2;
            current = *p;
            break;
        }
        case u'Q': {
            auto c = point();
            auto p = c ? point() : std::nullopt;
            if (!p) return std::nullopt;
            path.quadTo(*c, *p);
            last_control = *c;
            current = *p;
            break;
        }
        case u'T': {
            const QPointF c = (previous == u'Q' || previous == u'T') ? 2 * current - last_control : current;
            auto p = point();
            if (!p) return std::nullopt;
            path.quadTo(c, *p);
            // Stores the mirrored point, so that a run of T commands keeps mirroring from one to
            // the next.
            last_control = c;
            current = *p;
            break;
        }
        case u'A': {
            auto rx = r.number();
            auto ry = rx ? r.number() : std::nullopt;
            auto rot = ry ? r.number() : std::nullopt;
            auto large = rot ? r.flag() : std::nullopt;
            auto sweep = large ? r.flag() : std::nullopt;
            auto p = sweep ? point() : std::nullopt;
            if (!p) return std::nullopt;
            arc_to(path, current, *rx, *ry, *rot, *large, *sweep, *p);
            current = *p;
            break;
        }
        case u'Z':
            path.closeSubpath();
            // A relative command after Z starts from the subpath's first point, not from the last
            // one drawn.
            current = subpath_start;
            break;
        default:
            return std::nullopt;
        }
        // Stores the letter that was executed, not cmd, which M has already changed to a line.
        previous = op;
    }
    return path;
}

}  // namespace vokari::ui
