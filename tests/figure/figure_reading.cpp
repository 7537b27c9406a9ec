#include "figure_reading.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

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
    const qsizetype open = transform.indexOf(u'(');
    const QStringList parts = transform.mid(open + 1).chopped(1).split(u',');
    return parts.size() == 6 && parts[1].toDouble() != 0;
}

}  // namespace

SvgFigure ReadSvgFigure(const std::filesystem::path& path)
{
    SvgFigure svg;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path;
        return svg;
    }
    QXmlStreamReader xml(&file);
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
            if (box.size() == 4) {
                svg.width = box[2].toDouble();
                svg.height = box[3].toDouble();
            }
        } else if (xml.name() == u"title") {
            svg.title = xml.readElementText().toStdString();
        } else if (xml.name() == u"g") {
            Group group = groups.back();
            if (!text(a, "fill").isEmpty())
                group.fill = text(a, "fill").toStdString();
            if (!text(a, "transform").isEmpty())
                group.turned = isTurned(text(a, "transform"));
            groups.push_back(group);
        } else if (xml.name() == u"rect") {
            svg.rects.push_back({number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height"),
                                 groups.back().fill});
        } else if (xml.name() == u"text") {
            const double fontSize = number(a, "font-size");
            const double x = number(a, "x");
            const double y = number(a, "y");
            svg.texts.push_back({xml.readElementText().toStdString(), x, y, fontSize, groups.back().turned});
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << path << " is no well-formed XML: " << xml.errorString().toStdString();
    return svg;
}

std::string FillOf(const PlotPen& pen)
{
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

std::vector<SvgText> TextsReading(const SvgFigure& svg, const std::string& text)
{
    std::vector<SvgText> texts;
    for (const SvgText& t : svg.texts)
        if (t.text == text)
            texts.push_back(t);
    return texts;
}

std::vector<PixelBar> BarsInImage(const QImage& image, const PlotPen& pen)
{
    const QRgb colour = qRgb(pen.red, pen.green, pen.blue);
    const auto is = [&](int x, int y) { return (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK); };
    int bottom = -1;
    for (int y = image.height() - 1; y >= 0 && bottom < 0; --y)
        for (int x = 0; x < image.width() && bottom < 0; ++x)
            if (is(x, y))
                bottom = y;
    std::vector<PixelBar> bars;
    if (bottom < 0)
        return bars;
    for (int x = 0; x < image.width(); ++x) {
        if (!is(x, bottom))
            continue;
        PixelBar bar{x, x, bottom, bottom};
        while (bar.right + 1 < image.width() && is(bar.right + 1, bottom))
            ++bar.right;
        const int middle = (bar.left + bar.right) / 2;
        while (bar.top > 0 && is(middle, bar.top - 1))
            --bar.top;
        bars.push_back(bar);
        x = bar.right;
    }
    return bars;
}
