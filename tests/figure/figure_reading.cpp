/*
 * Turns an SVG file written by QSvgGenerator into plain lists of shapes and compares one of those
 * shapes with a rendered image. ReadSvgFigure walks the XML once and keeps a stack of the open
 * groups, because fill and turn stand on the group and not on the shape. The selecting functions
 * then work on the lists it returned, and RectMismatch takes one rect from them and probes pixels
 * of an image. A bad file is recorded as a test failure and not thrown, so the caller goes on with
 * what was read so far, possibly nothing.
 */
#include "figure_reading.h"

#include "temp_files.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// What an open <g> hands down to the shapes inside it. The defaults, no fill and not turned, hold
// for shapes outside any group.
struct Group {
    std::string fill;
    bool turned = false;
};

QString text(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QString::fromUtf8(name)).toString();
}

double number(const QXmlStreamAttributes& attributes, const char* name) { return text(attributes, name).toDouble(); }

// QSvgGenerator writes a group's transform as matrix(a,b,c,d,dx,dy); a turn has b != 0.
bool isTurned(const QString& transform)
{
    // For "matrix(0,-1,1,0,20,150)" the bracket's place is 6, mid and chopped leave the six
    // numbers, and parts[1] is -1, so it is turned. "translate(3,4)" leaves two parts and counts
    // as not turned.
    const qsizetype open = transform.indexOf(u'(');
    const QStringList parts = transform.mid(open + 1).chopped(1).split(u',');
    return parts.size() == 6 && parts[1].toDouble() != 0;
}

}  // namespace

SvgFigure ReadSvgFigure(const std::filesystem::path& path)
{
    SvgFigure svg;
    // Read byte for byte by name: a QString would not hold a name that is not UTF-8.
    if (!std::filesystem::is_regular_file(path)) {
        ADD_FAILURE() << "no file " << path;
        return svg;
    }
    QXmlStreamReader xml(QByteArray::fromStdString(FileContents(path)));
    // The bottom entry stands for the document outside any group. It is never popped, as the
    // reader reports an unmatched </g> as an error and not as an end element, so back() always has
    // an entry.
    std::vector<Group> groups{Group{}};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"g") {
            groups.pop_back();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"svg") {
            const QStringList box = text(a, "viewBox").split(u' ');
            // A view box "0 0 400 300" gives width 400 and height 300; with any other count of
            // parts both stay 0.
            if (box.size() == 4) {
                svg.width = box[2].toDouble();
                svg.height = box[3].toDouble();
            }
        } else if (xml.name() == u"title") {
            // This reads on past </title>, so the loop does not meet that end tag. A child element
            // inside the title would put the reader into its error state.
            svg.title = xml.readElementText().toStdString();
        } else if (xml.name() == u"g") {
            // Starting from a copy of the parent makes nested groups inherit. An attribute of the
            // group's own then replaces the inherited value.
            Group group = groups.back();
            if (!text(a, "fill").isEmpty())
                group.fill = text(a, "fill").toStdString();
            if (!text(a, "transform").isEmpty())
                group.turned = isTurned(text(a, "transform"));
            groups.push_back(group);
        } else if (xml.name() == u"rect") {
            svg.rects.push_back({number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height"),
                                 groups.back().fill});
        } else if (xml.name() == u"polyline") {
            // A blank after the last point would otherwise count as a third, empty point and the
            // line would be missed. Polylines of more than two points are left out.
            const QStringList points = text(a, "points").split(u' ', Qt::SkipEmptyParts);
            if (points.size() == 2) {
                const QStringList from = points[0].split(u',');
                const QStringList to = points[1].split(u',');
                if (from.size() == 2 && to.size() == 2)
                    svg.lines.push_back({from[0].toDouble(), from[1].toDouble(), to[0].toDouble(), to[1].toDouble()});
            }
        } else if (xml.name() == u"circle") {
            svg.circles.push_back({number(a, "cx"), number(a, "cy"), number(a, "r"), groups.back().fill});
        } else if (xml.name() == u"text") {
            const double fontSize = number(a, "font-size");
            const double x = number(a, "x");
            const double y = number(a, "y");
            svg.texts.push_back({xml.readElementText().toStdString(), x, y, fontSize, groups.back().turned});
        }
    }
    // An error also ends the loop through atEnd(), so the figure returned here holds the shapes
    // that stood before the faulty place.
    if (xml.hasError())
        ADD_FAILURE() << path << " is no well-formed XML: " << xml.errorString().toStdString();
    return svg;
}

std::string FillOf(const PlotPen& pen)
{
    // Seven characters and the closing zero fill the buffer exactly, as long as each colour part
    // is 0 to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", pen.red, pen.green, pen.blue);
    return text;
}

std::vector<SvgRect> RectsFilled(const SvgFigure& svg, const PlotPen& pen)
{
    std::vector<SvgRect> rects;
    for (const SvgRect& r : svg.rects)
        if (r.fill == FillOf(pen))
            rects.push_back(r);
    std::sort(rects.begin(), rects.end(), [](const SvgRect& a, const SvgRect& b) { return a.x < b.x; });
    return rects;
}

std::vector<SvgLine> VerticalLinesAbove(const SvgFigure& svg, double x, double y)
{
    constexpr double kSameX = 0.01;
    std::vector<SvgLine> lines;
    // In SVG y grows downwards, so above means a smaller y. For x = 50 and y = 200 the line from
    // (50,150) to (50,180) is taken, while a tick from (50,200) to (50,205) is not.
    for (const SvgLine& l : svg.lines)
        if (std::abs(l.x1 - x) < kSameX && std::abs(l.x2 - x) < kSameX && l.y1 != l.y2 && l.y1 <= y + kSameX && l.y2 <= y + kSameX)
            lines.push_back(l);
    return lines;
}

std::vector<SvgCircle> CirclesBetween(const SvgFigure& svg, double from, double to)
{
    std::vector<SvgCircle> circles;
    for (const SvgCircle& c : svg.circles)
        if (c.cx >= from && c.cx <= to)
            circles.push_back(c);
    std::sort(circles.begin(), circles.end(), [](const SvgCircle& a, const SvgCircle& b) { return a.cy < b.cy; });
    return circles;
}

std::vector<SvgText> TextsReading(const SvgFigure& svg, const std::string& text)
{
    std::vector<SvgText> texts;
    for (const SvgText& t : svg.texts)
        if (t.text == text)
            texts.push_back(t);
    return texts;
}

std::string RectMismatch(const QImage& image, const SvgRect& rect, const PlotPen& pen)
{
    constexpr double kInside = 3;  // beyond the axis line that covers a foot
    constexpr double kOutside = 2;
    const QRgb colour = qRgb(pen.red, pen.green, pen.blue);
    const double left = rect.x;
    const double right = rect.x + rect.width;
    const double top = rect.y;
    const double bottom = rect.y + rect.height;
    const double midX = (left + right) / 2;
    const double midY = (top + bottom) / 2;
    struct Probe {
        double x;
        double y;
        bool inside;
        const char* where;
    };
    // A rect at (10,20), 20 wide and 40 high, is probed at its centre (20,40), inside its left
    // edge at (13,40) and beyond it at (8,40). Corners are not probed.
    const Probe probes[] = {
        {midX, midY, true, "centre"},
        {left + kInside, midY, true, "left edge, inside"},
        {right - kInside, midY, true, "right edge, inside"},
        {midX, top + kInside, true, "top, inside"},
        {midX, bottom - kInside, true, "foot, inside"},
        {left - kOutside, midY, false, "left of it"},
        {right + kOutside, midY, false, "right of it"},
        {midX, top - kOutside, false, "above it"},
        {midX, bottom + kOutside, false, "below it"},
    };
    for (const Probe& p : probes) {
        // floor and not a bare cast: -0.5 must become -1, which lies outside the image, where a
        // cast would give pixel 0.
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        // A pixel outside the image counts as not having the colour, so a rect that touches the
        // border still passes its outer probes. The mask leaves alpha out of the comparison.
        const bool holds = image.valid(x, y) && (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
        // The first wrong probe ends the check, and the text says what was found there, such as
        // "centre at pixel (20, 40) is not #00ff00".
        if (holds != p.inside)
            return std::string(p.where) + " at pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                   + (holds ? "" : "not ") + FillOf(pen);
    }
    return "";
}
